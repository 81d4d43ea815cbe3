// Grade and verdict rules of the first-edition report, at their boundaries.
//
// Every rule is a chain of comparisons tested in order: strict less-than for
// the supernova grades and verdicts and for the constant grades, >= for the
// pass rate.  A NaN fails every comparison and takes the last outcome.
// Values just below a boundary are the next double below it (std::nextafter),
// so each row shows on which side the boundary itself falls.
#include "report_output.hpp"
#include "unification_sections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using unification::ConstantGrade;
using unification::ConstantsVerdict;
using unification::SupernovaVerdict;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Infinity fails each less-than test against a finite bound, so it lands in the last grade or
// verdict; negated, it gives below() its direction.
constexpr double inf = std::numeric_limits<double>::infinity();

// The largest double less than the boundary: below(1.5) is 1.5 - 2^-52. For a bound such as 0.01,
// which has no exact double, the step starts from the rounded value, the same one a rule written
// with that literal compares against.
double below(double boundary) { return std::nextafter(boundary, -inf); }

TEST(UnificationReducedChi2Grade, BoundariesFallToTheNextGrade)
{
    struct Row {
        double R;
        const char* grade;
    };
    // Each bound appears twice, once just below and once exactly. With R = 1.5 the test R < 1.5
    // fails and the next, R < 2.0, holds, which gives VERY GOOD; just below 1.5 the first test
    // already holds.
    const Row rows[] = {
        {0.0, "***** EXCELLENT"},        {1.278e-05, "***** EXCELLENT"},  // the report's own fit
        {below(1.5), "***** EXCELLENT"}, {1.5, "**** VERY GOOD"},
        {below(2.0), "**** VERY GOOD"},  {2.0, "*** GOOD"},
        {below(3.0), "*** GOOD"},        {3.0, "** NEEDS WORK"},
        {inf, "** NEEDS WORK"},          {nan, "** NEEDS WORK"},
    };
    for (const Row& row : rows) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char* would compare
        // addresses.
        EXPECT_STREQ(unification::reduced_chi2_grade(row.R), row.grade) << "R = " << row.R;
    }
}

TEST(UnificationSupernovaVerdict, TestedInOrderWithStrictComparisons)
{
    struct Row {
        double R;
        double A;  // mean |residual|, mag
        SupernovaVerdict verdict;
    };
    // The rows pin three tests: perfect_match needs both R and A below 0.01, passed needs R below
    // 2 and A below 0.5, and partial needs only R below 3. So R = 1.0 with A = 0.5 misses the
    // second test on A alone and is partial, and A = 100 is still partial while R stays below 3. A
    // NaN in A fails the first two tests, but the third does not look at A.
    const Row rows[] = {
        {1.278e-05, 2.413e-04, SupernovaVerdict::perfect_match},  // the report's own fit
        {below(0.01), below(0.01), SupernovaVerdict::perfect_match},
        {0.001, 0.01, SupernovaVerdict::passed},  // A at its bound: not perfect
        {0.01, 0.0, SupernovaVerdict::passed},    // R at its bound: not perfect
        {below(2.0), below(0.5), SupernovaVerdict::passed},
        {1.0, 0.5, SupernovaVerdict::partial},
        {2.0, 0.0, SupernovaVerdict::partial},
        {below(3.0), 100.0, SupernovaVerdict::partial},
        {3.0, 0.0, SupernovaVerdict::failed},
        {3.0, 100.0, SupernovaVerdict::failed},
        {inf, 0.0, SupernovaVerdict::failed},
        {nan, 0.0, SupernovaVerdict::failed},   // NaN in R: every test fails
        {0.0, nan, SupernovaVerdict::partial},  // NaN in A alone, R below 3
        {nan, nan, SupernovaVerdict::failed},
    };
    for (const Row& row : rows) {
        // Both inputs go into the message because neither identifies a row alone: R = 3.0, for
        // one, occurs with two values of A.
        EXPECT_EQ(unification::supernova_verdict(row.R, row.A), row.verdict)
            << "R = " << row.R << ", A = " << row.A;
    }
}

