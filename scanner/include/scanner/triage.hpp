// Triage of the candidates: which exponents are worth handing to a PRP tester.
//
// For each distinct p among the reported candidates, in rank order, one of
//   - p below 2        2^p - 1 is 0 or 1, not a prime;
//   - known Mersenne   p is in the table of the 52 known Mersenne primes;
//     prime
//   - p composite      2^p - 1 is then composite too (2^ab - 1 has the
//                      factor 2^a - 1); the line gives p's smallest prime
//                      factor;
//   - factor found     a prime q = 2kp + 1 divides 2^p - 1 (Euler's rule,
//                      or trial factoring below 2^B), so 2^p - 1 is composite;
//   - no factor        trial factoring found no factor below 2^B: worth a
//     below 2^B        PRP test at the field's depth (field_depth.hpp), else
//                      worth factoring deeper first.  It says nothing about
//                      primality: almost every 2^p - 1 that survives is
//                      composite, with all its factors above 2^B.
// B is the depth given with --factor-bits, default_factor_bits(p), or with
// --factor-bits auto the field's depth where that fits in a minute.
//
// A survivor gets the line of work it deserves (assignment_line): below the
// field's depth Factor=<p>,<B>,<GPU depth>, at it PRP=1,2,<p>,-1,<B>,2 (the
// number 1 * 2^p - 1, trial factored to 2^B, P-1 first).  Survivors below
// the largest known Mersenne prime's exponent are shown, marked, but not
// handed out unless asked for (--below-frontier).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dn_common/checked_writer.hpp"
#include "scanner/field_depth.hpp"
#include "scanner/scan.hpp"

namespace scanner {

enum class TriageStatus {
    below_two,           // p < 2
    known_prime,         // in known_mersenne_primes
    composite_exponent,  // p composite; factor = its smallest prime factor
    factor_found,        // factor = q = 2kp + 1 divides 2^p - 1
    no_factor,           // no factor q < 2^bits
};

struct Triage {
    std::int64_t p = 0;
    TriageStatus status = TriageStatus::below_two;
    std::uint64_t factor = 0;  // composite_exponent: p's smallest prime factor; factor_found: q
    std::uint64_t k = 0;       // factor_found: q = 2kp + 1
    bool by_euler = false;     // factor_found by Euler's rule (q = 2p + 1)
    int bits = 0;              // the depth searched (factor_found, no_factor)
};

// --factor-bits auto: the field's CPU depth (at most 64 bits), or without a
// table depth the default one, or the deepest that fits in auto_seconds.
inline constexpr int auto_factor_bits = -1;
inline constexpr double auto_seconds = 60.0;

// The depth trial factoring goes to for p: factor_bits 0 means
// default_factor_bits(p), auto_factor_bits the rule above; otherwise 1 to 64.
int factoring_depth(std::uint64_t p, int factor_bits);

// The deepest depth from 1 to 64 whose estimate (trial_factoring_seconds)
// is at most `seconds` for p (1 when none is).
int deepest_depth_within(std::uint64_t p, double seconds);

Triage triage_exponent(std::int64_t p, int factor_bits);

// How the survivors are handed out.
struct Handout {
    AssignmentForm form = AssignmentForm::deserved;
    bool below_frontier = false;  // hand out exponents below the largest known one too
};

// A survivor that goes into the work file and counts for --survivors.
bool handed_out(const Triage& t, const Handout& handout);

struct RankedTriage {
    int rank = 0;  // the first reported position holding p, from 1
    Triage triage;
};

// The distinct p among the reported records (the first min(count, 12)), in
// the order they first appear.
std::vector<RankedTriage> triage_candidates(const CandidateList& list, int factor_bits);

// How many of the reported records (repeats counted) have a p that survives.
int surviving_records(const CandidateList& list, const std::vector<RankedTriage>& triage);

// The heading, the count of ranks against distinct exponents, one line per
// distinct p (a survivor followed by its notes, see print_triage_row) and
// the count of survivors:
//
//   === TRIAGE: TRIAL FACTORING OF 2^p - 1 ===
//   12 ranks, 7 distinct exponents (each listed once, at its first rank)
//    1  p=136279841  known Mersenne prime
//    2  p=136283940  p composite: smallest prime factor 2
//    4  p=140000059  factor found: q = 2kp + 1 = 3360001417 divides 2^p - 1 (k = 12)
//    5  p=140000041  no factor below 2^51: worth factoring deeper before a PRP test
//         a PRP test costs about 5.9 years of one CPU core (p squarings mod 2^p - 1)
//         above the largest known Mersenne prime's exponent (136279841)
//         depth: 2^51 reached; the field's table: 2^73 on a CPU, 2^77 on a GPU; ...
//         chance of being prime: about 6.5e-07 (e^γ · 51 / p, Wagstaff's heuristic)
//         assignment: Factor=140000041,51,77 (for a GPU trial factorer: ...)
//
//   Surviving: 1 of 12 exponents (no factor below 2^B says nothing about primality)
//   Expected primes among the survivors: about 6.5e-07 (...)
//
// `ranks` is the number of ranked records the rows were drawn from.
void print_triage(const std::vector<RankedTriage>& triage, int ranks, const Handout& handout,
                  dn::CheckedWriter& out);

// One row, its rank right-aligned in `rank_width` columns; a survivor gets
// five more lines: the estimated cost of its PRP test (prp_test_seconds);
// where it lies against the largest known Mersenne prime's exponent
// ("below ...: distributed searches have most likely tested it already;
// check before spending a test", or "above ..."); its depth against the
// field's table and the cost of the gap; its chance of being prime; and its
// assignment with the reason (or why it is not handed out).
void print_triage_row(const RankedTriage& row, const Handout& handout, dn::CheckedWriter& out,
                      int rank_width);

// "Expected primes among WHICH: about X (...)", the sum of prime_chance over
// the survivors; nothing for none.
void print_expected_primes(const std::vector<Triage>& survivors, const char* which,
                           dn::CheckedWriter& out);

// The exponent of the largest known Mersenne prime (the scanner's table).
std::int64_t largest_known_exponent();

// The estimated time of one PRP test of 2^p - 1 on one core of the
// development machine: p squarings modulo 2^p - 1, each as long as measured
// there with GMP (bench/triage_prp_cost) at the nearest powers of two,
// interpolated linearly in log p and log time (and beyond 2^13 and 2^27
// along the nearest measured segment).  0 for p < 2.
double prp_test_seconds(std::int64_t p);

// The estimated time of trial factoring 2^p - 1 to 2^bits on the development
// machine (bench/triage_speed.sh): 2^bits / 2p values of k, each costing a
// fixed share for the sieve plus a share per bit of p for the modular
// powers.  An estimate for the case without a factor (a factor found stops
// the search early).
double trial_factoring_seconds(std::uint64_t p, int bits);

// The estimated time of trial factoring from 2^reached to the field's CPU
// depth for p; 0 at or beyond it, or outside the table.
double depth_gap_seconds(std::uint64_t p, int reached);

// "0.93 s", "4.1 minutes", "3.2 hours", "5.6 days", "2.1 years": two
// significant digits (%.2g) in the largest unit that is not more than it.
std::string duration_text(double seconds);

// The survivor's work line (assignment_line).
std::string worktodo_line(const Triage& survivor, AssignmentForm form);

}  // namespace scanner
