// What the two sections of derived_exponent_report compute, as plain
// records: every value a section prints, unrounded, worked out before
// anything is printed.  compute_supernova_fit() and compute_constant_fits()
// fill them; the printers of derived_exponent_sections.hpp write the
// report's text from them and from nothing else.
#pragma once

#include "dn_model.hpp"
#include "power_law_fits.hpp"

#include <array>
#include <cstddef>

namespace derived_exponent {

// ---------------------------------------------------------------------------
// VALIDATION 1: Pan-STARRS1 supernova distance moduli and the power-law
// exponents of G, c and H.

// Rows of the comparison table, one per stored supernova.
inline constexpr std::size_t supernova_count = 14;

// One supernova: the model's modulus beside the stored one.
struct SupernovaComparison {
    double z;            // redshift
    double mu_theory;    // distance_modulus(z) of the micro-tuned edition, mag
    double mu_expected;  // stored Pan-STARRS1 distance modulus, mag
    double Delta_mu;     // mu_theory - mu_expected, mag
};

// A fitted exponent against the one the record stores.
struct ExponentError {
    double stored;   // the record's n_G, n_c or n_H
    double error;    // |slope - stored|
    double percent;  // error / stored * 100.0 (divided by stored with its sign)
};

enum class SupernovaVerdict { perfect_match, excellent_match, good_match, failed };

struct SupernovaFit {
    dn_model::micro_tuned::KrelParams params;  // as handed in, unchanged
    std::array<SupernovaComparison, supernova_count> rows;
    double chi2_dof;       // sum of Delta_mu^2 / 14, unweighted
    const char* grade;     // printed after chi2_dof, e.g. "***** EXCELLENT"
    double mean_residual;  // sum of Delta_mu / 14, signed
    // Power laws over the 14 supernova redshifts, and their slopes against
    // the stored exponents n_G, n_c, n_H.
    report::PowerLawFits fits;
    ExponentError G_error;
    ExponentError c_error;
    ExponentError H_error;
    SupernovaVerdict verdict;  // by chi2_dof and mean_residual
};

SupernovaFit compute_supernova_fit(dn_model::micro_tuned::KrelParams params);

// ---------------------------------------------------------------------------
// VALIDATION 2: stored D_n predictions against CODATA 2018 values.

// The number of constants checked: fixed, and the divisor of the pass rate.
inline constexpr int checked_constants = 15;

// Grade of one constant by its relative error in percent (limits in
// derived_exponent_sections.hpp).  Perfect and excellent count on their own
// and as passes, good only as a pass, poor nowhere.
enum class ConstantGrade { perfect, excellent, good, poor };

enum class ConstantsVerdict { passed, mostly_passed, failed };

// One stored prediction, its error and its grade.
struct CheckedConstant {
    const char* name;      // at most 15 characters
    double codata_value;   // CODATA 2018
    double dn_prediction;  // stored D_n prediction
    double error_percent;  // |dn_prediction - codata_value| / codata_value * 100
    ConstantGrade grade;   // by error_percent
};

struct ConstantFits {
    std::array<CheckedConstant, checked_constants> rows;
    int perfect;               // rows graded perfect
    int excellent;             // rows graded excellent
    int good;                  // passes - perfect - excellent
    int passes;                // rows graded perfect, excellent or good
    double pass_rate;          // passes * 100.0 / 15, percent
    ConstantsVerdict verdict;  // by passes
};

ConstantFits compute_constant_fits();

}  // namespace derived_exponent
