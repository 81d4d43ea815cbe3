// unification_report: the first-edition validation report of the unified
// D_n framework.  Prints a title box, the supernova section, the constants
// section and a closing box whose text does not depend on the sections'
// verdicts.  Everything printed is compiled in.  A first argument of
// --help, -h or --version prints the help text below or the version instead.
//
// The options --json and --plot, and what becomes of other arguments, are
// in report_options.hpp.  Exit status 0, or 1 with one line on standard
// error for each output that cannot be written (report_run.hpp), or 2 with
// one line for an internal error (dn_common/command_line.hpp).
#include "unification_forms.hpp"
#include "unification_sections.hpp"

#include "report_run.hpp"
#include "text_block.hpp"

namespace {

// --help: usage and description, one entry per printed line; the options
// follow from report_options.hpp.
constexpr const char* help_text[] = {
    "Usage: unification_report [--json [FILE]] [--plot FILE]",
    "       unification_report --help | --version",
    "Print the first-edition validation report of the unified D_n framework",
    "(a supernova fit of the varying-G, varying-c cosmology and fifteen stored",
    "constant fits) to standard output; every run prints the same bytes.",
};

// The title box, before the sections.
constexpr const char* title_box[] = {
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

// The closing box, after the sections: the same whatever they concluded.
constexpr const char* closing_box[] = {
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

constexpr dn::cli::Program program = report::report_program("unification_report", help_text);

}  // namespace

int main(int argc, char** argv)
{
    dn::CheckedWriter out(stdout);
    return dn::cli::run_main(program, argc, argv, out, [&] {
        const unification::SupernovaFit fit = unification::compute_supernova_fit();
        const unification::ConstantFits constants = unification::compute_constant_fits();
        report::ReportForms forms;
        forms.print_text = [&] {
            report::lines(title_box);
            unification::print_supernova_fit(fit);
            unification::print_constant_fits(constants);
            report::lines(closing_box);
        };
        forms.data = [&] { return unification::report_data(fit, constants); };
        forms.figure = [&] { return unification::report_figure(fit, constants); };
        return report::run_report(program, argc, argv, forms, out);
    });
}
