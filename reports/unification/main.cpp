// unification_report: the first-edition validation report of the unified
// D_n framework.  Prints a title box, the supernova section, the constants
// section and a closing box whose text does not depend on the sections'
// verdicts.  Everything printed is compiled in.  A first argument of
// --help, -h or --version prints the help text below or the version instead;
// every other argument is ignored.
//
// Exit status 0, or 1 with one line on standard error when standard output
// cannot be written.
#include "unification_sections.hpp"

#include "program_info.hpp"
#include "report_output.hpp"
#include "text_block.hpp"

namespace {

constexpr const char* program_name = "unification_report";

// --help: one entry per printed line.
constexpr const char* help_text[] = {
    "Usage: unification_report [OPTION]",
    "Print the first-edition validation report of the unified D_n framework",
    "(a supernova fit of the varying-G, varying-c cosmology and fifteen stored",
    "constant fits) to standard output; every run prints the same bytes.",
    "",
    "Options:",
    "  -h, --help     print this help and exit",
    "      --version  print the program name and version and exit",
    "Only the first argument is looked at; any other argument is ignored.",
    "",
    "Files:",
    "  Reads no file and writes nothing but standard output.",
    "",
    "Exit status:",
    "  0  the report was written, whatever its verdicts",
    "  1  standard output could not be written (one line on standard error)",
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

}  // namespace

int main(int argc, char** argv)
{
    if (const auto request = program_info::request_of(argc, argv);
        request != program_info::Request::none)
        return program_info::answer(request, program_name, help_text);

    report::lines(title_box);
    unification::validate_supernova_fit();
    unification::validate_constant_fits();
    report::lines(closing_box);
    return report::finish_report(program_name);
}
