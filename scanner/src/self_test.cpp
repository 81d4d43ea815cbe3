/*
 * Compares the scanner's arithmetic and triage with stored answers on the machine it runs on. Each
 * check function fills one SelfTestGroup through a Checker, which counts comparisons and keeps
 * failures as text instead of stopping, so a single run shows them all. run_self_test gathers the
 * groups in a fixed order, print_self_test writes the counts, the verdict and then the failures,
 * and self_test_run turns the verdict into the exit status. The answers are only read, and each
 * group is built afresh.
 */
#include "scanner/self_test.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dn_common/same_double.hpp"
#include "portable_math.hpp"
#include "scanner/anchor.hpp"
#include "scanner/factoring.hpp"
#include "scanner/known_mersenne_primes.hpp"
#include "scanner/lattice.hpp"
#include "scanner/triage.hpp"
#include "scanner/tune.hpp"

namespace scanner {

namespace {

// A double as a hexadecimal literal (%a), the form the answers are stored in.
std::string hex(double value)
{
    // The %a form shows a double exactly, so two values that differ in the last bit print
    // differently. The longest finite one, such as -0x1.fffffffffffffp+1023, takes 24 characters
    // and fits easily.
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// Counts the group's checks and words each failure as
// "<what> = <actual>, expected <expected>".
class Checker {
public:
    // Keeps a reference and writes straight into the group, so the group has to be declared before
    // the Checker and outlive it.
    explicit Checker(SelfTestGroup& group) : group_(group) {}

    // No tolerance is involved: the answers are meant to be reproduced as stored, and the message
    // gives both values in hexadecimal so that a tiny difference stays visible.
    void same(double actual, double expected, const std::string& what)
    {
        ++group_.checks;
        if (!dn::same_double(actual, expected))
            group_.failures.push_back(what + " = " + hex(actual) + ", expected " + hex(expected));
    }

    void same(std::int64_t actual, std::int64_t expected, const std::string& what)
    {
        ++group_.checks;
        if (actual != expected) {
            group_.failures.push_back(what + " = " + std::to_string(actual) + ", expected " +
                                      std::to_string(expected));
        }
    }

    // Kept apart from the signed overload so that factors of 2^63 and above are compared and
    // printed as they are. Both arguments of a call should have the same type, since a mixed pair
    // may be ambiguous between the overloads.
    void same(std::uint64_t actual, std::uint64_t expected, const std::string& what)
    {
        ++group_.checks;
        if (actual != expected) {
            group_.failures.push_back(what + " = " + std::to_string(actual) + ", expected " +
                                      std::to_string(expected));
        }
    }

    // For conditions without a pair of values to show; what is the whole failure message and
    // should therefore describe the failure, not the expectation.
    void holds(bool condition, const std::string& what)
    {
        ++group_.checks;
        if (!condition)
            group_.failures.push_back(what);
    }

private:
    SelfTestGroup& group_;
};

// Number of binary digits, 0 for x = 0. For 23, binary 10111, it gives 5, and 2^5 = 32 is the
// smallest power of two above 23. check_known_factors uses this as the search depth that just
// includes a known factor.
int bit_length(std::uint64_t x)
{
    int bits = 0;
    for (; x != 0; x >>= 1)
        ++bits;
    return bits;
}

// Makes two checks for each prime, one of p and one of ω, both estimated from nothing but the
// digit count and the leading digits. The stored ω values are matched by position, so the two
// tables must list the primes in the same order.
SelfTestGroup check_known_primes(const SelfTestAnswers& answers)
{
    SelfTestGroup group{"known Mersenne primes (p and ω of 52 estimates)", 0, {}};
    Checker check(group);
    for (std::size_t i = 0; i < known_mersenne_primes.size(); ++i) {
        const KnownMersennePrime& prime = known_mersenne_primes[i];
        const KnownOmega& known = answers.known_omegas[i];
        const std::string name = "estimate of 2^" + std::to_string(prime.p) + " - 1";
        const AnchorEstimate estimate =
            estimate_from_leading_digits(prime.digit_count, prime.leading_digits);
        check.same(estimate.p, prime.p, name + ": p");
        // If the row at this position belongs to another exponent, NaN takes the place of the
        // estimate. The check then fails against the stored number, and the message names the
        // exponent the answer was stored for.
        check.same(known.p == prime.p ? estimate.omega : std::nan(""), known.omega,
                   name + ": ω (answer stored for 2^" + std::to_string(known.p) + " - 1)");
    }
    return group;
}

// Rebuilds the point from the answer table instead of calling lattice_point, so a wrong field
// there does not also distort the swept points in the score group. A field added to the stored
// answers has to be copied here too.
LatticePoint stored_point(const FrequencyAnswer& answer)
{
    LatticePoint point;
    point.d_index = answer.d_index;
    point.d_number = answer.d_number;
    point.theta = answer.theta;
    point.phase = answer.phase;
    point.d_real = answer.d_real;
    point.golden = answer.golden;
    point.radius = answer.radius;
    point.resonance = answer.resonance;
    return point;
}

SelfTestGroup check_lattice_points(const SelfTestAnswers& answers)
{
    SelfTestGroup group{"lattice_point (15 frequencies, 8 fields each)", 0, {}};
    Checker check(group);
    for (const FrequencyAnswer& answer : answers.frequencies) {
        const LatticePoint point = lattice_point(answer.omega);
        const std::string name = "lattice_point(" + hex(answer.omega) + ").";
        // The explicit widening picks the std::int64_t overload; a narrower integer would convert
        // equally well to the signed, unsigned and double versions, and the call would not
        // compile.
        check.same(std::int64_t{point.d_index}, std::int64_t{answer.d_index}, name + "d_index");
        check.same(std::int64_t{point.d_number}, std::int64_t{answer.d_number}, name + "d_number");
        check.same(point.theta, answer.theta, name + "theta");
        check.same(point.phase, answer.phase, name + "phase");
        check.same(point.d_real, answer.d_real, name + "d_real");
        check.same(point.golden, answer.golden, name + "golden");
        check.same(point.radius, answer.radius, name + "radius");
        check.same(point.resonance, answer.resonance, name + "resonance");
    }
    return group;
}

// The D_n value, score and exponent of each frequency, from the stored
// lattice point, so that each group stands on its own.
SelfTestGroup check_dn_values(const SelfTestAnswers& answers)
{
    SelfTestGroup group{"built-in D_n value (15 frequencies)", 0, {}};
    Checker check(group);
    for (const FrequencyAnswer& answer : answers.frequencies) {
        check.same(dn_builtin(answer.d_number, answer.radius, answer.omega), answer.dn,
                   "dn_builtin(" + std::to_string(answer.d_number) + ", " + hex(answer.radius) +
                       ", " + hex(answer.omega) + ")");
    }
    return group;
}

SelfTestGroup check_scores(const SelfTestAnswers& answers)
{
    SelfTestGroup group{"resonance_score (15 frequencies)", 0, {}};
    Checker check(group);
    // The anchor's point is computed here, unlike the swept points, which come from the table.
    // When this group fails together with the lattice_point group, look at lattice_point first.
    const LatticePoint anchor = lattice_point(answers.score_anchor_omega);
    for (const FrequencyAnswer& answer : answers.frequencies) {
        check.same(resonance_score(stored_point(answer), answer.omega, answer.dn, anchor,
                                   answers.score_anchor_omega),
                   answer.score,
                   "resonance_score at " + hex(answer.omega) + " against " +
                       hex(answers.score_anchor_omega));
    }
    return group;
}

SelfTestGroup check_exponents(const SelfTestAnswers& answers)
{
    SelfTestGroup group{"exponent_from_omega (15 frequencies)", 0, {}};
    Checker check(group);
    for (const FrequencyAnswer& answer : answers.frequencies) {
        check.same(exponent_from_omega(answer.omega), answer.p,
                   "exponent_from_omega(" + hex(answer.omega) + ")");
    }
    return group;
}

// The value and the printed call of one portable_math answer.
std::pair<double, std::string> evaluate(const MathAnswer& answer)
{
    // Only pow reads y. There is no default label, so a compiler can warn when a new MathFunction
    // has no case; a value outside the enumeration falls through to the NaN below.
    switch (answer.function) {
        case MathFunction::pow:
            return {portable_math::pow_cr(answer.x, answer.y),
                    "pow_cr(" + hex(answer.x) + ", " + hex(answer.y) + ")"};
        case MathFunction::exp:
            return {portable_math::exp_cr(answer.x), "exp_cr(" + hex(answer.x) + ")"};
        case MathFunction::log:
            return {portable_math::log_cr(answer.x), "log_cr(" + hex(answer.x) + ")"};
        case MathFunction::log10:
            return {portable_math::log10_cr(answer.x), "log10_cr(" + hex(answer.x) + ")"};
        case MathFunction::sin:
            return {portable_math::sin_cr(answer.x), "sin_cr(" + hex(answer.x) + ")"};
        case MathFunction::cos:
            return {portable_math::cos_cr(answer.x), "cos_cr(" + hex(answer.x) + ")"};
    }
    return {std::nan(""), "unknown function"};
}

SelfTestGroup check_portable_math(const SelfTestAnswers& answers)
{
    SelfTestGroup group{"portable_math (pow, exp, ln, log10, sin, cos)", 0, {}};
    Checker check(group);
    for (const MathAnswer& answer : answers.math) {
        const auto [value, call] = evaluate(answer);
        check.same(value, answer.result, call);
    }
    return group;
}

}  // namespace

// Makes three checks for each row: the factor q, its k in q = 2kp + 1, and the verdict of
// triage_exponent. For p = 11 the smallest factor is 23 = 2 * 1 * 11 + 1, so q is 23 and k is 1.
// The rows are passed as a pointer and a count, so other tables can be checked as well.
SelfTestGroup check_known_factors(const KnownFactor* rows, std::size_t count)
{
    SelfTestGroup group{"triage: known smallest factors of 2^p - 1 (" + std::to_string(count) +
                            " exponents, q up to 2^64)",
                        0,
                        {}};
    Checker check(group);
    for (std::size_t i = 0; i < count; ++i) {
        const KnownFactor& row = rows[i];
        const std::string name = "p = " + std::to_string(row.p) + ": ";
        // The smallest depth that still covers q, which tests that the search reaches right up to
        // its limit. A q of 64 bits gives 64, the greatest depth the command line accepts.
        const int bits = bit_length(row.q);
        const FactorSearch search = trial_factor(row.p, bits);
        // A failed search is compared as 0, which is never a factor, so it shows up as a mismatch
        // whatever q was left in the result.
        check.same(search.found ? search.q : 0, row.q,
                   name + "factor below 2^" + std::to_string(bits));
        check.same(search.k, row.k, name + "k");
        // Repeats the case through triage_exponent at the same depth, since a correct search could
        // still be reported wrongly there.
        const Triage triage = triage_exponent(static_cast<std::int64_t>(row.p), bits);
        check.holds(triage.status == TriageStatus::factor_found && triage.factor == row.q,
                    name + "triage does not report factor " + std::to_string(row.q));
    }
    return group;
}

// The counterpart of the known factors: these numbers are prime, so any factor reported is false.
// trial_factor is called directly because triage_exponent is expected to answer known_prime for
// them, which would not show what the search does.
SelfTestGroup check_known_exponents_unfactored()
{
    SelfTestGroup group{
        "triage: 52 known Mersenne exponents (no factor below the default depth)", 0, {}};
    Checker check(group);
    for (const KnownMersennePrime& prime : known_mersenne_primes) {
        const auto p = static_cast<std::uint64_t>(prime.p);
        const int bits = default_factor_bits(p);
        // Small exponents test a special case. For p = 3 the number 7 = 2 * 1 * 3 + 1 has the very
        // form that is tried and lies below the depth, so the check passes only if a number is not
        // reported as its own factor.
        const FactorSearch search = trial_factor(p, bits);
        check.holds(!search.found, "2^" + std::to_string(p) + " - 1: factor " +
                                       std::to_string(search.q) + " below 2^" +
                                       std::to_string(bits) + " reported");
        check.holds(triage_exponent(prime.p, 0).status == TriageStatus::known_prime,
                    "2^" + std::to_string(p) + " - 1: not triaged as a known Mersenne prime");
    }
    return group;
}

// Makes two checks for each row, the status and the factor. Here the factor is one of p, not of
// 2^p - 1: for p = 15 it is 3, and 2^15 - 1 = 32767 is composite because 2^3 - 1 = 7 divides it.
SelfTestGroup check_composite_exponents(const CompositeExponent* rows, std::size_t count)
{
    SelfTestGroup group{"triage: composite exponents (" + std::to_string(count) + ")", 0, {}};
    Checker check(group);
    for (std::size_t i = 0; i < count; ++i) {
        const CompositeExponent& row = rows[i];
        const Triage triage = triage_exponent(static_cast<std::int64_t>(row.p), 0);
        const std::string name = "p = " + std::to_string(row.p) + ": ";
        check.holds(triage.status == TriageStatus::composite_exponent,
                    name + "not triaged as composite");
        check.same(triage.factor, row.smallest_prime_factor, name + "smallest prime factor");
    }
    return group;
}

int SelfTestResult::checks() const
{
    int total = 0;
    for (const SelfTestGroup& group : groups)
        total += group.checks;
    return total;
}

// A group passes by having no failure text, not by its count, so a result without groups passes
// too.
bool SelfTestResult::passed() const
{
    for (const SelfTestGroup& group : groups) {
        if (!group.failures.empty())
            return false;
    }
    return true;
}

SelfTestResult run_self_test(const SelfTestAnswers& answers, SelfTestScope scope)
{
    SelfTestResult result;
    result.groups.push_back(check_known_primes(answers));
    result.groups.push_back(check_lattice_points(answers));
    result.groups.push_back(check_dn_values(answers));
    result.groups.push_back(check_scores(answers));
    result.groups.push_back(check_exponents(answers));
    result.groups.push_back(check_portable_math(answers));
    // The arithmetic scope ends after the first six groups and leaves out the triage groups, whose
    // trial factoring is the longer work. A new group belongs above or below this line according
    // to the scope that should include it.
    if (scope == SelfTestScope::arithmetic)
        return result;
    result.groups.push_back(check_known_factors(known_factors.data(), known_factors.size()));
    result.groups.push_back(check_known_exponents_unfactored());
    result.groups.push_back(
        check_composite_exponents(composite_exponents.data(), composite_exponents.size()));
    return result;
}

// Prints a line for every group first, then the verdict, and the failure texts last, so the
// summary stays in one piece however many checks failed. A group without failures shows only its
// number of checks.
void print_self_test(const SelfTestResult& result, dn::CheckedWriter& out)
{
    for (const SelfTestGroup& group : result.groups) {
        out.print("%s: %d checks", group.name.c_str(), group.checks);
        if (!group.failures.empty())
            out.print(", %zu failed", group.failures.size());
        out.print("\n");
    }
    if (result.passed()) {
        out.print("self-test PASSED (%d checks)\n", result.checks());
        return;
    }
    out.print("self-test FAILED\n");
    for (const SelfTestGroup& group : result.groups) {
        for (const std::string& failure : group.failures)
            out.print("%s\n", failure.c_str());
    }
}

// Gives status 0 when every check passed and 1 otherwise. The status goes through finish_output,
// so a report that could not be written is not mistaken for a pass. The caller chooses the
// answers, the streams and the scope.
int self_test_run(const SelfTestAnswers& answers, dn::CheckedWriter& out, std::FILE* err,
                  SelfTestScope scope)
{
    const SelfTestResult result = run_self_test(answers, scope);
    print_self_test(result, out);
    return finish_output(result.passed() ? 0 : 1, out, err);
}

}  // namespace scanner
