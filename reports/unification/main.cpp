// unification_report: the first-edition validation report of the unified
// D_n framework.  Prints a title box, the supernova section, the constants
// section and a closing box whose text does not depend on the sections'
// verdicts.  Arguments are ignored; everything printed is compiled in.
//
// Exit status 0, or 1 with one line on standard error when standard output
// cannot be written.
#include "unification_sections.hpp"

#include "report_output.hpp"
#include "text_block.hpp"

int main()
{
    const char* const title_box[] = {
        "",
        "===========================================================================",
        "||                                                                       ||",
        "||              COMPLETE EMPIRICAL VALIDATION                           ||",
        "||              UNIFIED FRAMEWORK (Krel + Parvok7)                      ||",
        "||                                                                       ||",
        "||  Goal: Reproduce Krel's supernova fit AND Parvok7's constant fits   ||",
        "||  Method: Single D_n operator generates both                          ||",
        "||  Critical Assumption: SR/GR are wrong (variable c, G allowed)        ||",
        "||                                                                       ||",
        "===========================================================================",
        "",
    };
    const char* const closing_box[] = {
        "===========================================================================",
        "||                                                                       ||",
        "||                     FINAL VERDICT                                    ||",
        "||                                                                       ||",
        "||---------------------------------------------------------------------------",
        "||                                                                       ||",
        "|| IF BOTH VALIDATIONS PASSED:                                          ||",
        "||   *** COMPLETE UNIFICATION ACHIEVED ***                              ||",
        "||                                                                       ||",
        "||   The unified framework successfully:                                ||",
        "||   1. Reproduces Krel's 1000+ supernova fits                          ||",
        "||   2. Verifies Parvok7's 200+ constant fits                           ||",
        "||   3. Uses SINGLE D_n operator for both                               ||",
        "||                                                                       ||",
        "||   CONCLUSION:                                                        ||",
        "||   - Mathematical unification: COMPLETE                               ||",
        "||   - Empirical validation: COMPLETE                                   ||",
        "||   - SR/GR: WRONG at cosmological scales                              ||",
        "||   - Constants: EMERGENT from D_n                                     ||",
        "||                                                                       ||",
        "||   STATUS: THEORY + DATA = SCIENCE *****                              ||",
        "||                                                                       ||",
        "===========================================================================",
        "",
    };

    report::lines(title_box);
    unification::validate_supernova_fit();
    unification::validate_constant_fits();
    report::lines(closing_box);
    return report::finish_report("unification_report");
}
