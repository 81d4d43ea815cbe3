// exponent_scanner: estimates the exponent of a known Mersenne prime from its
// decimal digits, sweeps a golden-ratio frequency window around it and writes
// the best exponent candidates to mersenne_candidates.txt.
//
//   exponent_scanner --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]] [TRIAGE]
//   exponent_scanner --self-test
//   exponent_scanner --backtest [WINDOW [STEPS]] [--factor-bits B]
//   exponent_scanner --help | -h | --version
// TRIAGE: --triage, --factor-bits B|auto, --worktodo FILE, --survivors N,
// --below-frontier, --prp-only, --force (scanner/triage.hpp).
//
// A first argument of exactly --help, -h or --version prints the help text
// below or the version and reads and writes nothing else; --self-test and
// --backtest (see scanner/self_test.hpp and scanner/backtest.hpp) read no
// file and write only standard output; every other command line is the
// scan's own (see scanner/command_line.hpp).  Status 2, with one line
// "exponent_scanner: internal error: ..." on standard error, for an error
// of the program itself (dn_common/command_line.hpp).
#include <cstdio>
#include <ctime>
#include <string>

#include "dn_common/checked_writer.hpp"
#include "dn_common/command_line.hpp"
#include "scanner/backtest.hpp"
#include "scanner/command_line.hpp"
#include "scanner/platform.hpp"
#include "scanner/scan_error.hpp"
#include "scanner/self_test.hpp"
#include "scanner/self_test_answers.hpp"
#include "scanner/tune.hpp"

