// One exploration run, phase by phase:
//   1. bind the D_n plug-in (a named one that cannot be used stops the run;
//      the default name found but unusable is a warning on standard error)
//   2. read the anchor and estimate p and omega ("Anchor:" line when from a file)
//   3. the anchor's lattice point and the "Anchor QRV" line
//   4. sweep the window, ranking the points against the anchor
//   5. the ranked list and the candidate file
//   6. with --triage: the triage of the candidates (widened with
//      --survivors), and the work file
//   7. release the plug-in
// and the one place where failures of the outside world become a line on
// standard error and a non-zero exit status.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "scanner/command_line.hpp"
#include "scanner/scan.hpp"

namespace scanner {

inline constexpr std::size_t most_widened_ranks = 49152;  // --survivors: 12 * 2^12

inline constexpr const char* banner = "=== QRV + TVEM v3.0 — Ordalix (v12) ===\n";

enum class RunFailure {
    none,
    plugin,            // the plug-in named on the command line cannot be loaded or lacks its export
    anchor,            // the anchor is neither a file with digits nor a number
    no_exponent,       // a numeric anchor whose own exponent is not from 2 to 2^63 - 1
    candidate_file,    // the candidate file could not be created, written, closed or renamed
    standard_output,   // standard output could not be written
    worktodo,          // the work file could not be created, written or renamed
    worktodo_refused,  // the work file is the candidate file, or no work file (reason: the line)
};

struct RunOutcome {
    RunFailure failure = RunFailure::none;
    std::string reason;  // the detail for the error line
};

// Runs phases 1 to 7 for the configuration.  A work file that cannot be
// created stops the run before the plug-in is bound (no candidate file).  A plug-in named on the
// command line (a non-empty fifth argument) that cannot be loaded or lacks compute_Dn_r, and an
// invalid anchor, stop the run before the sweep (no candidate file); a failed standard output stops
// it before the candidate file is replaced.  The default plug-in name is optional: when no file of
// that name is found the built-in D_n value is used silently; when one is
// found but cannot be used, one warning line goes to `err` and the run goes
// on with the built-in value.
RunOutcome mersenne_tune(const TuneConfig& config, dn::CheckedWriter& out, Clock clock,
                         std::FILE* err);

// Flushes standard output and turns the outcome into the exit status: 0 on
// success with nothing on standard error; otherwise one line on `err` naming
// what failed and why (for the anchor followed by the usage line), status 1.
int finish_run(const RunOutcome& outcome, const TuneConfig& config, dn::CheckedWriter& out,
               std::FILE* err);

// Flushes standard output and returns status, or, when standard output has
// failed, writes one line on `err` and returns 1.
int finish_output(int status, dn::CheckedWriter& out, std::FILE* err);

}  // namespace scanner
