// The sweep of the frequency window around the anchor and the ranking of
// its points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

#include "dn_common/checked_writer.hpp"
#include "scanner/anchor.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"

namespace scanner {

inline constexpr double default_window = 5.0;       // used when the window is <= 0
inline constexpr std::int32_t fewest_steps = 1000;  // below it the default is used
inline constexpr std::int32_t default_steps = 80000;
inline constexpr std::int32_t progress_interval = 2000;  // grid points between updates
inline constexpr std::int32_t candidate_capacity = 15;
inline constexpr std::int32_t most_reported = 12;

// One ranked record.
struct Candidate {
    double omega = 0.0;  // frequency
    double score = 0.0;  // resonance score against the anchor
    double dn = 0.0;     // D_n value
    std::int64_t p = 0;  // exponent_from_omega(omega); the anchor's estimate for its own record
};

// The best records so far, slots [0, count) in descending score after every
// change.  Slot 0 starts as the anchor's record, so the list is never empty.
struct CandidateList {
    std::array<Candidate, candidate_capacity> slots{};
    std::int32_t count = 0;
    // Points on the anchor's D index left out because their exponent does
    // not fit in 64 bits (omega beyond about 91.5, where p would be 0).
    std::int64_t beyond_64_bits = 0;
};

// Inserts the record while the list has room; in a full list it replaces
// slot 14 only when its score is strictly greater (equal, lower or NaN is
// dropped and the list is left as it was).  After a write the
// filled slots are re-sorted by the exchange sort
//   for i in 0..count-2, for j in i+1..count-1:
//     swap slots i and j when score[j] > score[i]
// which is not stable: the order it leaves among equal scores is the
// reported order.  A NaN score is never exchanged.
void offer_candidate(CandidateList& list, const Candidate& candidate);

// Calendar time in whole seconds; std::time in the program, fixed in tests.
using Clock = std::time_t (*)();

// How each grid point is examined.  Both give bit-identical lists; the
// first tests the D index (floor and fmod) before building the rest of the
// lattice point, the second builds every point in full (for comparison).
enum class SweepMode { index_first, full_points };

// Sweeps omega_A - w .. omega_A + w over N points:
//   w = window, or 5.0 when window <= 0 (NaN is kept); N = steps, or 80000 below 1000
//   prints "Scanning ±%.6Lf ω ...\n\n" and, every 2000 points from j = 2000,
//   "\rProgress: %5.1f%%  ETA ~ %.0fs" (flushed at once) with
//     progress = (j * 100) / N,  eta = ((N - j) * elapsed) / j,
//     elapsed = difftime(clock(), t0)
//   point j: omega = (j / (N - 1)) * (w + w) + (omega_A - w); skipped when
//   omega <= 0 or its D index differs from the anchor's; else its D_n value,
//   score and p are offered to the list, whose slot 0 starts as the anchor's
//   own record {omega_A, score against itself, Dn_A, p_A}.
CandidateList scan_window(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                          double window, std::int32_t steps, const DnPlugin& plugin,
                          dn::CheckedWriter& out, Clock clock,
                          SweepMode mode = SweepMode::index_first);

// The same sweep and list as scan_window, printing nothing.
CandidateList scan_window_quietly(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                                  double window, std::int32_t steps, const DnPlugin& plugin);

// The same sweep ranked further: its best `most` records (the anchor's own
// among them), best first, ties in sweep order (the anchor's record before
// every point); records whose score is NaN are left out.  The ranks beyond
// the reported twelve, for --survivors.  Each kept point is built in full
// once; memory grows with `most`, not with the number of points.
std::vector<Candidate> ranked_records(const AnchorEstimate& anchor,
                                      const LatticePoint& anchor_point, double window,
                                      std::int32_t steps, const DnPlugin& plugin, std::size_t most);

// The half-width w and the number of points N that the sweep uses.
double sweep_half_width(double window);
std::int32_t sweep_points(std::int32_t steps);

// Point j of the sweep: (j / (N - 1)) * (w + w) + (omega_A - w).
double sweep_omega(double anchor_omega, double w, std::int32_t n, std::int32_t j);

}  // namespace scanner
