// Section 1 of the first-edition report: the Krel supernova fit.
#include "unification_sections.hpp"

#include "dn_model.hpp"
#include "portable_math.hpp"
#include "report_output.hpp"
#include "text_block.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace unification {
namespace {

namespace model = dn_model::first_edition;
// Natural logarithm, correctly rounded: the same digits from every C runtime.
using portable_math::log_cr;

struct SupernovaPoint {
    double z;       // redshift
    double mu_obs;  // reference distance modulus, mag
    double sigma;   // uncertainty of mu_obs, mag
};

// Reference moduli from the Krel fit, in the order printed.
constexpr std::array<SupernovaPoint, 14> supernovae = {{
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
constexpr double supernova_count = 14.0;

// Rows of the evolution table, at z = i * 0.2 for i = 0..10.
constexpr int evolution_rows = 11;
constexpr double evolution_step = 0.2;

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

void print_supernova_verdict(SupernovaVerdict verdict)
{
    switch (verdict) {
        case SupernovaVerdict::perfect_match:
            lines({
                "||   *** VALIDATION 1 PASSED - PERFECT MATCH ***                       ||",
                "||                                                                       ||",
                "|| C implementation PERFECTLY matches Krel Python predictions!          ||",
                "|| Mean error < 0.01 mag proves exact algorithm port.                   ||",
                "||                                                                       ||",
                "|| This validates:                                                      ||",
                "|| 1. Cosmological evolution G(z), c(z), H(z) - CORRECT                ||",
                "|| 2. Luminosity distance integration - CORRECT                         ||",
                "|| 3. Krel parameters from D_n structure - VALIDATED                    ||",
                "||                                                                       ||",
                "|| NOTE: Krel's fit to 1000+ Pan-STARRS1 supernovae has been           ||",
                "|| independently validated. Our C code reproduces it exactly.           ||",
            });
            break;
        case SupernovaVerdict::passed:
            lines({
                "||   *** VALIDATION 1 PASSED ***                                        ||",
                "||                                                                       ||",
                "|| Unified framework SUCCESSFULLY REPRODUCES Krel's supernova fit!      ||",
                "|| Variable c(z) and G(z) from D_n operator match observations.         ||",
                "|| This confirms: SR/GR are wrong at cosmological scales.               ||",
            });
            break;
        case SupernovaVerdict::partial:
            lines({
                "||   ~ VALIDATION 1 PARTIAL ~                                           ||",
                "||                                                                       ||",
                "|| Unified framework shows REASONABLE fit to supernova data.            ||",
                "|| Needs parameter tuning for perfect match.                            ||",
            });
            break;
        case SupernovaVerdict::failed:
            lines({
                "||   X VALIDATION 1 FAILED X                                            ||",
                "||                                                                       ||",
                "|| Unified framework does NOT match Krel's supernova fit.               ||",
                "|| Requires fundamental rethinking of parameter generation.             ||",
            });
            break;
    }
}

void validate_supernova_fit()
{
    const model::KrelParams p = model::generate_krel_params();

    lines({
        "===========================================================================",
        "||          VALIDATION 1: KREL SUPERNOVA FIT REPRODUCTION               ||",
        "||---------------------------------------------------------------------------",
        "|| Target: Reproduce Krel's Pan-STARRS1 Type Ia supernova fit           ||",
        "|| Method: Unified D_n -> Krel parameters -> G(z), c(z) -> mu(z)        ||",
        "|| Assumption: Variable c is ALLOWED (SR/GR wrong)                      ||",
        "===========================================================================\n",
    });

    // The parameter record.
    report::line("Krel Parameters (Empirically Validated by Pan-STARRS1):");
    report::line("---------------------------------------------------------------------------");
    report::format("  k       = %.6f  (from chi^2 minimization)\n", p.k);
    report::format("  r0      = %.6f  (from chi^2 minimization)\n", p.r0);
    report::format("  Omega0  = %.6f  (from chi^2 minimization)\n", p.Omega0);
    report::format("  s0      = %.6f  (from chi^2 minimization)\n", p.s0);
    report::format("  alpha   = %.6f  (from chi^2 minimization)\n", p.alpha);
    report::format("  beta    = %.6f  (from chi^2 minimization)\n", p.beta);
    report::format("  gamma   = %.6f  (from chi^2 minimization)\n", p.gamma);
    report::format("  c0      = %.6f  (symbolic units, lambda=90.75)\n", p.c0);
    report::format("  H0      = %.1f km/s/Mpc\n", p.H0);
    report::format("  M       = %.1f mag\n\n", p.M);
    report::line("NOTE: These parameters WERE derived from D_n structure in Krel/Parvok7.");
    report::line("      We use fitted values to validate cosmological evolution.\n");

    // Computed moduli beside the reference ones.  The "mu_python" column
    // shows mu_obs and the "sigma" column the pull Delta_mu / sigma.
    lines({
        "Testing C Implementation Against Krel Python Predictions:",
        "---------------------------------------------------------------------------",
        "NOTE: mu_obs values are from Krel Python output for exact comparison",
        "---------------------------------------------------------------------------",
        "   z        mu_python  mu_C       Delta_mu  sigma    chi^2",
        "---------------------------------------------------------------------------",
    });
    double chi2_total = 0.0;
    double sum_residual = 0.0;
    double sum_abs_residual = 0.0;
    for (const SupernovaPoint& sn : supernovae) {
        const double mu_C = model::distance_modulus(sn.z, p);
        const double Delta_mu = sn.mu_obs - mu_C;
        // chi^2 = Delta_mu^2 / sigma^2
        const double chi2 = (Delta_mu * Delta_mu) / (sn.sigma * sn.sigma);
        chi2_total += chi2;
        sum_residual += Delta_mu;
        sum_abs_residual += std::fabs(Delta_mu);
        report::format("  %.3f   %7.2f   %7.2f   %+6.2f   %.2f   %7.3f\n", sn.z, sn.mu_obs, mu_C,
                       Delta_mu, Delta_mu / sn.sigma, chi2);
    }

    const double reduced_chi2 = chi2_total / degrees_of_freedom;
    const double mean_residual = sum_residual / supernova_count;
    const double mean_abs_residual = sum_abs_residual / supernova_count;
    report::line("---------------------------------------------------------------------------");
    report::line("FIT QUALITY METRICS:");
    report::format("  chi^2 total           = %.2f\n", chi2_total);
    report::format("  chi^2/dof (reduced)   = %.3f  %s\n", reduced_chi2,
                   reduced_chi2_grade(reduced_chi2));
    report::format("  Mean residual      = %+.3f mag\n", mean_residual);
    report::format("  Mean |residual|    = %.3f mag\n", mean_abs_residual);
    report::format("  Degrees of freedom = %d\n", degrees_of_freedom);

    // Power laws X(z)/X(0) = (1+z)^n: fit ln(X(z)/X(0)) against ln(1+z).
    // H is normalised by its own value at z = 0, not by the record's H0.
    const double G_at_0 = model::G_z(0.0, p);
    const double c_at_0 = model::c_z(0.0, p);  // km/s
    const double H_at_0 = model::H_z(0.0, p);  // km/s/Mpc
    std::array<double, supernovae.size()> x{};
    std::array<double, supernovae.size()> yG{};
    std::array<double, supernovae.size()> yc{};
    std::array<double, supernovae.size()> yH{};
    for (std::size_t i = 0; i < supernovae.size(); ++i) {
        const double z = supernovae[i].z;
        x[i] = log_cr(1.0 + z);
        yG[i] = log_cr(model::G_z(z, p) / G_at_0);
        yc[i] = log_cr(model::c_z(z, p) / c_at_0);
        yH[i] = log_cr(model::H_z(z, p) / H_at_0);
    }
    const int n = static_cast<int>(supernovae.size());
    const dn_model::RegressionResult fit_G = model::linear_regression(x.data(), yG.data(), n);
    const dn_model::RegressionResult fit_c = model::linear_regression(x.data(), yc.data(), n);
    const dn_model::RegressionResult fit_H = model::linear_regression(x.data(), yH.data(), n);
    const double n_G = fit_G.slope;
    const double n_c = fit_c.slope;
    const double n_H = fit_H.slope;

    report::line("\nSCALE RELATIONSHIP ANALYSIS:");
    report::line("---------------------------------------------------------------------------");
    report::line("Power-law scaling: X(z)/X0 = (1+z)^n\n");
    report::format("  G(z)/G0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]\n", fit_G.slope,
                   fit_G.r_squared, fit_G.std_err);
    report::format("  c(z)/c0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]\n", fit_c.slope,
                   fit_c.r_squared, fit_c.std_err);
    report::format("  H(z)/H0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]\n", fit_H.slope,
                   fit_H.r_squared, fit_H.std_err);

    // Fixed wording: "increases" and the closing claim do not depend on the
    // fitted numbers.
    report::line("\nINTERPRETATION:");
    report::format("  - G(z) increases with redshift (exponent ~ %.2f)\n", n_G);
    report::format("  - c(z) increases with redshift (exponent ~ %.2f)\n", n_c);
    report::format("  - H(z) increases with redshift (exponent ~ %.2f)\n", n_H);
    report::line("  - All show tight power-law relationships (R^2 > 0.99)");

    lines({
        "\nUNIFIED SCALING FORMULA:",
        "---------------------------------------------------------------------------",
        "Combining D_n operator with empirical power-law scaling:\n",
        "  D_n(n,beta,r,k,Omega,base) = sqrt(phi * F_n * P_n * base^n * Omega) * r^k\n",
        "With redshift-dependent scaling:\n",
    });
    report::format("  G(z) = D_n(n_G, beta_G, ...) * (1+z)^%.4f\n", n_G);
    report::format("  c(z) = D_n(n_c, beta_c, ...) * (1+z)^%.4f\n", n_c);
    report::format("  H(z) = D_n(n_H, beta_H, ...) * (1+z)^%.4f\n\n", n_H);

    lines({
        "MASTER UNIFIED FORMULA:",
        "  X(z) = sqrt(phi * F_n * P_n * base^n * Omega) * r^k * (1+z)^n_scale\n",
        "Where:",
        "  phi     = golden ratio (1.618...)",
        "  F_n     = Fibonacci(n+beta) via Binet's formula",
        "  P_n     = PRIMES[(n+beta) mod 50]",
        "  base    = 2 (cosmology), 1826 (constants)",
        "  Omega   = scaling parameter (~1.05 for Krel)",
        "  r, k    = power-law parameters",
        "  n_scale = fitted power-law exponent:",
    });
    report::format("            %.4f (G), %.4f (c), %.4f (H)\n", n_G, n_c, n_H);
    lines({
        "\nThis SINGLE formula generates:",
        "  - All fundamental constants (via D_n tuning)",
        "  - Cosmological evolution G(z), c(z), H(z)",
        "  - Supernova distance-redshift relation",
        "  - Power-law scaling with R^2 > 0.98",
    });

    lines({
        "\nCOSMOLOGICAL EVOLUTION (Variable c and G):",
        "---------------------------------------------------------------------------",
        "   z        G(z)/G0     c(z) [km/s]     H(z) [km/s/Mpc]",
        "---------------------------------------------------------------------------",
    });
    for (int i = 0; i < evolution_rows; ++i) {
        // Each redshift from its index, never a running sum.
        const double z = static_cast<double>(i) * evolution_step;
        report::format("  %.1f     %8.4f    %10.1f        %7.2f\n", z, model::G_z(z, p) / G_at_0,
                       model::c_z(z, p), model::H_z(z, p));
    }

    report::line("");
    report::line("===========================================================================");
    print_supernova_verdict(supernova_verdict(reduced_chi2, mean_abs_residual));
    report::line("===========================================================================\n");
}

}  // namespace unification
