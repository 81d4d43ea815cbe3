#include "scanner/scan.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "scanner/sweep_plan.hpp"

namespace scanner {

// Maps j from 0 to n - 1 onto the window with both ends included. For an anchor of 100, w = 5 and
// n = 1001, j = 0 gives 95, j = 500 gives 100 and j = 1000 gives 105. n must be at least 2, or the
// division is by zero.
double sweep_omega(double anchor_omega, double w, std::int32_t n, std::int32_t j)
{
    const double span = w + w;
    const double start = anchor_omega - w;
    return (static_cast<double>(j) / static_cast<double>(n - 1)) * span + start;
}

void offer_candidate(CandidateList& list, const Candidate& candidate)
{
    std::int32_t last = 0;  // the slot written
    if (list.count < candidate_capacity) {
        last = list.count;
        ++list.count;
    } else if (candidate.score > list.slots[candidate_capacity - 1].score) {
        last = candidate_capacity - 1;
    } else {
        return;  // dropped; no sort
    }
    // The exchange sort of slots [0, last] on a list whose slots [0, last)
    // it left sorted: the pass for i compares slot i with slots i+1..last,
    // and only the last comparison can exchange (slots i+1..last-1 are still
    // as the previous sort left them: not greater, or NaN).  So one pass of a
    // carried record does it, exchanging at each slot it is greater than.
    Candidate carried = candidate;
    for (std::int32_t i = 0; i < last; ++i) {
        Candidate& slot = list.slots[static_cast<std::size_t>(i)];
        if (carried.score > slot.score)
            std::swap(carried, slot);
    }
    list.slots[static_cast<std::size_t>(last)] = carried;
}

namespace {

// The sweep's fixed inputs.
struct SweepInputs {
    const AnchorEstimate& anchor;
    const LatticePoint& anchor_point;
    double w;
    std::int32_t n;
    const DnPlugin& plugin;
};

// The anchor's own record, with which the list starts.
Candidate anchor_record(const SweepInputs& in)
{
    const double dn =
        dn_value(in.plugin, in.anchor_point.d_number, in.anchor_point.radius, in.anchor.omega);
    return Candidate{
        in.anchor.omega,
        resonance_score(in.anchor_point, in.anchor.omega, dn, in.anchor_point, in.anchor.omega), dn,
        in.anchor.p};
}

// Whether the sweep examines point omega: not at or below 0 (NaN is not)
// and on the anchor's D index.
bool on_anchor_index(double omega, const SweepInputs& in)
{
    return !(omega <= 0.0) && lattice_d_index(std::floor(omega)) == in.anchor_point.d_index;
}

// An examined point beyond 64-bit exponents: counted, not ranked.
bool beyond_64_bits(double omega) { return omega > 64.0 && exponent_from_omega(omega) == 0; }

// The score of an examined point, and its D_n value.
struct Scored {
    double score;
    double dn;
};
Scored score_of(double omega, const SweepInputs& in)
{
    const LatticePoint point = lattice_point(omega);
    const double dn = dn_value(in.plugin, point.d_number, point.radius, omega);
    return {resonance_score(point, omega, dn, in.anchor_point, in.anchor.omega), dn};
}

// The literal sweep, every point built in full and offered (the reference
// the chunked sweep is checked against).
void sweep_every_point(const SweepInputs& in, dn::CheckedWriter* out, Clock clock, std::time_t t0,
                       CandidateList& list)
{
    for (std::int32_t j = 0; j < in.n; ++j) {
        const double x = static_cast<double>(j);
        if (out != nullptr && j != 0 && j % progress_interval == 0) {
            const double progress = (x * 100.0) / static_cast<double>(in.n);
            const double elapsed = std::difftime(clock(), t0);
            const double eta = (static_cast<double>(in.n - j) * elapsed) / x;
            out->print("\rProgress: %5.1f%%  ETA ~ %.0fs", progress, eta);
            out->flush();
        }
        const double omega = sweep_omega(in.anchor.omega, in.w, in.n, j);
        if (omega <= 0.0)
            continue;
        const LatticePoint point = lattice_point(omega);
        if (point.d_index != in.anchor_point.d_index)
            continue;
        if (beyond_64_bits(omega)) {
            ++list.beyond_64_bits;
            continue;
        }
        const Scored scored = score_of(omega, in);
        offer_candidate(list,
                        Candidate{omega, scored.score, scored.dn, exponent_from_omega(omega)});
    }
}

// Consecutive pieces of the examined ranges, about `chunk_points` points.
// Once a chunk and every one before it are done, so is every grid point
// below `through`.
struct Chunk {
    std::vector<IndexRange> pieces;
    std::int32_t through = 0;
};

std::vector<Chunk> make_chunks(const IndexPlan& plan, std::int32_t n, std::int64_t chunk_points)
{
    std::vector<Chunk> chunks;
    std::int64_t filled = chunk_points;  // points in the last chunk
    for (const IndexRange& range : plan.ranges) {
        std::int32_t begin = range.begin;
        while (begin < range.end) {
            if (filled == chunk_points) {
                if (!chunks.empty())
                    chunks.back().through = begin;
                chunks.emplace_back();
                filled = 0;
            }
            const std::int64_t room = chunk_points - filled;
            const auto end = static_cast<std::int32_t>(
                std::min<std::int64_t>(range.end, static_cast<std::int64_t>(begin) + room));
            chunks.back().pieces.push_back({begin, end});
            filled += end - begin;
            begin = end;
        }
    }
    if (!chunks.empty())
        chunks.back().through = n;
    return chunks;
}

// Points per chunk: some eight chunks per thread, so that threads that
// finish early take more, within bounds that keep the progress line moving
// and the kept records few.
std::int64_t chunk_points_for(const IndexPlan& plan, unsigned threads)
{
    std::int64_t total = 0;
    for (const IndexRange& range : plan.ranges)
        total += range.end - range.begin;
    const std::int64_t share = total / (static_cast<std::int64_t>(threads) * 8);
    return std::clamp<std::int64_t>(share, 4096, 1 << 18);
}

// Runs work(chunk, worker) for every chunk on `threads` threads (the calling
// one among them), each taking the next chunk as it finishes one.  The first
// exception thrown stops the others taking chunks and is thrown again here.
template <typename Work>
void run_chunks(std::size_t chunks, unsigned threads, const Work& work)
{
    std::atomic<std::size_t> next{0};
    std::mutex failure_lock;
    std::exception_ptr failure;
    const auto worker = [&](unsigned id) {
        try {
            for (std::size_t k = next++; k < chunks; k = next++)
                work(k, id);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(failure_lock);
            if (!failure)
                failure = std::current_exception();
            next = chunks;
        }
    };
    std::vector<std::thread> pool;
    const unsigned used = static_cast<unsigned>(std::min<std::size_t>(threads, chunks));
    for (unsigned id = 1; id < used; ++id) {
        try {
            pool.emplace_back(worker, id);
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: the ones running take every chunk
        }
    }
    worker(0);
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

// The progress line: the updates for j = 2000, 4000, ... below n, printed in
// order as the sweep's finished part grows past them (each batch flushed).
class Progress {
public:
    Progress(dn::CheckedWriter* out, Clock clock, std::time_t t0, std::int32_t n,
             std::size_t chunks)
        : out_(out), clock_(clock), t0_(t0), n_(n), done_(chunks, false)
    {
    }

    // Chunk k is done; prints the updates its completion, with those before
    // it, lets through.
    void finished(std::size_t k, const std::vector<Chunk>& chunks)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        done_[k] = true;
        std::size_t prefix = prefix_;
        while (prefix < done_.size() && done_[prefix])
            ++prefix;
        if (prefix == prefix_)
            return;
        prefix_ = prefix;
        print_below(chunks[prefix - 1].through);
    }

    // Every update not yet printed.
    void finish() { print_below(n_); }

private:
    void print_below(std::int32_t limit)
    {
        if (out_ == nullptr)
            return;
        bool printed = false;
        for (; next_ < limit; next_ += progress_interval) {
            const double x = static_cast<double>(next_);
            const double progress = (x * 100.0) / static_cast<double>(n_);
            const double elapsed = std::difftime(clock_(), t0_);
            const double eta = (static_cast<double>(n_ - next_) * elapsed) / x;
            out_->print("\rProgress: %5.1f%%  ETA ~ %.0fs", progress, eta);
            printed = true;
        }
        if (printed)
            out_->flush();
    }

    dn::CheckedWriter* out_;
    Clock clock_;
    std::time_t t0_;
    std::int32_t n_;
    std::int64_t next_ = progress_interval;
    std::vector<bool> done_;
    std::size_t prefix_ = 0;
    std::mutex lock_;
};

// Calls examine(j, omega) for every examined point of the chunk, in order.
template <typename Examine>
void for_each_point(const SweepInputs& in, const Chunk& chunk, bool test_each,
                    const Examine& examine)
{
    for (const IndexRange& piece : chunk.pieces) {
        for (std::int32_t j = piece.begin; j < piece.end; ++j) {
            const double omega = sweep_omega(in.anchor.omega, in.w, in.n, j);
            if (test_each && !on_anchor_index(omega, in))
                continue;
            examine(j, omega);
        }
    }
}

// What one chunk hands to the list: the records that can change it, in
// sweep order, and its points beyond 64 bits.
struct ChunkRecords {
    std::vector<Candidate> kept;
    std::int64_t beyond_64_bits = 0;
};

// `seed_floor` is the floor of the records near the anchor, which the chunk may
// hold too (ChunkFilter).
void sweep_chunk(const SweepInputs& in, const Chunk& chunk, bool test_each, double seed_floor,
                 ChunkRecords& records)
{
    ChunkFilter filter(seed_floor);
    for_each_point(in, chunk, test_each, [&](std::int32_t, double omega) {
        if (beyond_64_bits(omega)) {
            ++records.beyond_64_bits;
            return;
        }
        const Scored scored = score_of(omega, in);
        if (filter.keeps(scored.score))
            records.kept.push_back({omega, scored.score, scored.dn, exponent_from_omega(omega)});
    });
}

// A first floor from the points nearest the anchor (the middle of the
// window), where the best scores usually lie, and the anchor's own score.
// Only for the built-in D_n value: a plug-in is called once per point, in
// sweep order.
ScoreFloor floor_near_anchor(const SweepInputs& in, double anchor_score)
{
    ScoreFloor floor;
    floor.add(anchor_score);
    if (in.plugin.entry != nullptr)
        return floor;
    constexpr std::int32_t reach = 64;
    const std::int32_t middle = (in.n - 1) / 2;
    const std::int32_t low = std::max(0, middle - reach);
    const std::int32_t high = std::min(in.n, middle + reach + 1);
    for (std::int32_t j = low; j < high; ++j) {
        const double omega = sweep_omega(in.anchor.omega, in.w, in.n, j);
        if (on_anchor_index(omega, in) && !beyond_64_bits(omega))
            floor.add(score_of(omega, in).score);
    }
    return floor;
}

unsigned threads_for(const DnPlugin& plugin, unsigned threads)
{
    return plugin.entry != nullptr || threads == 0 ? 1 : threads;
}

// The chunked sweep: the chunks' records offered in sweep order give the
// list of offering every point (sweep_plan.hpp).
void sweep_in_chunks(const SweepInputs& in, unsigned threads, dn::CheckedWriter* out, Clock clock,
                     std::time_t t0, CandidateList& list)
{
    threads = threads_for(in.plugin, threads);
    const IndexPlan plan = plan_index_ranges(in.anchor.omega, in.w, in.n, in.anchor_point.d_index);
    const std::vector<Chunk> chunks = make_chunks(plan, in.n, chunk_points_for(plan, threads));
    const double seed_floor = floor_near_anchor(in, list.slots[0].score).floor();
    std::vector<ChunkRecords> records(chunks.size());
    Progress progress(out, clock, t0, in.n, chunks.size());
    run_chunks(chunks.size(), threads, [&](std::size_t k, unsigned) {
        sweep_chunk(in, chunks[k], !plan.arithmetic, seed_floor, records[k]);
        progress.finished(k, chunks);
    });
    progress.finish();
    for (const ChunkRecords& chunk : records) {
        for (const Candidate& record : chunk.kept)
            offer_candidate(list, record);
        list.beyond_64_bits += chunk.beyond_64_bits;
    }
}

// The anchor's own record in slot 0, then the sweep.
CandidateList ranked_window(const SweepInputs& in, unsigned threads, dn::CheckedWriter* out,
                            Clock clock, std::time_t t0, SweepMode mode)
{
    CandidateList list;
    list.slots[0] = anchor_record(in);
    list.count = 1;
    if (mode == SweepMode::index_first)
        sweep_in_chunks(in, threads, out, clock, t0, list);
    else
        sweep_every_point(in, out, clock, t0, list);
    return list;
}

}  // namespace

unsigned machine_threads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

double sweep_half_width(double window) { return window <= 0.0 ? default_window : window; }

// Too small a count is replaced by the default, not raised to the minimum: by the limits in the
// help text 999 becomes 80000, while 1000 stays.
std::int32_t sweep_points(std::int32_t steps)
{
    return steps >= fewest_steps ? steps : default_steps;
}

CandidateList scan_window(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                          double window, std::int32_t steps, const DnPlugin& plugin,
                          dn::CheckedWriter& out, Clock clock, unsigned threads, SweepMode mode)
{
    const double w = sweep_half_width(window);
    const std::int32_t n = sweep_points(steps);
    out.print("Scanning ±%.6Lf ω ...\n\n", static_cast<long double>(w));
    const std::time_t t0 = clock();
    return ranked_window(SweepInputs{anchor, anchor_point, w, n, plugin}, threads, &out, clock, t0,
                         mode);
}

CandidateList scan_window_quietly(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                                  double window, std::int32_t steps, const DnPlugin& plugin,
                                  unsigned threads)
{
    const SweepInputs in{anchor, anchor_point, sweep_half_width(window), sweep_points(steps),
                         plugin};
    return ranked_window(in, threads, nullptr, nullptr, 0, SweepMode::index_first);
}

namespace {

// A record of the widened ranking and its place in the sweep (the anchor's
// -1, then j): best first is greater score, then earlier place, an order
// without ties, so the best `most` of any split of the records are the same.
struct Ranked {
    Candidate record;
    std::int64_t order;
};

bool ranks_before(const Ranked& a, const Ranked& b)
{
    if (a.record.score != b.record.score)
        return a.record.score > b.record.score;
    return a.order < b.order;
}

// Keeps the best `most` records (and some more between trims); NaN scores
// are left out.
class BestRecords {
public:
    explicit BestRecords(std::size_t most) : most_(most) {}

