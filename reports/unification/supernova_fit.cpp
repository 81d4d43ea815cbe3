// Section 1 of the first-edition report, the Krel supernova fit: its stored
// data, its grade and verdict rules and the record it computes.
#include "unification_sections.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace unification {
namespace {

namespace model = dn_model::first_edition;

struct SupernovaPoint {
    double z;       // redshift
    double mu_obs;  // reference distance modulus, mag
    double sigma;   // uncertainty of mu_obs, mag
};

// Reference moduli from the Krel fit, in the order printed.
constexpr std::array<SupernovaPoint, supernova_count> supernovae = {{
    {0.01, 33.108, 0.10},
    {0.05, 36.673, 0.08},
    {0.1, 38.26, 0.07},
    {0.2, 39.91, 0.09},
    {0.3, 40.915, 0.10},
    {0.4, 41.646, 0.12},
    {0.5, 42.223, 0.13},
    {0.6, 42.699, 0.15},
    {0.7, 43.105, 0.16},
    {0.8, 43.457, 0.18},
    {0.9, 43.769, 0.19},
    {1.0, 44.048, 0.20},
    {1.2, 44.53, 0.25},
    {1.5, 45.118, 0.30},
}};

// Degrees of freedom of the fit as the framework counts them: fixed, not
// derived from the table.
constexpr int degrees_of_freedom = 6;
// Both residual means divide by the number of supernovae.
constexpr double supernova_divisor = 14.0;

// The evolution table steps z by 0.2 from 0.
constexpr double evolution_step = 0.2;

constexpr report::EditionModel<model::KrelParams> first_edition_model{
    model::G_z, model::c_z, model::H_z, model::linear_regression};

SupernovaComparison compare(const SupernovaPoint& sn, const model::KrelParams& p)
{
    SupernovaComparison row{};
    row.z = sn.z;
    row.mu_obs = sn.mu_obs;
    row.sigma = sn.sigma;
    row.mu_C = model::distance_modulus(sn.z, p);
    row.Delta_mu = sn.mu_obs - row.mu_C;
    row.pull = row.Delta_mu / sn.sigma;
    // chi^2 = Delta_mu^2 / sigma^2
    row.chi2 = (row.Delta_mu * row.Delta_mu) / (sn.sigma * sn.sigma);
    return row;
}

// The rows, then the totals and means over them, each summed in row order.
void compare_moduli(SupernovaFit& fit)
{
    double sum_residual = 0.0;
    double sum_abs_residual = 0.0;
    fit.chi2_total = 0.0;
    for (std::size_t i = 0; i < supernova_count; ++i) {
        const SupernovaComparison row = compare(supernovae[i], fit.params);
        fit.rows[i] = row;
        fit.chi2_total += row.chi2;
        sum_residual += row.Delta_mu;
        sum_abs_residual += std::fabs(row.Delta_mu);
    }
    fit.degrees_of_freedom = degrees_of_freedom;
    fit.reduced_chi2 = fit.chi2_total / degrees_of_freedom;
    fit.reduced_chi2_grade = reduced_chi2_grade(fit.reduced_chi2);
    fit.mean_residual = sum_residual / supernova_divisor;
    fit.mean_abs_residual = sum_abs_residual / supernova_divisor;
}

std::array<EvolutionRow, evolution_count> evolution_table(const model::KrelParams& p)
{
    const double G_at_0 = model::G_z(0.0, p);
    std::array<EvolutionRow, evolution_count> rows{};
    for (std::size_t i = 0; i < evolution_count; ++i) {
        // Each redshift from its index, never a running sum.
        const double z = static_cast<double>(i) * evolution_step;
        rows[i] = {z, model::G_z(z, p) / G_at_0, model::c_z(z, p), model::H_z(z, p)};
    }
    return rows;
}

}  // namespace

const char* reduced_chi2_grade(double reduced_chi2)
{
    if (reduced_chi2 < 1.5) {
        return "***** EXCELLENT";
    }
    if (reduced_chi2 < 2.0) {
        return "**** VERY GOOD";
    }
    if (reduced_chi2 < 3.0) {
        return "*** GOOD";
    }
    return "** NEEDS WORK";
}

SupernovaVerdict supernova_verdict(double reduced_chi2, double mean_abs_residual)
{
    if (reduced_chi2 < 0.01 && mean_abs_residual < 0.01) {
        return SupernovaVerdict::perfect_match;
    }
    if (reduced_chi2 < 2.0 && mean_abs_residual < 0.5) {
        return SupernovaVerdict::passed;
    }
    if (reduced_chi2 < 3.0) {
        return SupernovaVerdict::partial;
    }
    return SupernovaVerdict::failed;
}

SupernovaFit compute_supernova_fit()
{
    SupernovaFit fit{};
    fit.params = model::generate_krel_params();
    compare_moduli(fit);
    fit.fits = report::fit_power_laws(first_edition_model, fit.params, supernovae);
    fit.evolution = evolution_table(fit.params);
    fit.verdict = supernova_verdict(fit.reduced_chi2, fit.mean_abs_residual);
    return fit;
}

}  // namespace unification
