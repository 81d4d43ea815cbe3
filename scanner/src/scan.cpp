#include "scanner/scan.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace scanner {

double sweep_omega(double anchor_omega, double w, std::int32_t n, std::int32_t j)
{
    const double span = w + w;
    const double start = anchor_omega - w;
    return (static_cast<double>(j) / static_cast<double>(n - 1)) * span + start;
}

void offer_candidate(CandidateList& list, const Candidate& candidate)
{
    if (list.count < candidate_capacity) {
        list.slots[static_cast<std::size_t>(list.count)] = candidate;
        ++list.count;
    } else if (candidate.score > list.slots[candidate_capacity - 1].score) {
        list.slots[candidate_capacity - 1] = candidate;
    } else {
        return;  // dropped; no sort
    }
    for (std::int32_t i = 0; i <= list.count - 2; ++i) {
        for (std::int32_t j = i + 1; j <= list.count - 1; ++j) {
            Candidate& a = list.slots[static_cast<std::size_t>(i)];
            Candidate& b = list.slots[static_cast<std::size_t>(j)];
            if (b.score > a.score)
                std::swap(a, b);
        }
    }
}

namespace {

// Examines one swept point; the caller has already tested omega > 0.
template <SweepMode mode>
void sweep_point(double omega, const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                 const DnPlugin& plugin, CandidateList& list)
{
    LatticePoint point;
    if constexpr (mode == SweepMode::index_first) {
        // The D index alone decides most points; the same floor and fmod as in
        // lattice_point, so the kept points are exactly those of a full build.
        if (lattice_d_index(std::floor(omega)) != anchor_point.d_index)
            return;
        point = lattice_point(omega);
    } else {
        point = lattice_point(omega);
        if (point.d_index != anchor_point.d_index)
            return;
    }
    if (omega > 64.0 && exponent_from_omega(omega) == 0) {
        ++list.beyond_64_bits;  // no exponent to test: left out of the ranking
        return;
    }
    const double dn = dn_value(plugin, point.d_number, point.radius, omega);
    const double score = resonance_score(point, omega, dn, anchor_point, anchor.omega);
    if (list.count == candidate_capacity && !(score > list.slots[candidate_capacity - 1].score))
        return;  // offer_candidate would drop it: its exponent is not needed
    offer_candidate(list, Candidate{omega, score, dn, exponent_from_omega(omega)});
}

// Progress updates go to `out`; none when it is null.
template <SweepMode mode>
void sweep(const AnchorEstimate& anchor, const LatticePoint& anchor_point, double w, std::int32_t n,
           const DnPlugin& plugin, dn::CheckedWriter* out, Clock clock, std::time_t t0,
           CandidateList& list)
{
    for (std::int32_t j = 0; j < n; ++j) {
        const double x = static_cast<double>(j);
        if (out != nullptr && j != 0 && j % progress_interval == 0) {
            const double progress = (x * 100.0) / static_cast<double>(n);
            const double elapsed = std::difftime(clock(), t0);
            const double eta = (static_cast<double>(n - j) * elapsed) / x;
            out->print("\rProgress: %5.1f%%  ETA ~ %.0fs", progress, eta);
            out->flush();
        }
        const double omega = sweep_omega(anchor.omega, w, n, j);
        if (omega <= 0.0)
            continue;
        sweep_point<mode>(omega, anchor, anchor_point, plugin, list);
    }
}

// The anchor's own record in slot 0, then the sweep.
CandidateList ranked_window(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                            double w, std::int32_t n, const DnPlugin& plugin,
                            dn::CheckedWriter* out, Clock clock, std::time_t t0, SweepMode mode)
{
    CandidateList list;
    const double dn_anchor =
        dn_value(plugin, anchor_point.d_number, anchor_point.radius, anchor.omega);
    const double score_anchor =
        resonance_score(anchor_point, anchor.omega, dn_anchor, anchor_point, anchor.omega);
    list.slots[0] = Candidate{anchor.omega, score_anchor, dn_anchor, anchor.p};
    list.count = 1;

    if (mode == SweepMode::index_first) {
        sweep<SweepMode::index_first>(anchor, anchor_point, w, n, plugin, out, clock, t0, list);
    } else {
        sweep<SweepMode::full_points>(anchor, anchor_point, w, n, plugin, out, clock, t0, list);
    }
    return list;
}

}  // namespace

double sweep_half_width(double window) { return window <= 0.0 ? default_window : window; }

std::int32_t sweep_points(std::int32_t steps)
{
    return steps >= fewest_steps ? steps : default_steps;
}

CandidateList scan_window(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                          double window, std::int32_t steps, const DnPlugin& plugin,
                          dn::CheckedWriter& out, Clock clock, SweepMode mode)
{
    const double w = sweep_half_width(window);
    const std::int32_t n = sweep_points(steps);
    out.print("Scanning ±%.6Lf ω ...\n\n", static_cast<long double>(w));
    const std::time_t t0 = clock();
    return ranked_window(anchor, anchor_point, w, n, plugin, &out, clock, t0, mode);
}

CandidateList scan_window_quietly(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                                  double window, std::int32_t steps, const DnPlugin& plugin)
{
    return ranked_window(anchor, anchor_point, sweep_half_width(window), sweep_points(steps),
                         plugin, nullptr, nullptr, 0, SweepMode::index_first);
}

std::vector<Candidate> ranked_records(const AnchorEstimate& anchor,
                                      const LatticePoint& anchor_point, double window,
                                      std::int32_t steps, const DnPlugin& plugin, std::size_t most)
{
    struct Ranked {
        Candidate record;
        std::int64_t order;  // the anchor -1, then the sweep's j
    };
    const auto better = [](const Ranked& a, const Ranked& b) {
        if (a.record.score != b.record.score)
            return a.record.score > b.record.score;
        return a.order < b.order;
    };
    std::vector<Ranked> kept;
    const auto trim = [&] {
        if (kept.size() <= most)
            return;
        std::nth_element(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(most), kept.end(),
                         better);
        kept.resize(most);
    };
    const auto offer = [&](const Candidate& record, std::int64_t order) {
        if (std::isnan(record.score))
            return;
        kept.push_back({record, order});
        if (kept.size() >= 2 * most + 1024)
            trim();
    };

    const double dn_anchor =
        dn_value(plugin, anchor_point.d_number, anchor_point.radius, anchor.omega);
    offer({anchor.omega,
           resonance_score(anchor_point, anchor.omega, dn_anchor, anchor_point, anchor.omega),
           dn_anchor, anchor.p},
          -1);
    const double w = sweep_half_width(window);
    const std::int32_t n = sweep_points(steps);
    for (std::int32_t j = 0; j < n; ++j) {
        const double omega = sweep_omega(anchor.omega, w, n, j);
        if (omega <= 0.0 || lattice_d_index(std::floor(omega)) != anchor_point.d_index)
            continue;
        if (omega > 64.0 && exponent_from_omega(omega) == 0)
            continue;  // an exponent beyond 64 bits: left out, as by the sweep
        const LatticePoint point = lattice_point(omega);
        const double dn = dn_value(plugin, point.d_number, point.radius, omega);
        const double score = resonance_score(point, omega, dn, anchor_point, anchor.omega);
        offer({omega, score, dn, exponent_from_omega(omega)}, j);
    }
    trim();
    std::sort(kept.begin(), kept.end(), better);
    std::vector<Candidate> records;
    records.reserve(kept.size());
    for (const Ranked& ranked : kept)
        records.push_back(ranked.record);
    return records;
}

}  // namespace scanner
