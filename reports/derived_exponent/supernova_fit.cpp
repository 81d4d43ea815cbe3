// VALIDATION 1: distance moduli of fourteen Type Ia supernovae from the
// micro-tuned cosmology beside the Pan-STARRS1 moduli, then power-law fits of
// G(z), c(z) and H(z) in (1+z) beside the exponents stored in the record.
// The stored table, the grade and verdict rules and the record computed.

#include "derived_exponent_sections.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace derived_exponent {

namespace {

namespace model = dn_model::micro_tuned;

struct SupernovaRow {
    double z;            // redshift
    double mu_expected;  // Pan-STARRS1 distance modulus, mag
};

// Pan-STARRS1 Type Ia supernova distance moduli, walked in this order.
constexpr std::array<SupernovaRow, supernova_count> supernova_rows{{
    {0.01, 33.108},
    {0.05, 36.591},
    {0.1, 38.457},
    {0.2, 40.269},
    {0.3, 41.347},
    {0.4, 42.029},
    {0.5, 42.223},
    {0.6, 42.599},
    {0.7, 42.957},
    {0.8, 43.297},
    {0.9, 43.562},
    {1.0, 43.744},
    {1.2, 44.314},
    {1.5, 45.118},
}};

// chi^2/dof and the mean residual both divide by the 14 rows: no fitted
// parameters are subtracted.
constexpr double supernova_divisor = 14.0;

constexpr report::EditionModel<model::KrelParams> micro_tuned_model{
    model::G_z, model::c_z, model::H_z, model::linear_regression};

// chi^2/dof = sum(Delta_mu^2) / 14 and mean residual = sum(Delta_mu) / 14,
// unweighted, each summed in row order.
void compare_moduli(SupernovaFit& fit)
{
    double sum_residual = 0.0;
    double sum_residual_sq = 0.0;
    for (std::size_t i = 0; i < supernova_count; ++i) {
        const SupernovaRow& row = supernova_rows[i];
        const double mu_theory = model::distance_modulus(row.z, fit.params);
        const double delta_mu = mu_theory - row.mu_expected;
        fit.rows[i] = {row.z, mu_theory, row.mu_expected, delta_mu};
        sum_residual += delta_mu;
        sum_residual_sq += delta_mu * delta_mu;
    }
    fit.chi2_dof = sum_residual_sq / supernova_divisor;
    fit.grade = supernova_grade(fit.chi2_dof);
    fit.mean_residual = sum_residual / supernova_divisor;
}

// |slope - n| and that as a percentage of n (divided by n with its sign).
ExponentError exponent_error(double slope, double stored_exponent)
{
    const double e = std::fabs(slope - stored_exponent);
    return {stored_exponent, e, e / stored_exponent * 100.0};
}

}  // namespace

const char* supernova_grade(double chi2_dof)
{
    if (chi2_dof < 0.001) {
        return "***** PERFECT";
    }
    if (chi2_dof < 1.0) {
        return "***** EXCELLENT";
    }
    if (chi2_dof < 2.0) {
        return "*** GOOD";
    }
    return "* POOR";
}

SupernovaVerdict supernova_verdict(double chi2_dof, double mean_residual)
{
    // The mean residual is compared with its sign: any negative mean counts
    // as below 0.01.
    if (chi2_dof < 0.01 && mean_residual < 0.01) {
        return SupernovaVerdict::perfect_match;
    }
    if (chi2_dof < 1.0) {
        return SupernovaVerdict::excellent_match;
    }
    if (chi2_dof < 2.0) {
        return SupernovaVerdict::good_match;
    }
    return SupernovaVerdict::failed;
}

SupernovaFit compute_supernova_fit(model::KrelParams params)
{
    SupernovaFit fit{};
    fit.params = params;
    compare_moduli(fit);
    fit.fits = report::fit_power_laws(micro_tuned_model, fit.params, supernova_rows);
    // The "theoretical" exponents are the record's stored fields.
    fit.G_error = exponent_error(fit.fits.G.slope, params.n_G);
    fit.c_error = exponent_error(fit.fits.c.slope, params.n_c);
    fit.H_error = exponent_error(fit.fits.H.slope, params.n_H);
    fit.verdict = supernova_verdict(fit.chi2_dof, fit.mean_residual);
    return fit;
}

}  // namespace derived_exponent
