/*
 * Replays the sweep on history: each known Mersenne prime but the last serves as the anchor of a
 * quiet sweep, whose reported candidates are compared with the next exponent in the table.
 * run_backtest settles the window and step count once, passes them to backtest_pair for each
 * neighbouring pair, and sums the rows it returns. print_backtest only formats those totals and
 * rows, so nothing is computed twice.
 */
#include "scanner/backtest.hpp"

#include <algorithm>
#include <cmath>

#include "scanner/anchor.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan.hpp"
#include "scanner/triage.hpp"

namespace scanner {

namespace {

// Goes through the digit count and leading digits, as an anchor file does, instead of taking p
// from the table.
AnchorEstimate estimate_of(const KnownMersennePrime& prime)
{
    return estimate_from_leading_digits(prime.digit_count, prime.leading_digits);
}

// |p - target| / target
double relative_distance(std::int64_t p, std::int64_t target)
{
    // The subtraction is done in integers, so it is exact before the conversion. The target must
    // not be 0. Example: 136283940 against 136279841 gives 4099 / 136279841, about 0.00003.
    return std::fabs(static_cast<double>(p - target)) / static_cast<double>(target);
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty: middle - 1
// would wrap around.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2.0;
}

const char* yes_no(bool value) { return value ? "yes" : "no"; }

}  // namespace

// w and n must already be the values the sweep uses, because sweep_omega takes them without
// applying the defaults.
BacktestRow backtest_pair(const KnownMersennePrime& anchor_prime,
                          const KnownMersennePrime& next_prime, double w, std::int32_t n,
                          int factor_bits)
{
    const DnPlugin built_in;
    const AnchorEstimate anchor = estimate_of(anchor_prime);
    const AnchorEstimate next = estimate_of(next_prime);
    const LatticePoint anchor_point = lattice_point(anchor.omega);
    const CandidateList list = scan_window_quietly(anchor, anchor_point, w, n, built_in);

    BacktestRow row;
    row.p = anchor.p;
    row.omega = anchor.omega;
    row.next_p = next_prime.p;
    row.next_omega = next.omega;
    // The bounds are the sweep's own first and last points, so they carry the same rounding as the
    // grid.
    row.in_window = next.omega >= sweep_omega(anchor.omega, w, n, 0) &&
                    next.omega <= sweep_omega(anchor.omega, w, n, n - 1);
    row.on_d_index = lattice_d_index(std::floor(next.omega)) == anchor_point.d_index;
    const std::int32_t reported = std::min(list.count, most_reported);
    // Slot 0 is always filled. The strict comparison below keeps the better-ranked record when two
    // are equally near.
    row.nearest_p = list.slots[0].p;
    for (std::int32_t i = 0; i < reported; ++i) {
        const std::int64_t p = list.slots[static_cast<std::size_t>(i)].p;
        row.in_top = row.in_top || p == next_prime.p;
        if (relative_distance(p, next_prime.p) < relative_distance(row.nearest_p, next_prime.p))
            row.nearest_p = p;
    }
    row.relative_distance = relative_distance(row.nearest_p, next_prime.p);
    row.reported = reported;
    // The triage holds each distinct p once; counting repeats again makes this comparable with the
    // reported count.
    row.survivors = surviving_records(list, triage_candidates(list, factor_bits));
    return row;
}

BacktestResult run_backtest(const BacktestConfig& config)
{
    BacktestResult result;
    result.window = sweep_half_width(config.window);
    result.steps = sweep_points(config.steps);
    std::vector<double> distances;
    // The last prime has no successor, so 52 table rows give 51 pairs.
    for (std::size_t k = 0; k + 1 < known_mersenne_primes.size(); ++k) {
        const BacktestRow row =
            backtest_pair(known_mersenne_primes[k], known_mersenne_primes[k + 1], result.window,
                          result.steps, config.factor_bits);
        result.in_top_count += row.in_top ? 1 : 0;
        result.on_d_index_count += row.on_d_index ? 1 : 0;
        result.reported_count += row.reported;
        result.survivor_count += row.survivors;
        distances.push_back(row.relative_distance);
        result.rows.push_back(row);
    }
    result.median_relative_distance = median(distances);
    return result;
}

void print_backtest(const BacktestResult& result, dn::CheckedWriter& out)
{
    const int pairs = static_cast<int>(result.rows.size());
    out.print("Backtest: the scan around each known Mersenne prime 2^p - 1 against the next one\n");
    out.print("(window ±%.6Lf ω, %d steps, built-in D_n value, top %d reported)\n\n",
              static_cast<long double>(result.window), result.steps, most_reported);
    out.print(
        " k          p         ω      next p    next ω  in window  on D index  in top 12"
        "    nearest  rel. distance  survive\n");
    int k = 0;
    for (const BacktestRow& row : result.rows) {
        ++k;
        out.print("%2d %10lld %9.6f %11lld %9.6f  %-9s  %-10s  %-9s %10lld  %13.6f  %2d of %2d\n",
                  k, static_cast<long long>(row.p), row.omega, static_cast<long long>(row.next_p),
                  row.next_omega, yes_no(row.in_window), yes_no(row.on_d_index), yes_no(row.in_top),
                  static_cast<long long>(row.nearest_p), row.relative_distance, row.survivors,
                  row.reported);
    }
    out.print("\nnext exponent among the top 12: %d of %d\n", result.in_top_count, pairs);
    out.print("next exponent on the anchor's D index: %d of %d\n", result.on_d_index_count, pairs);
    out.print("median relative distance of the nearest reported candidate: %.6f\n",
              result.median_relative_distance);
    // Multiplying by 100.0 first keeps the division in floating point: 153 of 612 gives 25.0.
    const double share =
        result.reported_count == 0 ? 0.0 : 100.0 * result.survivor_count / result.reported_count;
    out.print("candidates surviving the triage: %d of %d (%.1f %%)\n", result.survivor_count,
              result.reported_count, share);
}

}  // namespace scanner
