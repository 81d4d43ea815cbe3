/*
 * Runs the triage of a sweep's candidates: it estimates the trial factoring time first, triages
 * the ranked candidates and, when a number of survivors is asked for, walks a longer ranked list
 * until that many are handed out. run_triage sets the order, and the TriageOutcome is the state
 * its steps share. The first rows and survivors must be in it before widen runs, because
 * walk_ranks reads them to pass over exponents already triaged and to count towards the number
 * wanted. Survivors that the handout rules hold back are only counted.
 */
#include "scanner/triage_run.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "scanner/factoring.hpp"
#include "scanner/scan_error.hpp"

namespace scanner {

namespace {

// The exponents that will be trial factored (prime, not known, no factor by
// Euler's rule), the smallest first.
std::vector<std::uint64_t> exponents_to_factor(const CandidateList& list)
{
    std::vector<std::uint64_t> exponents;
    for (std::int32_t i = 0; i < std::min(list.count, most_reported); ++i) {
        const std::int64_t p = list.slots[static_cast<std::size_t>(i)].p;
        // Tested before the cast, which would turn a negative value into a huge unsigned one.
        if (p < 2)
            continue;
        const auto exponent = static_cast<std::uint64_t>(p);
        // Several slots may hold the same exponent, which is factored and counted once.
        if (std::find(exponents.begin(), exponents.end(), exponent) != exponents.end())
            continue;
        if (p == largest_known_exponent() || !is_prime(exponent) || euler_factor(exponent))
            continue;
        // A depth of 1 bit is enough, as only the known_prime status is looked at.
        const Triage known = triage_exponent(p, 1);  // known Mersenne primes cost nothing
        if (known.status == TriageStatus::known_prime)
            continue;
        exponents.push_back(exponent);
    }
    // check_factoring_time takes front() as the smallest exponent, so the order matters.
    std::sort(exponents.begin(), exponents.end());
    return exponents;
}

// Before the trial factoring: the estimate for the smallest exponent to
// factor (the dearest), or with nothing to factor among the 12 ranks but a
// widening to come, for the anchor's.
void check_factoring_time(const TuneConfig& config, const CandidateList& list,
                          std::int64_t anchor_p, const Warn& warn)
{
    std::vector<std::uint64_t> exponents = exponents_to_factor(list);
    // The anchor's exponent stands in for those the widening will meet, which are not known yet;
    // the count in the warning is then 1.
    if (exponents.empty() && config.survivors != 0 && anchor_p >= 2)
        exponents.push_back(static_cast<std::uint64_t>(anchor_p));
    if (exponents.empty())
        return;
    // This call can also throw, which ends the run before any trial factoring has begun.
    const std::string warning = factoring_time_warning(config, exponents.front(), exponents.size());
    if (!warning.empty())
        warn(warning);
}

// How far the widening went, and what it found.
struct Reach {
    std::size_t rank = 0;  // ranks walked
    // With 12 reported ranks the step starts at 24, and becomes 48 when the walk comes to the 25th
    // rank.
    std::size_t step = 2 * static_cast<std::size_t>(most_reported);
    double low_omega = 0.0;
    double high_omega = 0.0;
    std::int64_t low_p = 0;
    std::int64_t high_p = 0;
    std::size_t triaged = 0;
    // Indexed by the numeric value of TriageStatus, so it needs a place for each status; a new
    // status means a longer array.
    int counts[5] = {};
    int held_back = 0;  // survivors below the frontier
};

// The ranks beyond the twelfth, walked in order in steps that double the
// ranked list, each new exponent triaged, until `wanted` are handed out in
// all; prints the survivors handed out and adds them to `survivors`.
Reach walk_ranks(const TuneConfig& config, const SweepContext& sweep,
                 const std::vector<Candidate>& records, TriageOutcome& outcome,
                 dn::CheckedWriter& out)
{
    const auto wanted = static_cast<std::size_t>(config.survivors);
    const Handout handout = handout_of(config);
    std::vector<Triage>& survivors = outcome.handed_out;
    std::vector<std::int64_t> seen;
    // The walk starts again at the first rank, so the exponents of the rows already triaged are
    // entered here to be passed over.
    for (const RankedTriage& row : outcome.rows)
        seen.push_back(row.triage.p);
    Reach reach;
    // The ranges start at the anchor and so include it, even when each rank walked lies to one
    // side of it.
    reach.low_omega = reach.high_omega = sweep.anchor.omega;
    reach.low_p = reach.high_p = sweep.anchor.p;
    // The increment also runs after the rank that brings the last survivor, so reach.rank ends as
    // the number of ranks walked, not as an index.
    for (; reach.rank < records.size() && survivors.size() < wanted; ++reach.rank) {
        if (reach.rank >= reach.step)
            reach.step *= 2;
        const Candidate& record = records[reach.rank];
        // The ranges are widened before the test for repeats, since a repeated exponent's rank has
        // been walked as well.
        reach.low_omega = std::min(reach.low_omega, record.omega);
        reach.high_omega = std::max(reach.high_omega, record.omega);
        reach.low_p = std::min(reach.low_p, record.p);
        reach.high_p = std::max(reach.high_p, record.p);
        if (std::find(seen.begin(), seen.end(), record.p) != seen.end())
            continue;
        seen.push_back(record.p);
        const RankedTriage row{static_cast<int>(reach.rank + 1),
                               triage_exponent(record.p, config.factor_bits)};
        ++reach.counts[static_cast<int>(row.triage.status)];
        if (handed_out(row.triage, handout)) {
            print_triage_row(row, handout, out, 5);
            // This is outcome.handed_out under another name, so each survivor added counts at once
            // in the loop's condition.
            survivors.push_back(row.triage);
            outcome.widened.push_back(row);
        } else if (row.triage.status == TriageStatus::no_factor) {
            // A survivor held back does not count towards `wanted`; the walk goes on for another
            // in its place.
            ++reach.held_back;
        }
    }
    // `seen` began with one entry for each earlier row: 12 rows and 40 entries at the end make 28
    // new exponents.
    reach.triaged = seen.size() - outcome.rows.size();
    return reach;
}

void print_reach(const Reach& reach, std::size_t ranked_points, dn::CheckedWriter& out)
{
    out.print(
        "\nWent as far as rank %zu, in the step to %zu ranks (the list widens to %d, %d, %d, "
        "... ranks, doubling, up to %zu; the window has %zu ranked points): ω %.8f to %.8f, "
        "p %lld to %lld\n",
        reach.rank, std::min(reach.step, most_widened_ranks), 2 * most_reported, 4 * most_reported,
        8 * most_reported, most_widened_ranks, ranked_points, reach.low_omega, reach.high_omega,
        static_cast<long long>(reach.low_p), static_cast<long long>(reach.high_p));
    const auto count = [&reach](TriageStatus status) {
        return reach.counts[static_cast<int>(status)];
    };
    // The surviving figure includes those held back, which the next sentence printed then sets
    // apart. An exponent below two is in the total but has no figure of its own.
    out.print(
        "%zu more distinct exponents: %d known Mersenne prime%s, %d p composite, %d factor "
        "found, %d surviving",
        reach.triaged, count(TriageStatus::known_prime),
        count(TriageStatus::known_prime) == 1 ? "" : "s", count(TriageStatus::composite_exponent),
        count(TriageStatus::factor_found), count(TriageStatus::no_factor));
    if (reach.held_back != 0) {
        out.print(
            " (%d of them below the largest known Mersenne prime's exponent, not counted: "
            "--below-frontier takes them)",
            reach.held_back);
    }
    out.print("\n");
}

// --survivors N: widens the ranked list until N survivors are handed out
// in all; returns the survivors it held back below the frontier.
int widen(const TuneConfig& config, const SweepContext& sweep, TriageOutcome& outcome,
          dn::CheckedWriter& out)
{
    // A reference, so that the size tested after walk_ranks includes the survivors it added.
    const std::vector<Triage>& survivors = outcome.handed_out;
    const auto wanted = static_cast<std::size_t>(config.survivors);
    out.print("\n=== WIDENED: --survivors %d ===\n", config.survivors);
    // Returning here saves the second sweep, which ranked_records would otherwise make.
    if (survivors.size() >= wanted) {
        out.print("%zu of the 12 ranks' exponents survive: no widening needed\n", survivors.size());
        return 0;
    }
    const std::vector<Candidate> records =
        ranked_records(sweep.anchor, sweep.anchor_point, config.window, config.steps, sweep.plugin,
                       most_widened_ranks, sweep_threads(config));
    const Reach reach = walk_ranks(config, sweep, records, outcome, out);
    print_reach(reach, records.size(), out);
    if (survivors.size() >= wanted) {
        out.print("Surviving in all: %zu of the %zu asked for\n", survivors.size(), wanted);
    } else {
        // Fewer records than the limit means the window itself ran out of points; a full list
        // means the limit stopped the walk.
        out.print("Surviving in all: %zu of the %zu asked for; the %s was reached\n",
                  survivors.size(), wanted,
                  records.size() < most_widened_ranks ? "end of the window's ranked points"
                                                      : "limit of 49152 ranks");
    }
    return reach.held_back;
}

}  // namespace

Handout handout_of(const TuneConfig& config)
{
    return {config.prp_only ? AssignmentForm::prp_only : AssignmentForm::deserved,
            config.below_frontier};
}

// Returns an empty string when one exponent takes no longer than the warning limit, a warning
// above it, and throws above the refusal limit unless force is set. The time judged is that of a
// single exponent: `count` appears in the text but does not multiply it.
std::string factoring_time_warning(const TuneConfig& config, std::uint64_t p, std::size_t count)
{
    const int bits = factoring_depth(p, config.factor_bits);
    const double each = trial_factoring_seconds(p, bits);
    if (each <= warned_above_seconds)
        return std::string();
    const int fitting = deepest_depth_within(p, warned_above_seconds);
    char text[512];
    std::snprintf(text, sizeof text,
                  "trial factoring to 2^%d takes about %s for each prime exponent near p = %llu "
                  "(%zu of them among the candidates%s); each bit doubles it, and "
                  "--factor-bits %d fits in a minute (about %s)",
                  bits, duration_text(each).c_str(), static_cast<unsigned long long>(p), count,
                  config.survivors != 0 ? ", more with --survivors" : "", fitting,
                  duration_text(trial_factoring_seconds(p, fitting)).c_str());
    // The refusal reuses the warning's text, so it also names a depth that would fit.
    if (each > refused_above_seconds && !config.force) {
        throw ScanError(
            ScanError::Kind::stated, std::to_string(p),
            std::string(text) + "; a step above a day is refused: give --force to run it");
    }
    return text;
}

TriageOutcome run_triage(const TuneConfig& config, const CandidateList& list,
                         const SweepContext& sweep, dn::CheckedWriter& out, const Warn& warn)
{
    // What was printed so far goes out before the check can warn or throw, and before the slow
    // factoring starts.
    out.flush();
    check_factoring_time(config, list, sweep.anchor.p, warn);
    const Handout handout = handout_of(config);
    TriageOutcome outcome;
    outcome.rows = triage_candidates(list, config.factor_bits);
    print_triage(outcome.rows, std::min(list.count, most_reported), handout, out);
    for (const RankedTriage& row : outcome.rows) {
        if (handed_out(row.triage, handout))
            outcome.handed_out.push_back(row.triage);
        else if (row.triage.status == TriageStatus::no_factor)
            ++outcome.held_back;
    }
    if (config.survivors != 0) {
        // widen returns its own count and leaves outcome.held_back alone, so the survivors it held
        // back are added just once.
        outcome.held_back += static_cast<std::size_t>(widen(config, sweep, outcome, out));
        print_expected_primes(outcome.handed_out, "the survivors handed out", out);
    }
    return outcome;
}

}  // namespace scanner
