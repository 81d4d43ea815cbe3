// exponent_scanner: estimates the exponent of a known Mersenne prime from its
// decimal digits, sweeps a golden-ratio frequency window around it and writes
// the best exponent candidates to mersenne_candidates.txt.
//
//   exponent_scanner --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]
#include <cstdio>
#include <ctime>

#include "scanner/command_line.hpp"
#include "scanner/console.hpp"
#include "scanner/platform.hpp"
#include "scanner/tune.hpp"

namespace {

std::time_t calendar_now() { return std::time(nullptr); }

}  // namespace

int main(int argc, char** argv)
{
    scanner::platform::use_utf8_console_output();
    scanner::Console out(stdout);
    out.print("%s\n", scanner::banner);  // the banner's own newline, then a blank line
    const scanner::TuneConfig config = scanner::parse_command_line(argc, argv);
    const scanner::RunOutcome outcome = scanner::mersenne_tune(config, out, &calendar_now);
    return scanner::finish_run(outcome, config, out, stderr);
}
