// What the two sections of unification_report compute, as plain records:
// every value a section prints, unrounded, worked out before anything is
// printed.  compute_supernova_fit() and compute_constant_fits() fill them;
// the printers of unification_sections.hpp write the report's text from them
// and from nothing else.
#pragma once

#include "dn_model.hpp"
#include "power_law_fits.hpp"

#include <array>
#include <cstddef>

namespace unification {

// ---------------------------------------------------------------------------
// VALIDATION 1: the Krel supernova fit.

// Rows of the comparison table, one per stored supernova.
inline constexpr std::size_t supernova_count = 14;
// Rows of the evolution table, at z = i * 0.2 for i = 0..10.
inline constexpr std::size_t evolution_count = 11;

// One supernova: the stored reference beside the model's modulus.
struct SupernovaComparison {
    double z;         // redshift
    double mu_obs;    // stored reference distance modulus, mag
    double sigma;     // stored uncertainty of mu_obs, mag
    double mu_C;      // distance_modulus(z) of the first edition, mag
    double Delta_mu;  // mu_obs - mu_C, mag
    double pull;      // Delta_mu / sigma (printed in the column headed "sigma")
    double chi2;      // (Delta_mu * Delta_mu) / (sigma * sigma)
};

// One row of the evolution table.
struct EvolutionRow {
    double z;        // i * 0.2
    double G_ratio;  // G_z(z) / G_z(0)
    double c;        // c_z(z), km/s
    double H;        // H_z(z), km/s/Mpc
};

enum class SupernovaVerdict { perfect_match, passed, partial, failed };

struct SupernovaFit {
    dn_model::first_edition::KrelParams params;  // from generate_krel_params()
    std::array<SupernovaComparison, supernova_count> rows;
    double chi2_total;               // sum of the rows' chi2, in row order
    int degrees_of_freedom;          // fixed at 6, not derived from the table
    double reduced_chi2;             // chi2_total / degrees_of_freedom
    const char* reduced_chi2_grade;  // e.g. "***** EXCELLENT"
    double mean_residual;            // sum of Delta_mu / 14
    double mean_abs_residual;        // sum of |Delta_mu| / 14
    // Power laws over the 14 supernova redshifts; their slopes are the G, c
    // and H exponents of the interpretation and formula texts.
    report::PowerLawFits fits;
    std::array<EvolutionRow, evolution_count> evolution;
    SupernovaVerdict verdict;  // by reduced_chi2 and mean_abs_residual
};

SupernovaFit compute_supernova_fit();

// ---------------------------------------------------------------------------
// VALIDATION 2: the stored Parvok7 constant fits.

// Number of rows of the constants table.
inline constexpr int constant_count = 15;

enum class ConstantGrade { perfect, excellent, good, acceptable, poor };

// One stored fit and its grade.
struct GradedConstant {
    const char* name;
    double codata_value;     // CODATA reference value
    double dn_fitted_value;  // value of the D_n fit
    double rel_error;        // relative error as stored, a fraction (not recomputed)
    // |dn_fitted_value - codata_value| / codata_value: not printed nor graded,
    // but beside rel_error in the JSON, where the two disagree.
    double rel_error_from_values;
    ConstantGrade grade;  // by rel_error
};

// How many constants took one grade, and their share of the table.
struct GradeCount {
    int count;
    double percent;  // count * 100.0 / 15.0
};

enum class ConstantsVerdict { passed, partial, failed };

struct ConstantFits {
    std::array<GradedConstant, constant_count> rows;
    GradeCount perfect;
    GradeCount excellent;
    GradeCount good;
    GradeCount acceptable;
    GradeCount poor;
    double pass_rate;  // percent of constants within 5 %: perfect + excellent + good
    ConstantsVerdict verdict;
};

ConstantFits compute_constant_fits();

}  // namespace unification
