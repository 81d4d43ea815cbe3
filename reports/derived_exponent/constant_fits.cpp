// VALIDATION 2: fifteen stored D_n predictions of physical constants beside
// their CODATA 2018 values, graded by relative error.  The stored table, the
// grade and verdict rules and the record computed.

#include "derived_exponent_sections.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace derived_exponent {

namespace {

// One row of the check; name at most 15 characters.
struct ConstantCheck {
    const char* name;
    double codata_value;
    double dn_prediction;
};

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

ConstantGrade constant_grade(double error_percent)
{
    return static_cast<ConstantGrade>(report::grade_index(constant_grades, error_percent));
}

const char* constant_grade_text(ConstantGrade grade)
{
    return constant_grades[static_cast<std::size_t>(grade)].text;
}

ConstantsVerdict constants_verdict(int passes)
{
    if (passes == checked_constants) {
        return ConstantsVerdict::passed;
    }
    if (passes > 13) {
        return ConstantsVerdict::mostly_passed;
    }
    return ConstantsVerdict::failed;
}

namespace {

// Relative error in percent, divided by the CODATA value with its sign.
double error_percent(const ConstantCheck& check)
{
    return std::fabs(check.dn_prediction - check.codata_value) / check.codata_value * 100.0;
}

// Raises the counters of a grade: perfect and excellent count on their own,
// every grade but poor counts as a pass.
void count_grade(ConstantFits& fits, ConstantGrade grade)
{
    switch (grade) {
        case ConstantGrade::perfect:
            ++fits.perfect;
            ++fits.passes;
            break;
        case ConstantGrade::excellent:
            ++fits.excellent;
            ++fits.passes;
            break;
        case ConstantGrade::good:
            ++fits.passes;
            break;
        case ConstantGrade::poor:
            break;
    }
}

}  // namespace

ConstantFits compute_constant_fits()
{
    ConstantFits fits{};
    for (std::size_t i = 0; i < codata_checks.size(); ++i) {
        const ConstantCheck& check = codata_checks[i];
        const double error = error_percent(check);
        const ConstantGrade grade = constant_grade(error);
        fits.rows[i] = {check.name, check.codata_value, check.dn_prediction, error, grade};
        count_grade(fits, grade);
    }
    // Good rows are not counted on their own.
    fits.good = fits.passes - fits.perfect - fits.excellent;
    fits.pass_rate = fits.passes * 100.0 / checked_constants;
    fits.verdict = constants_verdict(fits.passes);
    return fits;
}

}  // namespace derived_exponent