TEST(UnificationConstantGrade, StoredRelativeErrorAgainstBoundaries)
{
    struct Row {
        double rel_error;
        ConstantGrade grade;
        const char* text;
    };
    // The errors are fractions, not percentages: the bound 0.05 between good and acceptable is 5
    // %. The stored Rydberg error, 0.00207, is not below 0.001 but is below 0.01, hence excellent.
    const Row rows[] = {
        {0.0, ConstantGrade::perfect, "***** PERFECT"},
        {0.00094, ConstantGrade::perfect, "***** PERFECT"},  // Avogadro N_A
        {below(0.001), ConstantGrade::perfect, "***** PERFECT"},
        {0.001, ConstantGrade::excellent, "**** EXCELLENT"},
        {0.00207, ConstantGrade::excellent, "**** EXCELLENT"},  // Rydberg, as stored
        {below(0.01), ConstantGrade::excellent, "**** EXCELLENT"},
        {0.01, ConstantGrade::good, "*** GOOD"},
        {below(0.05), ConstantGrade::good, "*** GOOD"},
        {0.05, ConstantGrade::acceptable, "** ACCEPTABLE"},
        {below(0.1), ConstantGrade::acceptable, "** ACCEPTABLE"},
        {0.1, ConstantGrade::poor, "* POOR"},
        {inf, ConstantGrade::poor, "* POOR"},
        {nan, ConstantGrade::poor, "* POOR"},
    };
    for (const Row& row : rows) {
        const ConstantGrade grade = unification::grade_constant(row.rel_error);
        EXPECT_EQ(grade, row.grade) << "rel_error = " << row.rel_error;
        // The text is looked up from the computed grade, not from the row's, so this checks the
        // path from error to printed text. A wrong grade therefore usually fails both
        // expectations, as EXPECT_EQ does not end the test.
        EXPECT_STREQ(unification::constant_grade_text(grade), row.text)
            << "rel_error = " << row.rel_error;
    }
}

TEST(UnificationConstantsVerdict, PassRateOfCountsOutOfFifteen)
{
    // The rule takes a percentage rather than a count, so the table can also hold values that no
    // count gives, such as NaN or the double just below 80. Neighbouring counts lie about 6.7
    // points apart: 12 gives 80.0 and 11 gives 73.3, which alone would not show where between them
    // the bound lies.
    struct Row {
        double pass_rate;  // percent
        ConstantsVerdict verdict;
    };
    // 12, 11, 9 and 8 of 15 within 5 %: 80.0 and 60.0 come out exact in
    // count * 100.0 / 15.0, so they sit on the >= boundaries.
    const Row rows[] = {
        {unification::percent_of_constants(15), ConstantsVerdict::passed},
        {unification::percent_of_constants(12), ConstantsVerdict::passed},
        {below(80.0), ConstantsVerdict::partial},
        {unification::percent_of_constants(11), ConstantsVerdict::partial},
        {unification::percent_of_constants(9), ConstantsVerdict::partial},
        {below(60.0), ConstantsVerdict::failed},
        {unification::percent_of_constants(8), ConstantsVerdict::failed},
        {unification::percent_of_constants(0), ConstantsVerdict::failed},
        {nan, ConstantsVerdict::failed},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(unification::constants_verdict(row.pass_rate), row.verdict)
            << "P = " << row.pass_rate;
    }
}

TEST(UnificationConstantsVerdict, PercentOfFifteen)
{
    struct Row {
        int count;
        double percent;
    };
    // The comparison is exact, with no tolerance. 12 * 100.0 / 15.0 is 1200 / 15, exactly 80; 11
    // gives a value with no exact double, so the row repeats the division to get the same
    // rounding, where a literal 73.3 would fail.
    const Row rows[] = {
        {0, 0.0},          {3, 20.0},           {12, 80.0},  // exact: the PASSED boundary
        {9, 60.0},                                           // exact: the PARTIAL boundary
        {15, 100.0},       {11, 1100.0 / 15.0},              // 73.3
        {8, 800.0 / 15.0},                                   // 53.3
    };
    for (const Row& row : rows) {
        EXPECT_EQ(unification::percent_of_constants(row.count), row.percent)
            << "count = " << row.count;
    }
}

// The verdict boxes that the stored data never reach, with the texts that
// the golden output cannot check.
template <typename Print>
std::string captured(Print print)
{
    // Capturing starts before the writer exists, so whatever it writes to stdout lands in the
    // capture. Each call captures afresh, and so returns the output of one print alone.
    testing::internal::CaptureStdout();
    {
        // The writer a report's run hands in, here on standard output.
        dn::CheckedWriter out(stdout);
        // The print functions are given only a verdict, not a writer; the scope is what directs
        // their output to this one. It is declared after the writer, so it ends before the writer
        // is destroyed.
        const report::OutputScope scope(out);
        print();
        // Bytes still held back by the writer or by stdio must be out before the capture is read
        // below, or the string could come back short.
        out.flush();
    }
    return testing::internal::GetCapturedStdout();
}

