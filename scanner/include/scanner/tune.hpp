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
// Failures of the outside world are thrown as ScanError (scan_error.hpp),
// which main's catch-all turns into one line and status 1.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "scanner/command_line.hpp"
#include "scanner/scan.hpp"
#include "scanner/triage_run.hpp"

namespace scanner {

inline constexpr const char* banner = "=== QRV + TVEM v3.0 — Ordalix (v12) ===\n";

// Runs phases 1 to 7 for the configuration.  A work file that cannot be
// created stops the run before the plug-in is bound (no candidate file).  A
// plug-in named on the command line (a non-empty fifth argument) that cannot
// be loaded or lacks compute_Dn_r, and an invalid anchor, stop the run before
// the sweep (no candidate file); a failed standard output stops it before the
// candidate file is replaced (the writer holds the failure).  The default
// plug-in name is optional: when no file of that name is found the built-in
// D_n value is used silently; when one is found but cannot be used, `warn`
// gets one line and the run goes on with the built-in value.  Failures are
// thrown as ScanError; the plug-in is released on every path.
void mersenne_tune(const TuneConfig& config, dn::CheckedWriter& out, Clock clock, const Warn& warn);

// Flushes standard output and returns status, or, when standard output has
// failed, writes one line on `err` and returns 1.
int finish_output(int status, dn::CheckedWriter& out, std::FILE* err);

}  // namespace scanner
