#include "scanner/tune.hpp"

#include <memory>

#include "dn_common/atomic_file.hpp"
#include "dn_common/interrupt_cleanup.hpp"
#include "scanner/anchor.hpp"
#include "scanner/candidate_report.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/triage.hpp"

namespace scanner {

namespace {

// The work file, created before the scan so that a path that cannot be
// written stops the run before anything else is replaced.
class WorktodoFile {
public:
    explicit WorktodoFile(const std::string& name)
        : temporary_(dn::process_temporary_name(name)),
          cleanup_(temporary_),
          file_(name, temporary_)
    {
    }
    dn::AtomicFile& file() { return file_; }

private:
    std::string temporary_;
    dn::RemoveOnInterrupt cleanup_;
    dn::AtomicFile file_;
};

// Phase 7: the triage lines and, when asked for, the work file.
RunOutcome triage_phase(const TuneConfig& config, const CandidateList& list, WorktodoFile* worktodo,
                        dn::CheckedWriter& out)
{
    const std::vector<RankedTriage> rows = triage_candidates(list, config.factor_bits);
    print_triage(rows, out);
    if (worktodo == nullptr)
        return {};
    int survivors = 0;
    for (const RankedTriage& row : rows) {
        if (row.triage.status == TriageStatus::no_factor) {
            worktodo->file().out().print("%s\n", worktodo_line(row.triage).c_str());
            ++survivors;
        }
    }
    if (!out.flush())
        return {RunFailure::standard_output, std::string()};
    if (!worktodo->file().commit())
        return {RunFailure::worktodo, worktodo->file().reason()};
    if (survivors == 0)
        out.print("No exponent survives: %s written empty\n", config.worktodo.c_str());
    else
        out.print("Saved %d PRP line%s to %s\n", survivors, survivors == 1 ? "" : "s",
                  config.worktodo.c_str());
    return {};
}

// A number typed where an anchor file belongs, usually an exponent.
std::string no_exponent_message(const TuneConfig& config)
{
    const std::string& text = config.anchor;
    const bool digits_only =
        !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const std::string p = digits_only ? text : "P";
    return "anchor \"" + text +
           "\" is no file, and as the frequency ω its window holds no exponent of 2 or more; " +
           "to scan the exponent " + p + ", make its digits with mersenne_digits " + p + " M" + p +
           ".txt and give that file";
}

}  // namespace

RunOutcome mersenne_tune(const TuneConfig& config, dn::CheckedWriter& out, Clock clock,
                         std::FILE* err)
{
    // 0. The work file.
    std::unique_ptr<WorktodoFile> worktodo;
    if (!config.worktodo.empty()) {
        worktodo = std::make_unique<WorktodoFile>(config.worktodo);
        if (worktodo->file().out().failed())
            return {RunFailure::worktodo, worktodo->file().out().reason()};
    }

    // 1. The plug-in, held until the end of the run.
    DnPlugin plugin = bind_plugin(config.plugin_path);
    if (plugin.problem != PluginProblem::none) {
        const std::string message = plugin_failure_message(config.plugin_path, plugin);
        if (config.plugin_named)
            return {RunFailure::plugin, message};
        if (plugin.problem != PluginProblem::not_found) {
            std::fprintf(err, "exponent_scanner: warning: %s; the built-in D_n value is used\n",
                         message.c_str());
        }
    }

    // 2. The anchor's exponent and frequency.
    const AnchorReading reading = read_anchor(config.anchor);
    if (!reading.valid)
        return {RunFailure::anchor, reading.reason};
    const AnchorEstimate& anchor = reading.estimate;
    if (anchor.from_file) {
        const std::string mismatch = mersenne_mismatch(reading);
        if (!mismatch.empty()) {
            std::fprintf(err, "exponent_scanner: warning: anchor \"%s\" %s\n",
                         config.anchor.c_str(), mismatch.c_str());
        }
    } else if (anchor.omega > 0.0 && !window_holds_exponent(anchor, config.window)) {
        return {RunFailure::no_exponent, std::string()};
    }
    if (anchor.from_file) {
        out.print("Anchor: %s (%zu digits)  p=%llu\n", config.anchor.c_str(),
                  static_cast<std::size_t>(anchor.digit_count),
                  static_cast<unsigned long long>(anchor.p));
    }

    // 3. The anchor's lattice point.  Standard output is checked here, before
    // the sweep, so that a run whose output goes nowhere stops early.
    const LatticePoint anchor_point = lattice_point(anchor.omega);
    out.print("Anchor QRV = [D_%d  θ=%.12Lfπ  ω=%.12Lf]\n", anchor_point.d_number,
              static_cast<long double>(anchor_point.theta / pi),
              static_cast<long double>(anchor.omega));
    out.flush();
    if (out.failed())
        return {RunFailure::standard_output, std::string()};

    // 4. The sweep.
    const CandidateList list =
        scan_window(anchor, anchor_point, config.window, config.steps, plugin, out, clock);

    // 5. The ranked list and the candidate file; 6. the plug-in released.
    const ReportResult report = write_candidate_report(list, anchor.p, out);
    unbind_plugin(plugin);
    switch (report.status) {
        case ReportStatus::saved:
            break;
        case ReportStatus::file_failed:
            return {RunFailure::candidate_file, report.reason};
        case ReportStatus::output_failed:
            return {RunFailure::standard_output, std::string()};
    }

    // 7. The triage.
    if (!config.triage)
        return {};
    return triage_phase(config, list, worktodo.get(), out);
}

int finish_run(const RunOutcome& outcome, const TuneConfig& config, dn::CheckedWriter& out,
               std::FILE* err)
{
    out.flush();
    switch (outcome.failure) {
        case RunFailure::none:
        case RunFailure::standard_output:
            break;
        case RunFailure::plugin:
            std::fprintf(err, "exponent_scanner: %s\n", outcome.reason.c_str());
            return 1;
        case RunFailure::anchor:
            std::fprintf(err, "exponent_scanner: anchor \"%s\" %s%s\n%s\n", config.anchor.c_str(),
                         outcome.reason.c_str(),
                         config.anchor_named ? ""
                                             : " (the default anchor, used because the command "
                                               "line was not a scan command)",
                         usage_line);
            return 1;
        case RunFailure::no_exponent:
            std::fprintf(err, "exponent_scanner: %s\n", no_exponent_message(config).c_str());
            return 1;
        case RunFailure::candidate_file:
            std::fprintf(err, "exponent_scanner: cannot write %s: %s\n", candidate_file_name,
                         outcome.reason.c_str());
            return 1;
        case RunFailure::worktodo:
            std::fprintf(err, "exponent_scanner: cannot write %s: %s\n", config.worktodo.c_str(),
                         outcome.reason.c_str());
            return 1;
    }
    return finish_output(0, out, err);
}

int finish_output(int status, dn::CheckedWriter& out, std::FILE* err)
{
    return out.finish("exponent_scanner", err) == 0 ? status : 1;
}

}  // namespace scanner