namespace {

// --help: the lines before the options (one entry per printed line); the
// options are listed from scanner::scanner_option_table; then help_tail.
constexpr const char* help_text[] = {
    "Usage: exponent_scanner [--mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]]",
    "                        [--triage] [--factor-bits B|auto] [--worktodo FILE]",
    "                        [--survivors N] [--below-frontier] [--prp-only]",
    "                        [--force] [--json FILE]",
    "  or:  exponent_scanner --self-test",
    "  or:  exponent_scanner --backtest [WINDOW [STEPS]] [--factor-bits B]",
    "  or:  exponent_scanner -h | --help | --version",
    "Estimate the exponent p of a known Mersenne prime 2^p - 1 (the anchor) from",
    "its decimal digits, sweep a golden-ratio frequency window around it and",
    "print the best exponent candidates, ranked, and save them to",
    "mersenne_candidates.txt in the current directory.",
    "",
};

constexpr const char* help_tail[] = {
    "",
    "Arguments:",
    "  ANCHOR  a file holding the decimal digits of the prime, or its frequency",
    "          omega as a number (default: M136279841.txt)",
    "  WINDOW  half-width of the swept omega window; 0 or less means 5",
    "          (default: 5)",
    "  STEPS   grid points of the sweep; fewer than 1000 means 80000, more",
    "          than 2147483647 (2^31 - 1) is capped there (default: 80000)",
    "  PLUGIN  D_n plug-in library exporting compute_Dn_r; \"\" for none",
    "          (default: tvem_analog_v30.so); a bare name is looked for beside",
    "          the program, then in the current directory, then by the system",
    "          loader; a PLUGIN given that cannot be loaded or lacks",
    "          compute_Dn_r is an error; the default name, when absent, means",
    "          the built-in D_n value, and when unusable, a warning and the",
    "          built-in value",
    "",
    "Files:",
    "  Reads ANCHOR when it names a file, and PLUGIN when it is found.",
    "  Writes mersenne_candidates.txt in the current directory through a",
    "  temporary mersenne_candidates.txt.<pid>.tmp renamed over it when",
    "  complete; a failed run leaves the earlier file as it was.  The",
    "  --worktodo FILE is rewritten the same way, old content first.",
    "",
    "Warnings (one line each on standard error; the run goes on as it would",
    "without them): an argument starting with - that is no option and no",
    "number, and what runs instead; WINDOW or STEPS that are not plain numbers",
    "as written, with the value used; STEPS capped at 2147483647; an ANCHOR",
    "file whose digits are not those of 2^p - 1 for a prime p, and whether it",
    "looks truncated.",
    "",
    "Exit status:",
    "  0  the candidates were printed and saved; --self-test passed",
    "  1  the PLUGIN given cannot be used, the anchor is neither a readable",
    "     file with digits nor a number (or a number whose own exponent is not",
    "     from 2 to 2^63 - 1: NaN, 0 or less, or beyond 64 bits), B or N is",
    "     not a whole number in range, a triage option is given twice with two",
    "     values, a factoring step above a day is refused without --force,",
    "     --worktodo has no FILE or a FILE refused, or the candidate",
    "     file, the work file or",
    "     standard output could not be written (one line on standard error;",
    "     a bad option or a work file that cannot be created stops the run",
    "     before the candidate file is touched); --self-test failed",
};

// The scanner's policy for the layer: unknown options are kept and warned
// about in the scanner's words (command_line_warnings), and what is not a
// scan command runs the default scan.
constexpr dn::cli::Program program =
    dn::cli::program("exponent_scanner", help_text, scanner::scanner_option_table,
                     dn::cli::UnknownOption::keep, help_tail);

// Gives the scan its Clock. scan.cpp calls the clock with no argument, while std::time takes a
// pointer, so std::time itself would not fit. The readings are only subtracted with std::difftime
// to get the elapsed seconds behind the ETA.
std::time_t calendar_now() { return std::time(nullptr); }

// Runs the backtest mode and returns its exit status. WINDOW and STEPS come from the positional
// arguments and the factoring depth from the triage options; no other triage option is read here,
// so a new one that should affect the backtest has to be copied into the config by hand.
int backtest(const scanner::SplitCommandLine& command, dn::CheckedWriter& out)
{
    // The arguments are those held by the split command line, not main's raw argc and argv,
    // because the triage options may stand anywhere and their values must not be taken for WINDOW
    // or STEPS.
    scanner::BacktestConfig config =
        scanner::parse_backtest_command_line(command.argc(), command.argv());
    // Set after parsing, because the parser returns a whole BacktestConfig and would replace a
    // depth stored earlier.
    config.factor_bits = command.triage.factor_bits;
    // run_backtest is evaluated in full before print_backtest starts and is not given the writer,
    // so its results reach the output only when all of them are ready.
    scanner::print_backtest(scanner::run_backtest(config), out);
    // The backtest has no failing verdict of its own, hence the 0. The writer goes along so that
    // standard output that could not be written still ends in status 1, as the help text promises.
    return scanner::finish_output(0, out, stderr);
}

int tune(const scanner::SplitCommandLine& command, dn::CheckedWriter& out)
{
    const scanner::Warn warn = [](const std::string& text) { dn::cli::warn(program, text); };
    out.print("%s\n", scanner::banner);  // the banner's own newline, then a blank line
    // Standard output is checked before any file is opened or read: a run
    // whose output goes nowhere stops here, and touches no file.
    if (!out.flush())
        return scanner::finish_output(0, out, stderr);
    scanner::TuneConfig config = scanner::parse_command_line(command.argc(), command.argv());
    config.triage = command.triage.triage;
    config.factor_bits = command.triage.factor_bits;
    config.worktodo = command.triage.worktodo;
    config.survivors = command.triage.survivors;
    config.prp_only = command.triage.prp_only;
    config.below_frontier = command.triage.below_frontier;
    config.force = command.triage.force;
    config.json = command.triage.json;
    config.threads = static_cast<unsigned>(command.triage.threads);
    try {
        scanner::mersenne_tune(config, out, &calendar_now, warn);
    } catch (const scanner::ScanError& error) {
        out.flush();  // what was printed goes before the error line
        const int status = dn::cli::fail(program, error.what());
        if (error.kind() == scanner::ScanError::Kind::anchor)
            std::fprintf(stderr, "%s\n", scanner::usage_line);
        return status;
    }
    return scanner::finish_output(0, out, stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    dn::CheckedWriter out(stdout);
    return dn::cli::run_main(program, argc, argv, out, [&] {
        const scanner::SplitCommandLine command = scanner::take_triage_options(argc, argv);
        for (const std::string& warning : scanner::command_line_warnings(command))
            dn::cli::warn(program, warning);
        scanner::platform::use_utf8_console_output();
        switch (scanner::program_mode(command.argc(), command.argv())) {
            case scanner::ProgramMode::self_test:
                return scanner::self_test_run(scanner::stored_self_test_answers, out, stderr);
            case scanner::ProgramMode::backtest:
                return backtest(command, out);
            case scanner::ProgramMode::tune:
                break;
        }
        return tune(command, out);
    });
}
