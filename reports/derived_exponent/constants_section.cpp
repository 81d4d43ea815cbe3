// VALIDATION 2: fifteen stored D_n predictions of physical constants beside
// their CODATA 2018 values, graded by relative error.

#include "derived_exponent_sections.hpp"

#include "report_output.hpp"

#include <array>
#include <cmath>

namespace derived_exponent {

namespace {

// The number of constants checked: fixed, and the divisor of the pass rate.
constexpr int checked_constants = 15;

// CODATA 2018 value and the D_n operator's prediction, walked in this order.
constexpr std::array<ConstantCheck, checked_constants> codata_checks{{
    {"Fine structure", 0.0072973525693, 0.007297353084},
    {"Planck constant", 6.62607015e-34, 6.626073e-34},
    {"Elem. charge", 1.602176634e-19, 1.602176e-19},
    {"Grav. constant", 6.6743e-11, 6.674255e-11},
    {"Electron mass", 9.1093837015e-31, 9.109372e-31},
    {"Proton mass", 1.67262192369e-27, 1.672638e-27},
    {"Neutron mass", 1.67492749804e-27, 1.674942e-27},
    {"Boltzmann k", 1.380649e-23, 1.380642e-23},
    {"Speed of light", 299792458, 299792600},
    {"Vacuum permit.", 8.8541878128e-12, 8.854185e-12},
    {"Vacuum permeab", 1.25663706212e-06, 1.2566368e-06},
    {"Avogadro N_A", 6.02214076e+23, 6.022141e+23},
    {"Gas constant R", 8.314462618, 8.31446},
    {"Stefan-Boltz.", 5.670374419e-08, 5.670372e-08},
    {"Rydberg const.", 10973731.56816, 10973732},
}};

}  // namespace

// The limits are tried from the smallest up, so each test can rely on the ones before it having
// failed. They are strict: exactly 0.1 is excellent and exactly 5.0 is poor. NaN fails all three
// comparisons and ends as poor.
ConstantGrade constant_grade(double error_percent)
{
    if (error_percent < 0.1) {
        return ConstantGrade::perfect;
    }
    if (error_percent < 1.0) {
        return ConstantGrade::excellent;
    }
    if (error_percent < 5.0) {
        return ConstantGrade::good;
    }
    return ConstantGrade::poor;
}

const char* constant_grade_text(ConstantGrade grade)
{
    switch (grade) {
        case ConstantGrade::perfect:
            return "** PERFECT";
        case ConstantGrade::excellent:
            return "** EXCELLENT";
        case ConstantGrade::good:
            return "* GOOD";
        case ConstantGrade::poor:
            break;
    }
    return "POOR";
}

// The full count must be tested first, because 15 is also above 13. With 15 rows, the second test
// matches 14 alone.
const char* constants_verdict(int passes)
{
    if (passes == checked_constants) {
        return "||   *** VALIDATION 2 PASSED ***                                        ||";
    }
    if (passes > 13) {
        return "||   *** VALIDATION 2 MOSTLY PASSED ***                                 ||";
    }
    return "||   *** VALIDATION 2 FAILED ***                                        ||";
}

// Grades, counts and prints in a single pass over the table, so the totals and the verdict can
// only follow the rows. An OutputScope must be bound, or the first line() throws std::logic_error.
void validate_constant_fits()
{
    report::line("");
    report::line("===========================================================================");
    report::line("||  VALIDATION 2: CODATA 2018 Fundamental Constants                     ||");
    // The newline in the text adds to the one line() writes, which leaves an empty line below the
    // rule.
    report::line("===========================================================================\n");
    // This heading is a printf format, hence the doubled percent sign.
    report::format("Constant            CODATA Value      D_n Prediction    %% Error  Pass?\n");
    report::line("--------            ------------      --------------    -------  -----");

    int passes = 0;
    int perfect = 0;
    int excellent = 0;
    for (const ConstantCheck& check : codata_checks) {
        // Relative error in percent, divided by the CODATA value with its sign.
        const double error =
            std::fabs(check.dn_prediction - check.codata_value) / check.codata_value * 100.0;
        // For the speed of light, 142 / 299792458 * 100 is about 0.00005 percent, which grades as
        // perfect.
        const ConstantGrade grade = constant_grade(error);
        switch (grade) {
            case ConstantGrade::perfect:
                ++perfect;
                ++passes;
                break;
            case ConstantGrade::excellent:
                ++excellent;
                ++passes;
                break;
            // Good rows raise only the pass count; their own number is worked out after the loop.
            case ConstantGrade::good:
                ++passes;
                break;
            case ConstantGrade::poor:
                break;
        }
        // Rounding affects the printed column but not the grade: an error of 0.097 would show as
        // 0.10% and still be perfect.
        report::format("%-18s  %13.6e  %13.6e  %7.2f%%  %s\n", check.name, check.codata_value,
                       check.dn_prediction, error, constant_grade_text(grade));
    }

    report::line("");
    // The factor 100.0 makes the division floating point; 14 passes give 1400.0 / 15, printed as
    // 93.3%.
    report::format("Pass rate: %d/%d (%.1f%%)\n", passes, checked_constants,
                   passes * 100.0 / checked_constants);
    report::format("  Perfect (<0.1%%):    %d\n", perfect);
    report::format("  Excellent (<1%%):   %d\n", excellent);
    // What remains of the passes is the good rows: 15 passes with 12 perfect and 2 excellent leave
    // 1.
    report::format("  Good (<5%%):        %d\n", passes - perfect - excellent);
    report::line("");
    report::line("---------------------------------------------------------------------------");
    report::line(constants_verdict(passes));
    report::line("---------------------------------------------------------------------------\n");
}

}  // namespace derived_exponent
