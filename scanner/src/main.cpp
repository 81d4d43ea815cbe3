// exponent_scanner: estimates the exponent of a known Mersenne prime from its
// decimal digits, sweeps a golden-ratio frequency window around it and writes
// the best exponent candidates to mersenne_candidates.txt.
//
//   exponent_scanner --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]] [TRIAGE]
//   exponent_scanner --self-test
//   exponent_scanner --backtest [WINDOW [STEPS]] [--factor-bits B]
//   exponent_scanner --help | -h | --version
// TRIAGE: --triage, --factor-bits B, --worktodo FILE (scanner/triage.hpp).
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
#include "scanner/self_test.hpp"
#include "scanner/self_test_answers.hpp"
#include "scanner/tune.hpp"

namespace {

// --help: one entry per printed line.
constexpr const char* help_text[] = {
    "Usage: exponent_scanner [--mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]]",
    "                        [--triage] [--factor-bits B] [--worktodo FILE]",
    "                        [--survivors N]",
    "  or:  exponent_scanner --self-test",
    "  or:  exponent_scanner --backtest [WINDOW [STEPS]] [--factor-bits B]",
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
    "  --triage       after the ranked list, one line for each distinct p among",
    "                 the candidates, in rank order, with one of:",
    "                   known Mersenne prime  (p is one of the 52 known ones)",
    "                   p composite           (then so is 2^p - 1; p's smallest",
    "                                         prime factor is given)",
    "                   factor found          (a prime q = 2kp + 1 divides",
    "                                         2^p - 1: Euler's rule or trial",
    "                                         factoring; q and k are given)",
    "                   no factor below 2^B   (worth a PRP test; this says",
    "                                         nothing about primality: most",
    "                                         such 2^p - 1 are composite)",
    "                 the triage options may stand anywhere after the program",
    "                 name; with none of them the output is the plain scan's",
    "  --factor-bits B",
    "                 trial factor to 2^B, B from 1 to 64 (implies --triage);",
    "                 default: the bit length of p plus 23 (51 for p near",
    "                 1.4e8), which tries between 2^22 and 2^23 values of k",
    "                 for any p; the time grows as 2^B / p, and a warning",
    "                 gives the estimate when it exceeds a minute",
    "  --worktodo FILE",
    "                 add each survivor as a line PRP=1,2,p,-1,B,0 to the end",
    "                 of the work file FILE (implies --triage), unless FILE",
    "                 already lists p; FILE is never truncated, left as it was",
    "                 when there is nothing to add, and refused (before the",
    "                 scan) when it is the candidate file, not a regular file,",
    "                 or holds a line that is neither blank, a comment, a",
    "                 [section] nor KEY=VALUE",
    "  --survivors N  widen the ranked list beyond its 12 ranks (to 24, 48,",
    "                 96, ... ranks, doubling, up to 49152) until N exponents",
    "                 from 1 to 100 survive in all (implies --triage); each",
    "                 triage option may be given once (twice only with the",
    "                 same value)",
    "  --self-test    check the scanner's arithmetic on this machine against",
    "                 known answers (the 52 known Mersenne primes among them,",
    "                 and known factors for the triage);",
    "                 prints one line per group and PASSED or FAILED; status 0",
    "                 or 1; reads no anchor, loads no plug-in, writes no file",
    "  --backtest [WINDOW [STEPS]]",
    "                 for each known Mersenne prime, scan around it as a run",
    "                 with its digits would, and tell whether the next known",
    "                 exponent is among the 12 candidates, and how many of them",
    "                 survive the triage; writes no file",
    "  -h, --help     print this help and exit",
    "      --version  print the program name and version and exit",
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
    "     values, --worktodo has no FILE or a FILE refused, or the candidate",
    "     file, the work file or",
    "     standard output could not be written (one line on standard error;",
    "     a bad option or a work file that cannot be created stops the run",
    "     before the candidate file is touched); --self-test failed",
};

std::time_t calendar_now() { return std::time(nullptr); }

int backtest(const scanner::SplitCommandLine& command, dn::CheckedWriter& out)
{
    scanner::BacktestConfig config =
        scanner::parse_backtest_command_line(command.argc(), command.argv());
    config.factor_bits = command.triage.factor_bits;
    scanner::print_backtest(scanner::run_backtest(config), out);
    return scanner::finish_output(0, out, stderr);
}

int tune(const scanner::SplitCommandLine& command, dn::CheckedWriter& out)
{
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
    const scanner::RunOutcome outcome = scanner::mersenne_tune(config, out, &calendar_now, stderr);
    return scanner::finish_run(outcome, config, out, stderr);
}

constexpr dn::cli::Program program = dn::cli::program(
    "exponent_scanner", help_text, scanner::triage_option_table, dn::cli::UnknownOption::keep);

}  // namespace

int main(int argc, char** argv)
{
    dn::CheckedWriter out(stdout);
    return dn::cli::run_main(program, argc, argv, out, [&] {
        const scanner::SplitCommandLine command = scanner::take_triage_options(argc, argv);
        if (!command.triage.error.empty())
            return dn::cli::fail(program, command.triage.error);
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
