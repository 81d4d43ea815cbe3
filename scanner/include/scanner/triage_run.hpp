// The triage phase of a scan (after the candidate file is saved): the
// factoring step's estimated time checked, the triage of the 12 ranks, the
// widening for --survivors, and the survivors that are handed out.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "dn_common/checked_writer.hpp"
#include "scanner/anchor.hpp"
#include "scanner/command_line.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan.hpp"
#include "scanner/triage.hpp"

namespace scanner {

inline constexpr std::size_t most_widened_ranks = 49152;  // --survivors: 12 * 2^12

// A factoring step estimated above a day is refused unless --force; above a
// minute it is a warning.  Both name the depth that fits in a minute.
inline constexpr double refused_above_seconds = 86400.0;
inline constexpr double warned_above_seconds = 60.0;

// One warning line's text (after "warning: "), for main to print.
using Warn = std::function<void(const std::string&)>;

// What the widening needs beyond the ranked list: the sweep again.
struct SweepContext {
    const AnchorEstimate& anchor;
    const LatticePoint& anchor_point;
    const DnPlugin& plugin;
};

struct TriageOutcome {
    std::vector<RankedTriage> rows;     // the 12 ranks' distinct exponents
    std::vector<RankedTriage> widened;  // --survivors: the survivors handed out beyond them
    std::vector<Triage> handed_out;     // the survivors for the work file, in order
    std::size_t held_back = 0;          // survivors below the frontier, not handed out
};

Handout handout_of(const TuneConfig& config);

// Prints the triage (and the widening) and returns the survivors handed out.
// Throws ScanError (stated) when the factoring step is refused.
TriageOutcome run_triage(const TuneConfig& config, const CandidateList& list,
                         const SweepContext& sweep, dn::CheckedWriter& out, const Warn& warn);

// The estimate's warning text (empty within a minute), or the refusal thrown
// as ScanError; p is the dearest exponent to factor, `count` how many of
// them the candidates hold.
std::string factoring_time_warning(const TuneConfig& config, std::uint64_t p, std::size_t count);

}  // namespace scanner
