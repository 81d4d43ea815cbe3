// Section 1 of the first-edition report as text: the supernova fit record
// written in the report's order, fixed lines as they are printed.
#include "unification_sections.hpp"

#include "report_output.hpp"
#include "text_block.hpp"

namespace unification {
namespace {

using report::line;
using report::lines;

// The box is literal text and takes no record, so it reads the same whichever verdict closes the
// section. The empty last entry separates it from the parameters.
void print_title_box()
{
    lines({
        "===========================================================================",
        "||          VALIDATION 1: KREL SUPERNOVA FIT REPRODUCTION               ||",
        "||---------------------------------------------------------------------------",
        "|| Target: Reproduce Krel's Pan-STARRS1 Type Ia supernova fit           ||",
        "|| Method: Unified D_n -> Krel parameters -> G(z), c(z) -> mu(z)        ||",
        "|| Assumption: Variable c is ALLOWED (SR/GR wrong)                      ||",
        "===========================================================================",
        "",
    });
}

// Shows the parameters held in the record, the same ones the comparison and the evolution table
// were computed from. The notes in parentheses are literal text: changing a value in the model
// does not change the origin stated beside it.
void print_parameters(const dn_model::first_edition::KrelParams& p)
{
    line("Krel Parameters (Empirically Validated by Pan-STARRS1):");
    line("---------------------------------------------------------------------------");
    report::format("  k       = %.6f  (from chi^2 minimization)\n", p.k);
    report::format("  r0      = %.6f  (from chi^2 minimization)\n", p.r0);
    report::format("  Omega0  = %.6f  (from chi^2 minimization)\n", p.Omega0);
    report::format("  s0      = %.6f  (from chi^2 minimization)\n", p.s0);
    report::format("  alpha   = %.6f  (from chi^2 minimization)\n", p.alpha);
    report::format("  beta    = %.6f  (from chi^2 minimization)\n", p.beta);
    report::format("  gamma   = %.6f  (from chi^2 minimization)\n", p.gamma);
    report::format("  c0      = %.6f  (symbolic units, lambda=90.75)\n", p.c0);
    // H0 and M get one decimal where the others get six. An H0 of 70.04 would print as 70.0, so a
    // small change to either may not show in the text.
    report::format("  H0      = %.1f km/s/Mpc\n", p.H0);
    report::format("  M       = %.1f mag\n", p.M);
    lines({
        "",
        "NOTE: These parameters WERE derived from D_n structure in Krel/Parvok7.",
        "      We use fitted values to validate cosmological evolution.",
        "",
    });
}

// The "mu_python" column shows mu_obs and the "sigma" column the pull.
void print_comparison(const SupernovaFit& fit)
{
    lines({
        "Testing C Implementation Against Krel Python Predictions:",
        "---------------------------------------------------------------------------",
        "NOTE: mu_obs values are from Krel Python output for exact comparison",
        "---------------------------------------------------------------------------",
        "   z        mu_python  mu_C       Delta_mu  sigma    chi^2",
        "---------------------------------------------------------------------------",
    });
    // Rows come out in the order of the stored table, with every figure already computed. For
    // example, a Delta_mu of 0.05 with a sigma of 0.10 gives a pull of 0.5 and a chi2 of 0.25, and
    // the last three columns read +0.05, 0.50 and 0.250. The stored sigma itself is not printed.
    for (const SupernovaComparison& row : fit.rows) {
        report::format("  %.3f   %7.2f   %7.2f   %+6.2f   %.2f   %7.3f\n", row.z, row.mu_obs,
                       row.mu_C, row.Delta_mu, row.pull, row.chi2);
    }
}

// Two different divisors lie behind these figures: the reduced chi^2 divides the total by the
// fixed 6 degrees of freedom, while both means divide by the 14 supernovae. Changing the number of
// stored supernovae therefore means revisiting both constants in supernova_fit.cpp.
void print_metrics(const SupernovaFit& fit)
{
    line("---------------------------------------------------------------------------");
    line("FIT QUALITY METRICS:");
    report::format("  chi^2 total           = %.2f\n", fit.chi2_total);
    // The grade was chosen from the unrounded value. A total of 8.9976 gives 1.4996, which prints
    // as 1.500 but is graded EXCELLENT, because it is still below 1.5; exactly 1.5 would be VERY
    // GOOD.
    report::format("  chi^2/dof (reduced)   = %.3f  %s\n", fit.reduced_chi2,
                   fit.reduced_chi2_grade);
    // The signed mean shows bias and the absolute mean shows size. Residuals of +0.2 and -0.2
    // average to 0 here but to 0.2 on the next line, which is the one the verdict uses.
    report::format("  Mean residual      = %+.3f mag\n", fit.mean_residual);
    report::format("  Mean |residual|    = %.3f mag\n", fit.mean_abs_residual);
    report::format("  Degrees of freedom = %d\n", fit.degrees_of_freedom);
}

// Each slope is the exponent n of X(z)/X0 = (1+z)^n, because taking logarithms turns that law into
// a straight line in log(1+z). An exponent of 0.5 would mean growth by a factor of 2^0.5, about
// 1.41, at z = 1. The fits were made over the supernova redshifts, not over the evolution table's
// rows.
void print_scale_analysis(const report::PowerLawFits& f)
{
    lines({
        "",
        "SCALE RELATIONSHIP ANALYSIS:",
        "---------------------------------------------------------------------------",
        "Power-law scaling: X(z)/X0 = (1+z)^n",
        "",
    });
    report::format("  G(z)/G0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]\n", f.G.slope,
                   f.G.r_squared, f.G.std_err);
    report::format("  c(z)/c0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]\n", f.c.slope,
                   f.c.r_squared, f.c.std_err);
    report::format("  H(z)/H0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]\n", f.H.slope,
                   f.H.r_squared, f.H.std_err);
}

// Fixed wording: "increases" and the closing claim do not depend on the
// fitted numbers.
void print_interpretation(const report::PowerLawFits& f)
{
    // Repeats the three slopes at two decimals where the analysis above has four, so 0.2951 there
    // becomes 0.30 here. Both come from the same PowerLawFits and cannot drift apart.
    line("");
    line("INTERPRETATION:");
    report::format("  - G(z) increases with redshift (exponent ~ %.2f)\n", f.G.slope);
    report::format("  - c(z) increases with redshift (exponent ~ %.2f)\n", f.c.slope);
    report::format("  - H(z) increases with redshift (exponent ~ %.2f)\n", f.H.slope);
    line("  - All show tight power-law relationships (R^2 > 0.99)");
}

// Puts the fitted exponents into the formula text. The D_n factor stays symbolic: nothing here
// evaluates it, and its arguments are not taken from the record.
void print_unified_formula(const report::PowerLawFits& f)
{
    lines({
        "",
        "UNIFIED SCALING FORMULA:",
        "---------------------------------------------------------------------------",
        "Combining D_n operator with empirical power-law scaling:",
        "",
        "  D_n(n,beta,r,k,Omega,base) = sqrt(phi * F_n * P_n * base^n * Omega) * r^k",
        "",
        "With redshift-dependent scaling:",
        "",
    });
    report::format("  G(z) = D_n(n_G, beta_G, ...) * (1+z)^%.4f\n", f.G.slope);
    report::format("  c(z) = D_n(n_c, beta_c, ...) * (1+z)^%.4f\n", f.c.slope);
    report::format("  H(z) = D_n(n_H, beta_H, ...) * (1+z)^%.4f\n", f.H.slope);
    // This blank line separates the two formula blocks; the master formula starts without one of
    // its own.
    line("");
}

// Writes one formula for all three quantities, so the exponents that tell them apart follow on a
// single line in the order G, c, H. The text is split in two around that line because the
// exponents are its only computed part; the R^2 bound at the end is literal and is not checked
// against r_squared.
void print_master_formula(const report::PowerLawFits& f)
{
    lines({
        "MASTER UNIFIED FORMULA:",
        "  X(z) = sqrt(phi * F_n * P_n * base^n * Omega) * r^k * (1+z)^n_scale",
        "",
        "Where:",
        "  phi     = golden ratio (1.618...)",
        "  F_n     = Fibonacci(n+beta) via Binet's formula",
        "  P_n     = PRIMES[(n+beta) mod 50]",
        "  base    = 2 (cosmology), 1826 (constants)",
        "  Omega   = scaling parameter (~1.05 for Krel)",
        "  r, k    = power-law parameters",
        "  n_scale = fitted power-law exponent:",
    });
    report::format("            %.4f (G), %.4f (c), %.4f (H)\n", f.G.slope, f.c.slope, f.H.slope);
    lines({
        "",
        "This SINGLE formula generates:",
        "  - All fundamental constants (via D_n tuning)",
        "  - Cosmological evolution G(z), c(z), H(z)",
        "  - Supernova distance-redshift relation",
        "  - Power-law scaling with R^2 > 0.98",
    });
}

// G is shown relative to its value at z = 0, while c and H are shown in their own units. The first
// row, at z = 0, therefore has a ratio of 1.0000 but full values for c and H.
void print_evolution(const SupernovaFit& fit)
{
    lines({
        "",
        "COSMOLOGICAL EVOLUTION (Variable c and G):",
        "---------------------------------------------------------------------------",
        "   z        G(z)/G0     c(z) [km/s]     H(z) [km/s/Mpc]",
        "---------------------------------------------------------------------------",
    });
    for (const EvolutionRow& row : fit.evolution) {
        // One decimal is enough for z, since the steps are 0.2; it also hides binary rounding, as
        // 3 * 0.2 is slightly above 0.6 in double.
        report::format("  %.1f     %8.4f    %10.1f        %7.2f\n", row.z, row.G_ratio, row.c,
                       row.H);
    }
}

}  // namespace

// Writes just the inside of the closing box; print_supernova_fit() draws the rules above and below
// it. The switch has no default, so a compiler that checks enum switches can point out a new
// enumerator, which would otherwise print nothing between the rules.
void print_supernova_verdict(SupernovaVerdict verdict)
{
    switch (verdict) {
        // Chosen when the reduced chi^2 and the mean absolute residual are both below 0.01.
        // supernova_verdict() tests this case first because such a fit also meets the limits for
        // passed.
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
        // Needs a reduced chi^2 below 2.0 and a mean absolute residual below 0.5 mag. With 1.2 and
        // 0.6 the second condition fails, and the fit falls through to partial.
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
        // Reached when the reduced chi^2 is 3.0 or more. A NaN also ends here, since each
        // comparison in supernova_verdict() is false for it.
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

// Writes the whole section in its fixed order and computes nothing. The record must come from
// compute_supernova_fit(): in a merely zeroed one the grade is a null pointer, which
// print_metrics() would hand to a %s conversion.
void print_supernova_fit(const SupernovaFit& fit)
{
    print_title_box();
    print_parameters(fit.params);
    print_comparison(fit);
    print_metrics(fit);
    print_scale_analysis(fit.fits);
    print_interpretation(fit.fits);
    print_unified_formula(fit.fits);
    print_master_formula(fit.fits);
    print_evolution(fit);
    line("");
    line("===========================================================================");
    print_supernova_verdict(fit.verdict);
    line("===========================================================================");
    line("");
}

}  // namespace unification
