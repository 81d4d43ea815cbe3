// Section 2 of the first-edition report, the Parvok7 constant fits: the
// stored table, its grade and verdict rules and the record it computes.
//
// The fitted values and relative errors are stored figures; the section
// grades them as stored and evaluates nothing of the model.
#include "unification_sections.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace unification {
namespace {

struct ConstantFit {
    char name[128];          // zero-terminated, padded with zero bytes
    double codata_value;     // CODATA reference value
    double dn_fitted_value;  // value of the D_n fit
    double rel_error;        // relative error of the fit as stored, a fraction
};

// The Parvok7 fits, in the order printed.  rel_error is not recomputed from
// the two values: for several rows it differs from |fitted - codata| / codata
// (the Rydberg row's values lie about 8.7 % apart, its stored error is 0.207 %).
constexpr std::array<ConstantFit, constant_count> constant_fits = {{
    {"alpha particle mass", 6.644e-27, 6.642e-27, 0.00026},
    {"Planck constant", 6.626e-34, 6.642e-34, 0.00245},
    {"Speed of light", 299792458.0, 299473619.6, 0.00158},
    {"Boltzmann constant", 1.38e-23, 1.37e-23, 0.00716},
    {"Elementary charge", 1.602e-19, 1.599e-19, 0.00201},
    {"Electron mass", 9.109e-31, 9.135e-31, 0.00288},
    {"Fine-structure alpha", 0.007297, 0.007308, 0.00154},
    {"Avogadro N_A", 6.022e+23, 6.016e+23, 0.00094},
    {"Bohr magneton mu_B", 9.274e-24, 9.251e-24, 0.00252},
    {"Gravitational G", 6.674e-11, 6.642e-11, 0.00476},
    {"Rydberg constant", 10970000.0, 10020000.0, 0.00207},
    {"Hartree energy", 4.359e-18, 4.336e-18, 0.00519},
    {"Electron volt", 1.602e-19, 1.599e-19, 0.00201},
    {"Atomic mass unit", 1.492e-10, 1.493e-10, 0.0006},
    {"Proton mass", 1.673e-27, 1.681e-27, 0.00478},
}};

}  // namespace

ConstantGrade grade_constant(double rel_error)
{
    return static_cast<ConstantGrade>(report::grade_index(constant_grades, rel_error));
}

const char* constant_grade_text(ConstantGrade grade)
{
    return constant_grades[static_cast<std::size_t>(grade)].text;
}

double percent_of_constants(int count) { return static_cast<double>(count) * 100.0 / 15.0; }

ConstantsVerdict constants_verdict(double pass_rate)
{
    if (pass_rate >= 80.0) {
        return ConstantsVerdict::passed;
    }
    if (pass_rate >= 60.0) {
        return ConstantsVerdict::partial;
    }
    return ConstantsVerdict::failed;
}

namespace {

GradeCount grade_count(int count) { return {count, percent_of_constants(count)}; }

}  // namespace

ConstantFits compute_constant_fits()
{
    ConstantFits fits{};
    // Counters indexed by ConstantGrade: perfect, excellent, good,
    // acceptable, poor.
    std::array<int, 5> counts{};
    for (std::size_t i = 0; i < constant_fits.size(); ++i) {
        const ConstantFit& fit = constant_fits[i];
        const ConstantGrade grade = grade_constant(fit.rel_error);
        const double from_values =
            std::fabs(fit.dn_fitted_value - fit.codata_value) / fit.codata_value;
        fits.rows[i] = {fit.name,      fit.codata_value, fit.dn_fitted_value,
                        fit.rel_error, from_values,      grade};
        ++counts[static_cast<std::size_t>(grade)];
    }
    fits.perfect = grade_count(counts[static_cast<std::size_t>(ConstantGrade::perfect)]);
    fits.excellent = grade_count(counts[static_cast<std::size_t>(ConstantGrade::excellent)]);
    fits.good = grade_count(counts[static_cast<std::size_t>(ConstantGrade::good)]);
    fits.acceptable = grade_count(counts[static_cast<std::size_t>(ConstantGrade::acceptable)]);
    fits.poor = grade_count(counts[static_cast<std::size_t>(ConstantGrade::poor)]);
    // Share of constants within 5 %.
    fits.pass_rate =
        percent_of_constants(fits.perfect.count + fits.excellent.count + fits.good.count);
    fits.verdict = constants_verdict(fits.pass_rate);
    return fits;
}

}  // namespace unification
