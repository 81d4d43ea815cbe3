// exponent_scanner --self-test: the scanner's arithmetic on this machine
// against known answers.
//
// The groups of checks:
//   - the 52 known Mersenne primes (known_mersenne_primes.hpp): the estimate
//     from each row's digit count and 31-digit prefix, through the code a
//     file read uses, must give exactly p, and an omega with the stored bits;
//   - lattice_point, the built-in D_n value, resonance_score and
//     exponent_from_omega at 15 frequencies: a NaN, 0, a negative one, the
//     two window edges of the default anchor, the anchor itself and points
//     on every D index;
//   - each portable_math function at a few arguments;
//   - the triage (triage_answers.hpp): known smallest factors of 2^p - 1, from
//     2^11 - 1 = 23 * 89 up to factors near 2^64, found again by the trial
//     factoring to the depth of the factor; the 52 known Mersenne exponents,
//     which trial factoring to the default depth must leave without a factor;
//     and composite exponents, rejected with their smallest prime factor.
// Every stored answer is a double compared bit for bit, or an integer; a NaN
// answer accepts any NaN (IEEE 754 fixes neither the sign nor the payload of
// a NaN result).  It reads no anchor, loads no plug-in and writes no file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dn_common/checked_writer.hpp"
#include "scanner/triage_answers.hpp"

namespace scanner {

// The estimate's omega for the known Mersenne prime 2^p - 1.
struct KnownOmega {
    std::int64_t p;
    double omega;
};

// Everything the scanner computes at one frequency.
struct FrequencyAnswer {
    double omega;
    std::int32_t d_index;  // lattice_point(omega)
    std::int32_t d_number;
    double theta;
    double phase;
    double d_real;
    double golden;
    double radius;
    double resonance;
    double dn;       // dn_builtin(d_number, radius, omega)
    double score;    // resonance_score against score_anchor_omega
    std::int64_t p;  // exponent_from_omega(omega)
};

enum class MathFunction { pow, exp, log, log10, sin, cos };

struct MathAnswer {
    MathFunction function;
    double x;
    double y;  // pow only
    double result;
};

struct SelfTestAnswers {
    std::array<KnownOmega, 52> known_omegas;  // in the order of known_mersenne_primes
    double score_anchor_omega;                // the default anchor's omega (2^136279841 - 1)
    std::array<FrequencyAnswer, 15> frequencies;
    std::array<MathAnswer, 24> math;
};

struct SelfTestGroup {
    std::string name;
    int checks = 0;
    std::vector<std::string> failures;  // one line per failed check
};

struct SelfTestResult {
    std::vector<SelfTestGroup> groups;
    int checks() const;
    bool passed() const;
};

// The triage's groups, on the given tables (the program's are in
// triage_answers.hpp).
SelfTestGroup check_known_factors(const KnownFactor* rows, std::size_t count);
SelfTestGroup check_known_exponents_unfactored();
SelfTestGroup check_composite_exponents(const CompositeExponent* rows, std::size_t count);

enum class SelfTestScope {
    all,         // every group
    arithmetic,  // without the triage's groups, which take about a second
};

// Runs the checks against the answers (stored_self_test_answers in the
// program) and, for the whole scope, the triage's tables.
SelfTestResult run_self_test(const SelfTestAnswers& answers,
                             SelfTestScope scope = SelfTestScope::all);

// One line per group with its count ("name: N checks", with ", F failed"
// when some failed), then "self-test PASSED (N checks)", or
// "self-test FAILED" followed by one line per failed check.
void print_self_test(const SelfTestResult& result, dn::CheckedWriter& out);

// The --self-test run: checks, prints, and returns the exit status: 0 when
// every check passed, 1 when one failed or standard output could not be
// written (then with one line on err).
int self_test_run(const SelfTestAnswers& answers, dn::CheckedWriter& out, std::FILE* err,
                  SelfTestScope scope = SelfTestScope::all);

}  // namespace scanner
