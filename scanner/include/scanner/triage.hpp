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
//     below 2^B        PRP test.  It says nothing about primality: almost
//                      every 2^p - 1 that survives is composite, with all
//                      its factors above 2^B.
// B is the depth given with --factor-bits, or default_factor_bits(p).
//
// The survivors can be written as a PRP tester's work file, one line each,
//   PRP=1,2,<p>,-1,<B>,0
// (k = 1, base 2, n = p, c = -1: the number 1 * 2^p - 1; B the depth the
// number was trial factored to; 0 tests of p - 1 factoring done).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dn_common/checked_writer.hpp"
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

// factor_bits 0 means default_factor_bits(p); otherwise 1 to 64.
Triage triage_exponent(std::int64_t p, int factor_bits);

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
//    5  p=140000041  no factor below 2^51: worth a PRP test
//         a PRP test costs about 5.9 years of one CPU core (p squarings mod 2^p - 1)
//         above the largest known Mersenne prime's exponent (136279841)
//
//   Surviving: 1 of 12 exponents (no factor below 2^B says nothing about primality)
//
// `ranks` is the number of ranked records the rows were drawn from.
void print_triage(const std::vector<RankedTriage>& triage, int ranks, dn::CheckedWriter& out);

// One row, its rank right-aligned in `rank_width` columns; a survivor gets
// two more lines: the estimated cost of its PRP test (prp_test_seconds),
// and where it lies against the largest known Mersenne prime's exponent
// ("below ...: distributed searches have most likely tested it already;
// check before spending a test", or "above ...").
void print_triage_row(const RankedTriage& row, dn::CheckedWriter& out, int rank_width);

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

// "0.93 s", "4.1 minutes", "3.2 hours", "5.6 days", "2.1 years": two
// significant digits (%.2g) in the largest unit that is not more than it.
std::string duration_text(double seconds);

// "PRP=1,2,<p>,-1,<bits>,0" for a survivor.
std::string worktodo_line(const Triage& survivor);

}  // namespace scanner
