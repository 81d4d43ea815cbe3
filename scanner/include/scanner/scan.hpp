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
// filled slots are in the order the exchange sort
//   for i in 0..count-2, for j in i+1..count-1:
//     swap slots i and j when score[j] > score[i]
// leaves, which is not stable: the order it leaves among equal scores is the
// reported order.  A NaN score is never exchanged.  On the list the previous
// offer left, that sort is one pass of the written record from slot 0 down,
// exchanged with every slot it is greater than (so a run of equal scores
// below the place it takes turns by one: its first record goes last); that
// pass is what runs.
void offer_candidate(CandidateList& list, const Candidate& candidate);

// Calendar time in whole seconds; std::time in the program, fixed in tests.
using Clock = std::time_t (*)();

// How each grid point is examined.  Both give bit-identical lists.  The
// first finds the grid's points on the anchor's D index by arithmetic
// (sweep_plan.hpp), sweeps them in chunks on the threads given and offers
// the list only the records that can change it, in sweep order; the second
// builds every point in full and offers each, on the calling thread (the
// literal sweep, for comparison).
enum class SweepMode { index_first, full_points };

// The machine's cores (1 when it does not tell): the sweep's default threads.
unsigned machine_threads();

// Sweeps omega_A - w .. omega_A + w over N points:
//   w = window, or 5.0 when window <= 0 (NaN is kept); N = steps, or 80000 below 1000
//   prints "Scanning ±%.6Lf ω ...\n\n" and, every 2000 points from j = 2000,
//   "\rProgress: %5.1f%%  ETA ~ %.0fs" with
//     progress = (j * 100) / N,  eta = ((N - j) * elapsed) / j,
//     elapsed = difftime(clock(), t0)
//   (printed in order as the sweep's finished part passes j, each batch
//   flushed at once)
//   point j: omega = (j / (N - 1)) * (w + w) + (omega_A - w); skipped when
//   omega <= 0 or its D index differs from the anchor's; else its D_n value,
//   score and p are offered to the list, whose slot 0 starts as the anchor's
//   own record {omega_A, score against itself, Dn_A, p_A}.
// `threads` threads sweep (0 counts as 1); the list, the beyond-64-bit count
// and the output are the same for every number.  With a plug-in the sweep
// runs on one thread whatever `threads` says: compute_Dn_r may keep state or
// not be safe to call from two threads, so it is called as in a serial
// sweep, once per examined point, in sweep order, on the calling thread.
CandidateList scan_window(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                          double window, std::int32_t steps, const DnPlugin& plugin,
                          dn::CheckedWriter& out, Clock clock, unsigned threads = 1,
                          SweepMode mode = SweepMode::index_first);

// The same sweep and list as scan_window, printing nothing.
CandidateList scan_window_quietly(const AnchorEstimate& anchor, const LatticePoint& anchor_point,
                                  double window, std::int32_t steps, const DnPlugin& plugin,
                                  unsigned threads = 1);

// The same sweep ranked further: its best `most` records (the anchor's own
// among them), best first, ties in sweep order (the anchor's record before
// every point); records whose score is NaN are left out.  The ranks beyond
// the reported twelve, for --survivors.  Each kept point is built in full
// once; memory grows with `most` and the threads, not with the number of
// points.  Threads as for scan_window (one with a plug-in), at most the
// machine's cores; the order has no ties, so every number of threads gives
// the same records.
std::vector<Candidate> ranked_records(const AnchorEstimate& anchor,
                                      const LatticePoint& anchor_point, double window,
                                      std::int32_t steps, const DnPlugin& plugin, std::size_t most,
                                      unsigned threads = 1);

// The half-width w and the number of points N that the sweep uses.
double sweep_half_width(double window);
std::int32_t sweep_points(std::int32_t steps);

// Point j of the sweep: (j / (N - 1)) * (w + w) + (omega_A - w).
double sweep_omega(double anchor_omega, double w, std::int32_t n, std::int32_t j);

}  // namespace scanner
