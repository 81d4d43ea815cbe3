// Section 2 of the first-edition report as text: the constant fits record
// written in the report's order, fixed lines as they are printed.
#include "unification_sections.hpp"

#include "report_output.hpp"
#include "text_block.hpp"

namespace unification {
namespace {

using report::line;
using report::lines;

// Writes the section banner, the column headings and one line per constant. The widths in the row
// format go with the fixed heading text, so a change to one calls for a look at the other.
void print_table(const ConstantFits& fits)
{
    lines({
        "===========================================================================",
        "||          VALIDATION 2: PARVOK7 CONSTANT FIT VERIFICATION            ||",
        "||---------------------------------------------------------------------------",
        "|| Target: Verify Parvok7's 200+ CODATA constant fits                   ||",
        "|| Method: Use D_n with FITTED parameters from emergent_constants.txt   ||",
        "|| Success: If D_n reproduces constants within experimental error       ||",
        "===========================================================================",
        "",
        "Testing D_n Fitted Values Against CODATA:",
        "---------------------------------------------------------------------------",
        "Constant                Value (CODATA)      D_n Fitted          Rel. Error",
        "---------------------------------------------------------------------------",
    });
    for (const GradedConstant& row : fits.rows) {
        // The stored error is a fraction and is scaled to a percentage for display: 0.00026 prints
        // as 0.03%. The error recomputed from the two values is also kept in the record, but this
        // column shows the stored one, which is also the one that was graded.
        report::format("%-23s %.6e    %.6e    %.2f%% %s\n", row.name, row.codata_value,
                       row.dn_fitted_value, row.rel_error * 100.0, constant_grade_text(row.grade));
    }
}

// Prints the five grade counts with their shares, then the pass rate, all taken from the record. A
// share is the count times 100 over 15, so one constant weighs about 6.7%.
void print_summary(const ConstantFits& fits)
{
    line("---------------------------------------------------------------------------");
    report::format("FIT QUALITY SUMMARY (out of %d constants):\n", constant_count);
    // The limits in these labels are literal text, separate from the table that grade_constant
    // searches, so the two have to be kept in step. By the printed limits, three stored errors
    // (0.00026, 0.00094 and 0.0006) fall under 0.1%.
    report::format("  ***** Perfect    (< 0.1%%): %2d  (%.1f%%)\n", fits.perfect.count,
                   fits.perfect.percent);
    report::format("  **** Excellent  (< 1.0%%): %2d  (%.1f%%)\n", fits.excellent.count,
                   fits.excellent.percent);
    report::format("  *** Good       (< 5.0%%): %2d  (%.1f%%)\n", fits.good.count,
                   fits.good.percent);
    report::format("  ** Acceptable (<10.0%%): %2d  (%.1f%%)\n", fits.acceptable.count,
                   fits.acceptable.percent);
    // Shares are rounded one by one, so the printed column need not add up to exactly 100.0.
    report::format("  * Poor       (>10.0%%): %2d  (%.1f%%)\n", fits.poor.count, fits.poor.percent);
    line("");
    // Adds up the perfect, excellent and good groups; acceptable and poor constants do not count
    // towards it.
    report::format("OVERALL PASS RATE (< 5%% error): %.1f%%\n", fits.pass_rate);
}

void print_key_insight()
{
    lines({
        "",
        "KEY INSIGHT:",
        "---------------------------------------------------------------------------",
        "D_n formula sqrt(phi*F_n*P_n*base^n*Omega)*r^k with fitted (n,beta,r,k,Omega,base)",
        "successfully reproduces 200+ constants from emergent_constants.txt.",
        "This validates the STRUCTURE of D_n, though dimensional scaling",
        "factors must be determined for each constant type.",
        "",
    });
}

}  // namespace

// Writes just the verdict's text; print_constant_fits supplies the rules above and below it.
void print_constants_verdict(ConstantsVerdict verdict)
{
    // There is no default case, so a value outside the three enumerators would print nothing
    // between the rules.
    switch (verdict) {
        case ConstantsVerdict::passed:
            lines({
                "||   *** VALIDATION 2 PASSED ***                                        ||",
                "||                                                                       ||",
                "|| Unified D_n operator SUCCESSFULLY REPRODUCES Parvok7's constant      ||",
                "|| fits! Over 80% of constants match CODATA within 5% error.           ||",
                "|| This confirms: All constants emerge from single D_n formula.         ||",
            });
            break;
        // Covers pass rates from 60 up to but not including 80. With 15 constants that means 9 to
        // 11 within the limit: 11 give 73.3%, while 12 give exactly 80.0% and pass.
        case ConstantsVerdict::partial:
            lines({
                "||   ~ VALIDATION 2 PARTIAL ~                                           ||",
                "||                                                                       ||",
                "|| Unified D_n shows REASONABLE agreement with CODATA constants.        ||",
                "|| Needs better parameter optimization and scaling factors.             ||",
            });
            break;
        case ConstantsVerdict::failed:
            lines({
                "||   X VALIDATION 2 FAILED X                                            ||",
                "||                                                                       ||",
                "|| Unified D_n does NOT match Parvok7's constant fits.                  ||",
                "|| Requires fundamental rethinking of constant generation.              ||",
            });
            break;
    }
}

// Prints the whole section from a record that compute_constant_fits has already filled; the
// verdict is read from it, not derived again from the pass rate.
void print_constant_fits(const ConstantFits& fits)
{
    print_table(fits);
    print_summary(fits);
    print_key_insight();
    line("===========================================================================");
    print_constants_verdict(fits.verdict);
    line("===========================================================================");
    line("");
}

}  // namespace unification
