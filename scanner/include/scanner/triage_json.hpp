// The triage as a JSON document (--json FILE), beside the text it prints:
//
//   {"anchor": {"p", "omega"}, "frontier": the largest known exponent,
//    "factor_bits": "default" | "auto" | B,
//    "exponents": [row, ...]        the 12 ranks' distinct exponents
//    "widened": [row, ...]          with --survivors: the survivors handed out
//    "handed_out": N, "held_back": N (survivors below the frontier),
//    "expected_primes": the sum of the chances of those handed out}
//
// row: {"rank", "p", "status": "below_two" | "known_prime" |
// "composite_exponent" | "factor_found" | "no_factor", then by status
// "smallest_prime_factor", or "q", "k", "euler", "bits", or for a survivor
// "bits", "depth": {"cpu", "gpu" (null below the table), "gap_seconds"},
// "chance", "below_frontier", "handed_out", "assignment"}.
#pragma once

#include <string>

#include "scanner/anchor.hpp"
#include "scanner/command_line.hpp"
#include "scanner/triage_run.hpp"

namespace scanner {

// The document, indented by two spaces, ending in a newline.
std::string triage_json_text(const TuneConfig& config, const AnchorEstimate& anchor,
                             const TriageOutcome& triage);

}  // namespace scanner
