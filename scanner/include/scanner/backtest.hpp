// exponent_scanner --backtest: how often the scan around one known Mersenne
// prime would have found the next.
//
// For each pair of consecutive known Mersenne primes (p_k, p_k+1), k = 1 .. 51
// (known_mersenne_primes.hpp), the sweep that a scan with the anchor
// 2^p_k - 1 runs: the estimate from the digit count and leading digits, the
// same window and number of points, the built-in D_n value.  Each row says
// whether the next exponent's omega lies in the swept window and on the
// anchor's D index, whether p_k+1 is among the 12 reported candidates, and
// which reported candidate is nearest to p_k+1, and how many of the reported
// candidates survive the triage (scanner/triage.hpp).  Nothing is written
// but standard output.
#pragma once

#include <cstdint>
#include <vector>

#include "dn_common/checked_writer.hpp"
#include "scanner/command_line.hpp"
#include "scanner/known_mersenne_primes.hpp"

namespace scanner {

struct BacktestRow {
    std::int64_t p = 0;              // the anchor's exponent p_k
    double omega = 0.0;              // its estimated omega
    std::int64_t next_p = 0;         // p_k+1
    double next_omega = 0.0;         // the omega its own estimate gives
    bool in_window = false;          // next_omega within the first and last swept omega
    bool on_d_index = false;         // next_omega on the anchor's D index
    bool in_top = false;             // p_k+1 among the reported candidates
    std::int64_t nearest_p = 0;      // the reported candidate nearest to p_k+1 (first of equals)
    double relative_distance = 0.0;  // |nearest_p - p_k+1| / p_k+1
    int reported = 0;                // candidates reported (12 unless the list is shorter)
    int survivors = 0;               // of them, those whose p survives the triage
};

struct BacktestResult {
    double window = 0.0;  // the half-width swept
    std::int32_t steps = 0;
    std::vector<BacktestRow> rows;
    int in_top_count = 0;
    int on_d_index_count = 0;
    double median_relative_distance = 0.0;
    int reported_count = 0;  // candidates reported over all scans
    int survivor_count = 0;  // of them, those that survive the triage
};

// One row: the sweep around `anchor` with half-width w and n points (both as
// the sweep uses them, see sweep_half_width and sweep_points), against `next`.
// factor_bits: the triage's depth, 0 for default_factor_bits(p).
BacktestRow backtest_pair(const KnownMersennePrime& anchor, const KnownMersennePrime& next,
                          double w, std::int32_t n, int factor_bits = 0);

// Runs the 51 sweeps; window and steps as a scan reads them (0 or less gives
// 5.0, fewer than 1000 steps give 80000).
BacktestResult run_backtest(const BacktestConfig& config);

// The heading, one row per pair and the summary:
//   next exponent among the top 12: N of 51
//   next exponent on the anchor's D index: M of 51
//   median relative distance of the nearest reported candidate: X
//   candidates surviving the triage: S of R (P %)
void print_backtest(const BacktestResult& result, dn::CheckedWriter& out);

}  // namespace scanner
