// exponent_scanner: estimates the exponent of a known Mersenne prime from its
// decimal digits, sweeps a golden-ratio frequency window around it and writes
// the best exponent candidates to mersenne_candidates.txt.
//
//   exponent_scanner --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]
//   exponent_scanner --self-test
//   exponent_scanner --backtest [WINDOW [STEPS]]
//   exponent_scanner --help | -h | --version
//
// A first argument of exactly --help, -h or --version prints the help text
// below or the version and reads and writes nothing else; --self-test and
// --backtest (see scanner/self_test.hpp and scanner/backtest.hpp) read no
// file and write only standard output; every other command line is the
// scan's own (see scanner/command_line.hpp).
#include <cstdio>
#include <ctime>

#include "dn_common/checked_writer.hpp"
#include "program_info.hpp"
#include "scanner/backtest.hpp"
#include "scanner/command_line.hpp"
#include "scanner/platform.hpp"
#include "scanner/self_test.hpp"
#include "scanner/self_test_answers.hpp"
#include "scanner/tune.hpp"

namespace {

constexpr const char* program_name = "exponent_scanner";

// --help: one entry per printed line.
constexpr const char* help_text[] = {
    "Usage: exponent_scanner [--mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]]",
    "  or:  exponent_scanner --self-test",
    "  or:  exponent_scanner --backtest [WINDOW [STEPS]]",
    "  or:  exponent_scanner -h | --help | --version",
    "Estimate the exponent p of a known Mersenne prime 2^p - 1 (the anchor) from",
    "its decimal digits, sweep a golden-ratio frequency window around it and",
    "print the best exponent candidates, ranked, and save them to",
    "mersenne_candidates.txt in the current directory.",
    "",
    "Options:",
    "  --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]",
    "                 scan with the values given; only as the exact first",
    "                 argument and with ANCHOR behind it; any other command",
    "                 line scans with all four defaults",
    "  --self-test    check the scanner's arithmetic on this machine against",
    "                 known answers (the 52 known Mersenne primes among them);",
    "                 prints one line per group and PASSED or FAILED; status 0",
    "                 or 1; reads no anchor, loads no plug-in, writes no file",
    "  --backtest [WINDOW [STEPS]]",
    "                 for each known Mersenne prime, scan around it as a run",
    "                 with its digits would, and tell whether the next known",
    "                 exponent is among the 12 candidates; writes no file",
    "  -h, --help     print this help and exit",
    "      --version  print the program name and version and exit",
    "",
    "Arguments:",
    "  ANCHOR  a file holding the decimal digits of the prime, or its frequency",
    "          omega as a number (default: M136279841.txt)",
    "  WINDOW  half-width of the swept omega window; 0 or less means 5",
    "          (default: 5)",
    "  STEPS   grid points of the sweep; fewer than 1000 means 80000",
    "          (default: 80000)",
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
    "  complete; a failed run leaves the earlier file as it was.",
    "",
    "Exit status:",
    "  0  the candidates were printed and saved; --self-test passed",
    "  1  the PLUGIN given cannot be used, the anchor is neither a readable",
    "     file with digits nor a number, or the candidate file or standard",
    "     output could not be written (one line on standard error);",
    "     --self-test failed",
};

std::time_t calendar_now() { return std::time(nullptr); }

int backtest(int argc, char** argv, dn::CheckedWriter& out)
{
    const scanner::BacktestConfig config = scanner::parse_backtest_command_line(argc, argv);
    scanner::print_backtest(scanner::run_backtest(config), out);
    return scanner::finish_output(0, out, stderr);
}

int tune(int argc, char** argv, dn::CheckedWriter& out)
{
    out.print("%s\n", scanner::banner);  // the banner's own newline, then a blank line
    const scanner::TuneConfig config = scanner::parse_command_line(argc, argv);
    const scanner::RunOutcome outcome = scanner::mersenne_tune(config, out, &calendar_now, stderr);
    return scanner::finish_run(outcome, config, out, stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto request = program_info::request_of(argc, argv);
        request != program_info::Request::none)
        return program_info::answer(request, program_name, help_text);

    scanner::platform::use_utf8_console_output();
    dn::CheckedWriter out(stdout);
    switch (scanner::program_mode(argc, argv)) {
        case scanner::ProgramMode::self_test:
            return scanner::self_test_run(scanner::stored_self_test_answers, out, stderr);
        case scanner::ProgramMode::backtest:
            return backtest(argc, argv, out);
        case scanner::ProgramMode::tune:
            break;
    }
    return tune(argc, argv, out);
}
