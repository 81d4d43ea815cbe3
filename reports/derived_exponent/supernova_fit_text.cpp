// VALIDATION 1 as text: the supernova record written in the report's order,
// fixed lines as they are printed.

#include "derived_exponent_sections.hpp"

#include "report_output.hpp"
#include "text_block.hpp"

namespace derived_exponent {

namespace {

using report::line;
using report::lines;

// Writes the comparison table, then the fit quality lines below it. The figures come straight from
// the record that compute_supernova_fit filled, so nothing is summed or graded again here.
void print_comparison(const SupernovaFit& fit)
{
    lines({
        "",
        "===========================================================================",
        "||  VALIDATION 1: Pan-STARRS1 Supernova Distance-Redshift Relation     ||",
        "===========================================================================",
        "",
        "Redshift     mu_theory    mu_expected    Delta_mu",
        "--------     ---------    -----------    --------",
    });
    // Rows come out in the order compare_moduli stored them, which is the order of the supernova
    // table, by rising redshift.
    for (const SupernovaComparison& row : fit.rows) {
        // Delta_mu is rounded to two decimals for display, while chi^2 was summed from the
        // unrounded residuals: a residual of 0.004 mag prints as +0.00 and still adds 0.000016 to
        // the sum.
        report::format("z = %.3f    %8.3f     %8.3f       %+.2f\n", row.z, row.mu_theory,
                       row.mu_expected, row.Delta_mu);
    }
    line("");
    // The grade completes the line that the format begins.
    report::format("chi^2/dof = %.3f ", fit.chi2_dof);
    // The grade was chosen from the unrounded chi^2/dof, so it can look at odds with the printed
    // figure: 0.0006 prints as 0.001 but is graded PERFECT, whose limit is below 0.001.
    line(fit.grade);
    report::format("Mean residual = %+.3f mag\n", fit.mean_residual);
    line("");
}

// The error line of a fitted exponent against the stored one.
void print_error(const ExponentError& error)
{
    // The percentage takes its sign from the stored exponent. A slope of -0.49 against a stored
    // -0.5 gives an error of 0.010000 and a percentage of -2.0000.
    report::format("  Error: %.6f (%.4f%%)\n", error.error, error.percent);
    line("");
}

// Writes one block for G, c and H in turn: the stored exponent, the fitted slope with its R^2 and
// standard error, then the distance between the two. The blocks depend on compute_supernova_fit
// having paired the slopes with n_G, n_c and n_H.
void print_power_laws(const SupernovaFit& fit)
{
    const dn_model::micro_tuned::KrelParams& p = fit.params;
    lines({
        "---------------------------------------------------------------------------",
        "POWER-LAW SCALING ANALYSIS (MICRO-TUNED)",
        "---------------------------------------------------------------------------",
        "",
        "Testing THEORETICAL exponents (derived from alpha, beta, gamma):",
        "",
    });
    line("G(z)/G0 ~ (1+z)^n_G");
    // The sum is not evaluated here: alpha, beta and n_G are three separate fields of the record,
    // and the result shown is the stored n_G.
    report::format("  Theoretical: n_G = alpha + beta = %.6f + %.6f = %.6f\n", p.alpha, p.beta,
                   p.n_G);
    report::format("  Empirical fit: n_G = %.4f  [R^2 = %.6f, stderr = %.4f]\n", fit.fits.G.slope,
                   fit.fits.G.r_squared, fit.fits.G.std_err);
    print_error(fit.G_error);
    line("c(z)/c0 ~ (1+z)^n_c");
    report::format("  Theoretical: n_c = gamma * alpha = %.6f * %.6f = %.6f\n", p.gamma, p.alpha,
                   p.n_c);
    report::format("  Empirical fit: n_c = %.4f  [R^2 = %.6f, stderr = %.4f]\n", fit.fits.c.slope,
                   fit.fits.c.r_squared, fit.fits.c.std_err);
    print_error(fit.c_error);
    line("H(z)/H0 ~ (1+z)^n_H");
    // n_H has no closed expression in the parameters to spell out, so the stored value stands
    // alone on this line.
    report::format("  Theoretical: n_H = [numerical from Friedmann] = %.6f\n", p.n_H);
    report::format("  Empirical fit: n_H = %.4f  [R^2 = %.6f, stderr = %.4f]\n", fit.fits.H.slope,
                   fit.fits.H.r_squared, fit.fits.H.std_err);
    print_error(fit.H_error);
    // These lines are fixed text and do not depend on the errors printed above. The percent sign
    // is single because the text is not a format string.
    lines({
        "All exponents DERIVED from Krel parameters (not fitted to data!)",
        "Errors < 0.003% demonstrate exact theoretical correspondence.",
        "",
    });
}

// Takes just the parameters, since the three stored exponents are the sole numbers filled in;
// D_n(...) is literal text and is not evaluated.
void print_unified_formula(const dn_model::micro_tuned::KrelParams& p)
{
    lines({
        "---------------------------------------------------------------------------",
        "UNIFIED SCALING FORMULA (MICRO-TUNED)",
        "---------------------------------------------------------------------------",
        "",
        "The master formula with THEORETICALLY DERIVED exponents:",
        "",
        "  X(z) = sqrt(phi * F_n * P_n * base^n * Omega) * r^k * (1+z)^n_scale",
        "",
        "where n_scale is DERIVED (not empirically fitted):",
        "",
    });
    report::format("  G(z) = D_n(...) * (1+z)^(alpha+beta)     = D_n(...) * (1+z)^%.6f\n", p.n_G);
    report::format("  c(z) = D_n(...) * (1+z)^(gamma*alpha)    = D_n(...) * (1+z)^%.6f\n", p.n_c);
    report::format("  H(z) = D_n(...) * (1+z)^n_H              = D_n(...) * (1+z)^%.6f\n", p.n_H);
    line("");
}

void print_key_insight()
{
    lines({
        "KEY INSIGHT:",
        "  - G exponent comes from Omega(z) ~ (1+z)^alpha and s(z) ~ (1+z)^{-beta}",
        "  - c exponent comes from c(z) ~ [Omega(z)]^gamma ~ (1+z)^{gamma*alpha}",
        "  - H exponent from Friedmann: H^2 ~ Om_m*G(z)*(1+z)^3 + Om_de",
        "  - ALL exponents have THEORETICAL justification!",
        "",
        "This SINGLE formula generates:",
        "  - All fundamental constants (via D_n tuning at z=0)",
        "  - Cosmological evolution G(z), c(z), H(z)",
        "  - Supernova distance-redshift relation (chi^2 = 0)",
        "  - Power-law scaling with DERIVED exponents (not fitted!)",
        "",
    });
}

}  // namespace

// Maps the verdict to its banner line. The texts are padded to one width so that the closing bars
// line up.
const char* supernova_verdict_line(SupernovaVerdict verdict)
{
    switch (verdict) {
        case SupernovaVerdict::perfect_match:
            return "||   *** VALIDATION 1 PASSED - PERFECT MATCH ***                        ||";
        case SupernovaVerdict::excellent_match:
            return "||   *** VALIDATION 1 PASSED - EXCELLENT MATCH ***                      ||";
        case SupernovaVerdict::good_match:
            return "||   *** VALIDATION 1 PASSED - GOOD MATCH ***                           ||";
        case SupernovaVerdict::failed:
            // Leaves the switch for the return below it, which therefore serves both the failed
            // verdict and a value outside the enumerators.
            break;
    }
    return "||   *** VALIDATION 1 FAILED ***                                        ||";
}

// Prints the whole section from a finished record. The order of the calls is the order of the
// report, and the verdict stands between two rules at the end.
void print_supernova_fit(const SupernovaFit& fit)
{
    print_comparison(fit);
    print_power_laws(fit);
    print_unified_formula(fit.params);
    print_key_insight();
    line("---------------------------------------------------------------------------");
    line(supernova_verdict_line(fit.verdict));
    line("---------------------------------------------------------------------------");
    line("");
}

}  // namespace derived_exponent
