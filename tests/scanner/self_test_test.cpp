// exponent_scanner --self-test: the stored answers pass on this build, and
// one broken answer in any group makes the run fail with status 1 and name
// the failed check.  The D_n value and the score are computed from the
// stored lattice point and D_n value, so a broken input answer also fails
// the checks that use it.
#include "scanner/self_test.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "scanner/self_test_answers.hpp"
#include "test_support.hpp"

namespace {

using scanner::SelfTestAnswers;

TEST(SelfTest, StoredAnswersPass)
{
    const scanner::SelfTestResult result =
        scanner::run_self_test(scanner::stored_self_test_answers);
    EXPECT_TRUE(result.passed());
    ASSERT_EQ(result.groups.size(), 9u);
    // 52 estimates (p and omega), 15 frequencies (8 lattice fields, D_n,
    // score, p), 24 portable_math answers; 41 known factors (3 checks
    // each), 52 known exponents (2 each), 17 composite exponents (2 each).
    EXPECT_EQ(result.checks(), 52 * 2 + 15 * 8 + 15 * 3 + 24 + 41 * 3 + 52 * 2 + 17 * 2);

    scanner_test::CapturedOutput out;
    EXPECT_EQ(scanner::self_test_run(scanner::stored_self_test_answers, out.writer(), stderr), 0);
    EXPECT_EQ(out.text(),
              "known Mersenne primes (p and ω of 52 estimates): 104 checks\n"
              "lattice_point (15 frequencies, 8 fields each): 120 checks\n"
              "built-in D_n value (15 frequencies): 15 checks\n"
              "resonance_score (15 frequencies): 15 checks\n"
              "exponent_from_omega (15 frequencies): 15 checks\n"
              "portable_math (pow, exp, ln, log10, sin, cos): 24 checks\n"
              "triage: known smallest factors of 2^p - 1 (41 exponents, q up to 2^64): 123 "
              "checks\n"
              "triage: 52 known Mersenne exponents (no factor below the default depth): 104 "
              "checks\n"
              "triage: composite exponents (17): 34 checks\n"
              "self-test PASSED (554 checks)\n");
}

// A wrong stored factor, k or smallest prime factor fails its group and names
// the exponent.
TEST(SelfTest, BrokenTriageAnswersFail)
{
    std::vector<scanner::KnownFactor> factors(scanner::known_factors.begin(),
                                              scanner::known_factors.end());
    factors[9].q = 761838257287u;  // 2^67 - 1's other factor, not the smallest
    const scanner::SelfTestGroup factor_group =
        scanner::check_known_factors(factors.data(), factors.size());
    ASSERT_EQ(factor_group.failures.size(), 2u);  // the factor and the triage; k agrees
    EXPECT_EQ(factor_group.failures[0],
              "p = 67: factor below 2^40 = 193707721, expected 761838257287");

    std::vector<scanner::CompositeExponent> composites(scanner::composite_exponents.begin(),
                                                       scanner::composite_exponents.end());
    composites[6].smallest_prime_factor = 881;  // 9691 = 11 * 881
    const scanner::SelfTestGroup composite_group =
        scanner::check_composite_exponents(composites.data(), composites.size());
    ASSERT_EQ(composite_group.failures.size(), 1u);
    EXPECT_EQ(composite_group.failures[0], "p = 9691: smallest prime factor = 11, expected 881");
}

double next_up(double x) { return std::nextafter(x, INFINITY); }

TEST(SelfTest, OneBrokenAnswerFails)
{
    const struct {
        const char* what;
        std::function<void(SelfTestAnswers&)> damage;
        std::array<std::size_t, 6> failed;  // per group
        std::string failure;                // the start of the first failure line
    } cases[] = {
        {"omega of the largest known prime, one ulp off",
         [](SelfTestAnswers& a) { a.known_omegas[51].omega = next_up(a.known_omegas[51].omega); },
         {1, 0, 0, 0, 0, 0},
         "estimate of 2^136279841 - 1: ω (answer stored for 2^136279841 - 1) = 0x"},
        {"a lattice radius, one ulp off",
         [](SelfTestAnswers& a) { a.frequencies[13].radius = next_up(a.frequencies[13].radius); },
         {0, 1, 1, 0, 0, 0},
         "lattice_point(0x1.ep+2).radius = 0x"},
        {"a NaN lattice field answered by a number",
         [](SelfTestAnswers& a) { a.frequencies[3].theta = 0.0; },
         {0, 1, 0, 0, 0, 0},
         "lattice_point(nan).theta = nan, expected 0x0p+0"},
        {"a D_n value, one ulp off",
         [](SelfTestAnswers& a) { a.frequencies[0].dn = next_up(a.frequencies[0].dn); },
         {0, 0, 1, 0, 0, 0},
         "dn_builtin(8, "},
        {"a NaN D_n value answered by a number",
         [](SelfTestAnswers& a) { a.frequencies[5].dn = 1.0; },
         {0, 0, 1, 1, 0, 0},
         "dn_builtin(1, "},
        {"a score, one ulp off",
         [](SelfTestAnswers& a) { a.frequencies[4].score = next_up(a.frequencies[4].score); },
         {0, 0, 0, 1, 0, 0},
         "resonance_score at 0x0p+0 against "},
        {"an exponent",
         [](SelfTestAnswers& a) { a.frequencies[2].p += 1; },
         {0, 0, 0, 0, 1, 0},
         "exponent_from_omega(0x1.65737e6ebeb4ep+5) = 1511366597, expected 1511366598"},
        {"sin 1e22, one ulp off",
         [](SelfTestAnswers& a) { a.math[19].result = next_up(a.math[19].result); },
         {0, 0, 0, 0, 0, 1},
         "sin_cr(0x1.0f0cf064dd592p+73) = -0x1.b453ab76bf397p-1, expected -0x1.b453ab76bf396p-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelfTestAnswers answers = scanner::stored_self_test_answers;
        c.damage(answers);
        const scanner::SelfTestResult result =
            scanner::run_self_test(answers, scanner::SelfTestScope::arithmetic);
        EXPECT_FALSE(result.passed());
        std::size_t failed = 0;
        for (std::size_t g = 0; g < result.groups.size(); ++g) {
            EXPECT_EQ(result.groups[g].failures.size(), c.failed[g]) << "group " << g;
            failed += c.failed[g];
        }

        scanner_test::CapturedOutput out;
        EXPECT_EQ(scanner::self_test_run(answers, out.writer(), stderr,
                                         scanner::SelfTestScope::arithmetic),
                  1);
        const std::string text = out.text();
        const std::string tail = "self-test FAILED\n" + c.failure;
        EXPECT_NE(text.find(tail), std::string::npos) << text;
        EXPECT_EQ(text.find("PASSED"), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        // The group lines, FAILED, one line per failed check.
        EXPECT_EQ(scanner_test::count_of(text, "\n"), 6u + 1u + failed);
        EXPECT_EQ(scanner_test::count_of(text, ", 1 failed\n"), failed);
    }
}

}  // namespace
