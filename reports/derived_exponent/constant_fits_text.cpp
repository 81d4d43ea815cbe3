// VALIDATION 2 as text: the constants record written in the report's order,
// fixed lines as they are printed.

#include "derived_exponent_sections.hpp"

#include "report_output.hpp"
#include "text_block.hpp"

namespace derived_exponent {

using report::line;

// The failed case leaves the switch and shares the final return, so a value outside the
// enumerators also yields the failed line. The JSON document takes its verdict words from this
// same line.
const char* constants_verdict_line(ConstantsVerdict verdict)
{
    switch (verdict) {
        case ConstantsVerdict::passed:
            return "||   *** VALIDATION 2 PASSED ***                                        ||";
        case ConstantsVerdict::mostly_passed:
            return "||   *** VALIDATION 2 MOSTLY PASSED ***                                 ||";
        case ConstantsVerdict::failed:
            break;
    }
    return "||   *** VALIDATION 2 FAILED ***                                        ||";
}

void print_constant_fits(const ConstantFits& fits)
{
    // These texts are written as they stand, not as formats, so "% Error" needs only a single
    // percent sign.
    report::lines({
        "",
        "===========================================================================",
        "||  VALIDATION 2: CODATA 2018 Fundamental Constants                     ||",
        "===========================================================================",
        "",
        "Constant            CODATA Value      D_n Prediction    % Error  Pass?",
        "--------            ------------      --------------    -------  -----",
    });
    for (const CheckedConstant& row : fits.rows) {
        // The grade was set from the unrounded error, while the column shows two decimals: the
        // fine structure row, about 0.000007 percent off, prints as 0.00%.
        report::format("%-18s  %13.6e  %13.6e  %7.2f%%  %s\n", row.name, row.codata_value,
                       row.dn_prediction, row.error_percent, constant_grade_text(row.grade));
    }
    line("");
    // The rate is rounded only here: 14 passes of 15 are stored as 93.333... and print as 93.3%.
    report::format("Pass rate: %d/%d (%.1f%%)\n", fits.passes, checked_constants, fits.pass_rate);
    report::format("  Perfect (<0.1%%):    %d\n", fits.perfect);
    report::format("  Excellent (<1%%):   %d\n", fits.excellent);
    report::format("  Good (<5%%):        %d\n", fits.good);
    line("");
    line("---------------------------------------------------------------------------");
    line(constants_verdict_line(fits.verdict));
    line("---------------------------------------------------------------------------");
    line("");
}

}  // namespace derived_exponent
