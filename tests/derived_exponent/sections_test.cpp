// Grade and verdict rules of derived_exponent_report at their boundaries, and
// the supernova section's treatment of the record it is handed.

#include "derived_exponent_sections.hpp"
#include "report_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using namespace derived_exponent;
using dn_model::micro_tuned::KrelParams;

// NaN compares false with each bound, so the tables use it to pin the class a value gets when it
// passes no "below" test.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// What the supernova section prints for the record, through a writer of
// its own as a report's run hands one in.
std::string printed_supernova_fit(const KrelParams& params)
{
    // tmpfile() opens for update in binary mode and the file goes away on close, so the text can
    // be read back through the same handle and nothing stays on disk.
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    {
        // The block sets lifetimes: the scope ends first and the writer second, both before the
        // file is read back. Output printed after the closing brace would no longer go to this
        // writer.
        dn::CheckedWriter out(file, "the section's text");
        const report::OutputScope scope(out);
        print_supernova_fit(compute_supernova_fit(params));
        // Checked here so that a failed write shows up as itself and not as a missing line in a
        // later search.
        EXPECT_TRUE(out.flush());
    }
    std::string text;
    // C requires a repositioning call or a flush between writing a stream and reading it; this one
    // also goes back to the first byte.
    std::rewind(file);
    // c stays an int because EOF must differ from all byte values; narrowed to char, a 0xFF byte
    // could end the loop early.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

// The largest double below x: the last value that passes "below x".
double just_below(double x) { return std::nextafter(x, -inf); }

// The verdict lines are spelled out in full, padding and closing bars included, so a change in the
// box's width fails the comparisons as a changed word does.
const char* const perfect_match =
    "||   *** VALIDATION 1 PASSED - PERFECT MATCH ***                        ||";
const char* const excellent_match =
    "||   *** VALIDATION 1 PASSED - EXCELLENT MATCH ***                      ||";
const char* const good_match =
    "||   *** VALIDATION 1 PASSED - GOOD MATCH ***                           ||";
const char* const validation_1_failed =
    "||   *** VALIDATION 1 FAILED ***                                        ||";

// The bounds are 0.001, 1 and 2, each belonging to the class above it: just_below(1.0) is still
// EXCELLENT, 1.0 itself is GOOD.
TEST(DerivedExponentSupernovaGrade, StrictBoundsInOrderAndNanIsPoor)
{
    struct Case {
        double chi2_dof;
        const char* grade;
    };
    // Each bound appears twice, as itself and as the double just below it, so turning a "<" into
    // "<=" breaks the row that sits on the bound.
    const Case cases[] = {
        {0.0, "***** PERFECT"},
        {just_below(0.001), "***** PERFECT"},
        {0.001, "***** EXCELLENT"},
        {0.069858, "***** EXCELLENT"},  // the compiled-in fit
        {just_below(1.0), "***** EXCELLENT"},
        {1.0, "*** GOOD"},
        {1.5, "*** GOOD"},
        {just_below(2.0), "*** GOOD"},
        {2.0, "* POOR"},
        {inf, "* POOR"},
        {nan, "* POOR"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(supernova_grade(c.chi2_dof), c.grade) << "chi^2/dof " << c.chi2_dof;
    }
}

// The top class takes two conditions, chi^2/dof below 0.01 and mean residual below 0.01. The mean
// is compared with its sign: at 0.005, a mean of -0.05 is a perfect match while +0.05 drops to
// excellent.
TEST(DerivedExponentSupernovaVerdict, ChiSquareBoundsAndSignedMeanResidual)
{
    struct Case {
        double chi2_dof;
        double mean_residual;
        const char* verdict;
    };
    const Case cases[] = {
        {0.005, -0.05, perfect_match},  // a negative mean is always below 0.01
        {0.005, 0.05, excellent_match},
        {0.005, just_below(0.01), perfect_match},
        {0.005, 0.01, excellent_match},
        {0.005, nan, excellent_match},  // NaN mean fails its test only
        {just_below(0.01), 0.0, perfect_match},
        {0.01, -0.05, excellent_match},         // the best class needs chi^2/dof below 0.01
        {0.069858, 0.098242, excellent_match},  // the compiled-in fit
        {just_below(1.0), 0.0, excellent_match},
        {1.0, 0.0, good_match},
        {just_below(2.0), 0.0, good_match},
        {2.0, 0.0, validation_1_failed},
        {nan, 0.0, validation_1_failed},
        {nan, nan, validation_1_failed},
    };
    for (const Case& c : cases) {
        // Class and printed line are checked in one chain, so a row fails if either the choice of
        // the class or the text belonging to it changes.
        EXPECT_STREQ(supernova_verdict_line(supernova_verdict(c.chi2_dof, c.mean_residual)),
                     c.verdict)
            << "chi^2/dof " << c.chi2_dof << ", mean residual " << c.mean_residual;
    }
}

// Errors are in percent, with bounds at 0.1, 1 and 5. An infinite error and a NaN both end in the
// last class, so a constant that could not be computed does not count as a good one.
TEST(DerivedExponentConstantGrade, StrictBoundsInOrderAndNanIsPoor)
{
    struct Case {
        double error_percent;
        ConstantGrade grade;
        const char* text;
    };
    const Case cases[] = {
        {0.0, ConstantGrade::perfect, "** PERFECT"},
        {0.00096, ConstantGrade::perfect, "** PERFECT"},  // the largest stored error
        {just_below(0.1), ConstantGrade::perfect, "** PERFECT"},
        {0.1, ConstantGrade::excellent, "** EXCELLENT"},
        {just_below(1.0), ConstantGrade::excellent, "** EXCELLENT"},
        {1.0, ConstantGrade::good, "* GOOD"},
        {just_below(5.0), ConstantGrade::good, "* GOOD"},
        {5.0, ConstantGrade::poor, "POOR"},
        {inf, ConstantGrade::poor, "POOR"},
        {nan, ConstantGrade::poor, "POOR"},
    };
    for (const Case& c : cases) {
        const ConstantGrade grade = constant_grade(c.error_percent);
        // The enumerator and its text are compared separately, which tells a moved bound from a
        // changed label.
        EXPECT_EQ(grade, c.grade) << "error " << c.error_percent << " %";
        EXPECT_STREQ(constant_grade_text(grade), c.text) << "error " << c.error_percent << " %";
    }
}

// The verdict depends on the number of passes alone. One miss out of fifteen still counts as
// mostly passed; a second one fails the section.
TEST(DerivedExponentConstantsVerdict, FifteenPassedFourteenMostlyThirteenFailed)
{
    struct Case {
        int passes;
        const char* verdict;
    };
    const Case cases[] = {
        {15, "||   *** VALIDATION 2 PASSED ***                                        ||"},
        {14, "||   *** VALIDATION 2 MOSTLY PASSED ***                                 ||"},
        {13, "||   *** VALIDATION 2 FAILED ***                                        ||"},
        {0, "||   *** VALIDATION 2 FAILED ***                                        ||"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(constants_verdict_line(constants_verdict(c.passes)), c.verdict)
            << c.passes << " passes";
    }
}

// Compares field by field and exactly, with no tolerance. A field added to KrelParams has to be
// added here too, or a change to it goes unnoticed; a NaN field would fail even against itself.
void expect_same_record(const KrelParams& actual, const KrelParams& expected)
{
    EXPECT_EQ(actual.k, expected.k);
    EXPECT_EQ(actual.r0, expected.r0);
    EXPECT_EQ(actual.Omega0, expected.Omega0);
    EXPECT_EQ(actual.s0, expected.s0);
    EXPECT_EQ(actual.alpha, expected.alpha);
    EXPECT_EQ(actual.beta, expected.beta);
    EXPECT_EQ(actual.gamma, expected.gamma);
    EXPECT_EQ(actual.c0, expected.c0);
    EXPECT_EQ(actual.H0, expected.H0);
    EXPECT_EQ(actual.Om_m, expected.Om_m);
    EXPECT_EQ(actual.Om_de, expected.Om_de);
    EXPECT_EQ(actual.n_G, expected.n_G);
    EXPECT_EQ(actual.n_c, expected.n_c);
    EXPECT_EQ(actual.n_H, expected.n_H);
}

TEST(DerivedExponentSupernovaSection, LeavesTheRecordItIsHandedAsItWas)
{
    const KrelParams params = dn_model::micro_tuned::generate_krel_params();
    const std::string out = printed_supernova_fit(params);

    EXPECT_NE(out.find(excellent_match), std::string::npos);
    // The reference is a record generated anew, not a copy of params, so it cannot share a change
    // made while printing.
    expect_same_record(params, dn_model::micro_tuned::generate_krel_params());
}

// A record whose stored exponents are not alpha + beta and whose H0 puts every
// modulus 1.5 mag too far.  Numbers from reference_numbers.py --altered.
TEST(DerivedExponentSupernovaSection, PrintsStoredExponentsAndGradesTheComputedFit)
{
    KrelParams params = dn_model::micro_tuned::generate_krel_params();
    // Every modulus rises by 5 log10(2) = 1.505 mag: the first row goes from 33.178 to 34.683, and
    // the mean residual from 0.098 to 1.603.
    params.H0 = 35.0;
    // The fitted slope stays 0.700994, so the error is 0.700994 - 0.5 = 0.200994, which is 40.1988
    // % of the stored 0.5.
    params.n_G = 0.5;
    // The error itself is a magnitude, 1.2202 + 1.2912 = 2.5115; divided by the negative stored
    // value it gives about -194.5 %.
    params.n_H = -1.291222;

    const std::string out = printed_supernova_fit(params);

    // Each entry is searched for on its own, so the order of the entries is not checked. Within an
    // entry the line breaks are part of the text, which pins lines that must follow each other
    // directly.
    const char* const expected_lines[] = {
        "z = 0.010      34.683       33.108       +1.57\n",
        "\nchi^2/dof = 2.631 * POOR\nMean residual = +1.603 mag\n",
        // The theoretical value is the stored field, not alpha + beta.
        "  Theoretical: n_G = alpha + beta = 0.340052 + 0.360942 = 0.500000\n"
        "  Empirical fit: n_G = 0.7010  [R^2 = 1.000000, stderr = 0.0000]\n"
        "  Error: 0.200994 (40.1988%)\n\n",
        // H(z)/H(0) does not depend on H0; the percentage keeps n_H's sign.
        "  Empirical fit: n_H = 1.2202  [R^2 = 0.979558, stderr = 0.0521]\n"
        "  Error: 2.511467 (-194.5031%)\n\n",
        "= D_n(...) * (1+z)^0.500000\n",
        "= D_n(...) * (1+z)^-1.291222\n\n",
        "---------------------------------------------------------------------------\n"
        "||   *** VALIDATION 1 FAILED ***                                        ||\n"
        "---------------------------------------------------------------------------\n\n",
    };
    for (const char* expected : expected_lines) {
        EXPECT_NE(out.find(expected), std::string::npos) << "missing:\n" << expected;
    }
    // A search would also find this rule further up; the comparison below makes it the very end of
    // the output.
    const std::string ending =
        "---------------------------------------------------------------------------\n\n";
    // Fatal on purpose: with shorter output the unsigned subtraction below would wrap round and
    // compare() would throw instead of reporting a failure.
    ASSERT_GE(out.size(), ending.size());
    EXPECT_EQ(out.compare(out.size() - ending.size(), ending.size(), ending), 0);
}

}  // namespace