TEST(UnificationVerdictBoxes, SupernovaBoxesReadAsWritten)
{
    struct Row {
        SupernovaVerdict verdict;
        const char* box;
    };
    // The text is compared byte by byte, so the spaces before the closing bars and the final
    // newline count, and the printer may add nothing around these lines. Any change of wording or
    // padding in the printer has to be made here as well.
    const Row rows[] = {
        {SupernovaVerdict::perfect_match,
         "||   *** VALIDATION 1 PASSED - PERFECT MATCH ***                       ||\n"
         "||                                                                       ||\n"
         "|| C implementation PERFECTLY matches Krel Python predictions!          ||\n"
         "|| Mean error < 0.01 mag proves exact algorithm port.                   ||\n"
         "||                                                                       ||\n"
         "|| This validates:                                                      ||\n"
         "|| 1. Cosmological evolution G(z), c(z), H(z) - CORRECT                ||\n"
         "|| 2. Luminosity distance integration - CORRECT                         ||\n"
         "|| 3. Krel parameters from D_n structure - VALIDATED                    ||\n"
         "||                                                                       ||\n"
         "|| NOTE: Krel's fit to 1000+ Pan-STARRS1 supernovae has been           ||\n"
         "|| independently validated. Our C code reproduces it exactly.           ||\n"},
        {SupernovaVerdict::passed,
         "||   *** VALIDATION 1 PASSED ***                                        ||\n"
         "||                                                                       ||\n"
         "|| Unified framework SUCCESSFULLY REPRODUCES Krel's supernova fit!      ||\n"
         "|| Variable c(z) and G(z) from D_n operator match observations.         ||\n"
         "|| This confirms: SR/GR are wrong at cosmological scales.               ||\n"},
        {SupernovaVerdict::partial,
         "||   ~ VALIDATION 1 PARTIAL ~                                           ||\n"
         "||                                                                       ||\n"
         "|| Unified framework shows REASONABLE fit to supernova data.            ||\n"
         "|| Needs parameter tuning for perfect match.                            ||\n"},
        {SupernovaVerdict::failed,
         "||   X VALIDATION 1 FAILED X                                            ||\n"
         "||                                                                       ||\n"
         "|| Unified framework does NOT match Krel's supernova fit.               ||\n"
         "|| Requires fundamental rethinking of parameter generation.             ||\n"},
    };
    for (const Row& row : rows) {
        // Passing the verdict directly reaches each box without computing a fit. The lambda may
        // hold the row by reference because captured() runs it before returning. As captured()
        // returns a std::string, EXPECT_EQ compares contents here, not addresses.
        EXPECT_EQ(captured([&row] { unification::print_supernova_verdict(row.verdict); }), row.box);
    }
}

TEST(UnificationVerdictBoxes, ConstantsBoxesReadAsWritten)
{
    struct Row {
        ConstantsVerdict verdict;
        const char* box;
    };
    // One row for each of the three outcomes that constants_verdict gives in the pass-rate test. A
    // new verdict would need a row here, since the loop covers only what the table lists.
    const Row rows[] = {
        {ConstantsVerdict::passed,
         "||   *** VALIDATION 2 PASSED ***                                        ||\n"
         "||                                                                       ||\n"
         "|| Unified D_n operator SUCCESSFULLY REPRODUCES Parvok7's constant      ||\n"
         "|| fits! Over 80% of constants match CODATA within 5% error.           ||\n"
         "|| This confirms: All constants emerge from single D_n formula.         ||\n"},
        {ConstantsVerdict::partial,
         "||   ~ VALIDATION 2 PARTIAL ~                                           ||\n"
         "||                                                                       ||\n"
         "|| Unified D_n shows REASONABLE agreement with CODATA constants.        ||\n"
         "|| Needs better parameter optimization and scaling factors.             ||\n"},
        {ConstantsVerdict::failed,
         "||   X VALIDATION 2 FAILED X                                            ||\n"
         "||                                                                       ||\n"
         "|| Unified D_n does NOT match Parvok7's constant fits.                  ||\n"
         "|| Requires fundamental rethinking of constant generation.              ||\n"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(captured([&row] { unification::print_constants_verdict(row.verdict); }), row.box);
    }
}

}  // namespace