    void offer(const Candidate& record, std::int64_t order)
    {
        if (std::isnan(record.score))
            return;
        kept_.push_back({record, order});
        if (kept_.size() >= 2 * most_ + 1024)
            trim();
    }

    void take(BestRecords& other)
    {
        kept_.insert(kept_.end(), other.kept_.begin(), other.kept_.end());
        other.kept_.clear();
        trim();
    }

    std::vector<Candidate> best_first()
    {
        trim();
        std::sort(kept_.begin(), kept_.end(), ranks_before);
        std::vector<Candidate> records;
        records.reserve(kept_.size());
        for (const Ranked& ranked : kept_)
            records.push_back(ranked.record);
        return records;
    }

private:
    void trim()
    {
        if (kept_.size() <= most_)
            return;
        std::nth_element(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(most_),
                         kept_.end(), ranks_before);
        kept_.resize(most_);
    }

    std::size_t most_;
    std::vector<Ranked> kept_;
};

}  // namespace

std::vector<Candidate> ranked_records(const AnchorEstimate& anchor,
                                      const LatticePoint& anchor_point, double window,
                                      std::int32_t steps, const DnPlugin& plugin, std::size_t most,
                                      unsigned threads)
{
    const SweepInputs in{anchor, anchor_point, sweep_half_width(window), sweep_points(steps),
                         plugin};
    // Each thread holds up to twice `most` records of its own: no more
    // threads than cores, which would gain nothing but memory.
    threads = std::min(threads_for(plugin, threads), machine_threads());
    BestRecords best(most);
    best.offer(anchor_record(in), -1);

    const IndexPlan plan = plan_index_ranges(anchor.omega, in.w, in.n, anchor_point.d_index);
    const std::vector<Chunk> chunks = make_chunks(plan, in.n, chunk_points_for(plan, threads));
    std::vector<BestRecords> per_thread(threads, BestRecords(most));
    run_chunks(chunks.size(), threads, [&](std::size_t k, unsigned worker) {
        for_each_point(in, chunks[k], !plan.arithmetic, [&](std::int32_t j, double omega) {
            if (beyond_64_bits(omega))
                return;  // an exponent beyond 64 bits: left out, as by the sweep
            const Scored scored = score_of(omega, in);
            per_thread[worker].offer({omega, scored.score, scored.dn, exponent_from_omega(omega)},
                                     j);
        });
    });
    for (BestRecords& records : per_thread)
        best.take(records);
    return best.best_first();
}

}  // namespace scanner
