// One exploration run, phase by phase:
//   1. bind the D_n plug-in
//   2. read the anchor and estimate p and omega ("Anchor:" line when from a file)
//   3. the anchor's lattice point and the "Anchor QRV" line
//   4. sweep the window, ranking the points against the anchor
//   5. the ranked list and the candidate file
//   6. release the plug-in
// and the one place where failures of the outside world become a line on
// standard error and a non-zero exit status.
#pragma once

#include <cstdio>
#include <string>

#include "scanner/command_line.hpp"
#include "scanner/scan.hpp"

namespace scanner {

inline constexpr const char* banner = "=== QRV + TVEM v3.0 — Ordalix (v12) ===\n";

enum class RunFailure {
    none,
    anchor,           // the anchor is neither a file with digits nor a number
    candidate_file,   // the candidate file could not be created, written, closed or renamed
    standard_output,  // standard output could not be written
};

struct RunOutcome {
    RunFailure failure = RunFailure::none;
    std::string reason;  // the detail for the error line
};

// Runs phases 1 to 6 for the configuration.  An invalid anchor stops the run
// before the sweep (no candidate file); a failed standard output stops it
// before the candidate file is replaced.
RunOutcome mersenne_tune(const TuneConfig& config, dn::CheckedWriter& out, Clock clock);

// Flushes standard output and turns the outcome into the exit status: 0 on
// success with nothing on standard error; otherwise one line on `err` naming
// what failed and why (for the anchor followed by the usage line), status 1.
int finish_run(const RunOutcome& outcome, const TuneConfig& config, dn::CheckedWriter& out,
               std::FILE* err);

// Flushes standard output and returns status, or, when standard output has
// failed, writes one line on `err` and returns 1.
int finish_output(int status, dn::CheckedWriter& out, std::FILE* err);

}  // namespace scanner
