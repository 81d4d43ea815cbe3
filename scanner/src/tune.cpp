#include "scanner/tune.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dn_common/atomic_file.hpp"
#include "dn_common/command_line.hpp"
#include "dn_common/interrupt_cleanup.hpp"
#include "scanner/anchor.hpp"
#include "scanner/candidate_report.hpp"
#include "scanner/factoring.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan_error.hpp"
#include "scanner/triage.hpp"
#include "scanner/triage_json.hpp"
#include "scanner/triage_run.hpp"
#include "scanner/worktodo.hpp"

namespace scanner {

namespace {

// "2 PRP lines", "1 Factor line and 2 PRP lines".
std::string added_lines_text(const std::vector<std::string>& lines)
{
    const auto factor = static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.compare(0, 7, "Factor=") == 0; }));
    const std::size_t prp = lines.size() - factor;
    const auto count = [](std::size_t n, const char* kind) {
        return std::to_string(n) + " " + kind + " line" + (n == 1 ? "" : "s");
    };
    if (factor == 0)
        return count(prp, "PRP");
    if (prp == 0)
        return count(factor, "Factor");
    return count(factor, "Factor") + " and " + count(prp, "PRP");
}

// Phase 6, the end: the survivors handed out go into the work file, unless
// it lists their exponents already.
void add_to_work_file(const TuneConfig& config, const TriageOutcome& triage,
                      WorkFileUpdate& worktodo, dn::CheckedWriter& out)
{
    const AssignmentForm form = handout_of(config).form;
    std::vector<std::string> lines;
    std::vector<std::string> listed;
    for (const Triage& survivor : triage.handed_out) {
        if (worktodo.existing().exponents.count(survivor.p) != 0)
            listed.push_back(std::to_string(survivor.p));
        else
            lines.push_back(worktodo_line(survivor, form));
    }
    if (!out.flush())
        return;
    std::string already;
    for (std::size_t i = 0; i < listed.size(); ++i)
        already += (i == 0 ? "" : ", ") + listed[i];
    if (lines.empty()) {
        if (!triage.handed_out.empty()) {
            out.print("No new exponent: %s already lists %s; left as it was\n",
                      config.worktodo.c_str(), already.c_str());
        } else if (triage.held_back != 0) {
            out.print(
                "No exponent handed out: %zu survive below the largest known Mersenne prime's "
                "exponent (--below-frontier takes them); %s left as it was\n",
                triage.held_back, config.worktodo.c_str());
        } else {
            out.print("No exponent survives: %s left as it was\n", config.worktodo.c_str());
        }
        return;
    }
    if (!worktodo.add(lines))
        throw ScanError(ScanError::Kind::stated, config.worktodo, worktodo.refusal());
    // Fewer were added when another run listed some of them meanwhile.
    const std::string added = worktodo.added() == lines.size()
                                  ? added_lines_text(lines)
                                  : std::to_string(worktodo.added()) + " of " +
                                        added_lines_text(lines) + " (the others listed meanwhile)";
    out.print("Added %s to %s", added.c_str(), config.worktodo.c_str());
    if (worktodo.existing().exists)
        out.print(" after its %zu earlier entr%s", worktodo.existing().entries,
                  worktodo.existing().entries == 1 ? "y" : "ies");
    if (!listed.empty())
        out.print("; already listed there: %s", already.c_str());
    out.print("\n");
}

// A number typed where an anchor file belongs, usually an exponent.
ScanError no_exponent_error(const TuneConfig& config)
{
    const std::string& text = config.anchor;
    const bool digits_only =
        !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const std::string p = digits_only ? text : "P";
    return ScanError(ScanError::Kind::exponent, text,
                     "is no file, and as the frequency ω its window holds no exponent of 2 or "
                     "more; to scan the exponent " +
                         p + ", make its digits with mersenne_digits " + p + " M" + p +
                         ".txt and give that file");
}

// --json FILE must be neither an input (the anchor, the plug-in) nor another
// output (the candidate file, the work file).
void check_json_name(const TuneConfig& config)
{
    std::vector<dn::cli::NamedFile> outputs{{"the candidate file", candidate_file_name}};
    if (!config.worktodo.empty())
        outputs.push_back({"--worktodo", config.worktodo});
    outputs.push_back({"--json", config.json});
    const std::string clash = dn::cli::output_clash(
        {{"the anchor", config.anchor}, {"the plug-in", config.plugin_path}}, outputs);
    if (!clash.empty())
        throw ScanError(ScanError::Kind::stated, config.json, clash);
}

// The triage's JSON document, written whole or not at all.
void write_triage_json(const TuneConfig& config, const AnchorEstimate& anchor,
                       const TriageOutcome& triage)
{
    const std::string text = triage_json_text(config, anchor, triage);
    const std::string temporary = dn::process_temporary_name(config.json);
    const dn::RemoveOnInterrupt cleanup(temporary);
    dn::AtomicFile file(config.json, temporary);
    file.out().write(text.data(), text.size());
    if (!file.commit())
        throw ScanError(ScanError::Kind::write, config.json, file.reason());
}

// Phase 1: the plug-in; a named one that cannot be used stops the run, the
// default name found but unusable is a warning.
void bind_run_plugin(const TuneConfig& config, DnPlugin& plugin, const Warn& warn)
{
    plugin = bind_plugin(config.plugin_path);
    if (plugin.problem == PluginProblem::none)
        return;
    const std::string message = plugin_failure_message(config.plugin_path, plugin);
    if (config.plugin_named) {
        unbind_plugin(plugin);
        throw ScanError(ScanError::Kind::stated, config.plugin_path, message);
    }
    if (plugin.problem != PluginProblem::not_found)
        warn(message + "; the built-in D_n value is used");
}

// Phase 2: the anchor's exponent and frequency, and the "Anchor:" line.
AnchorEstimate read_run_anchor(const TuneConfig& config, dn::CheckedWriter& out, const Warn& warn)
{
    const AnchorReading reading = read_anchor(config.anchor);
    if (!reading.valid) {
        throw ScanError(ScanError::Kind::anchor, config.anchor,
                        reading.reason + (config.anchor_named
                                              ? ""
                                              : " (the default anchor, used because the command "
                                                "line was not a scan command)"));
    }
    const AnchorEstimate& anchor = reading.estimate;
    if (anchor.from_file && anchor.p < 2) {
        throw ScanError(ScanError::Kind::stated, config.anchor,
                        digits_without_exponent(config.anchor, reading));
    }
    if (!anchor.from_file) {
        if (!numeric_anchor_holds_exponent(anchor))
            throw no_exponent_error(config);
        return anchor;
    }
    const std::string mismatch = mersenne_mismatch(reading);
    if (!mismatch.empty())
        warn("anchor \"" + config.anchor + "\" " + mismatch);
    out.print("Anchor: %s (%zu digits)  p=%llu\n", config.anchor.c_str(),
              static_cast<std::size_t>(anchor.digit_count),
              static_cast<unsigned long long>(anchor.p));
    return anchor;
}

// Releases the run's plug-in on every path out of mersenne_tune.
struct PluginRelease {
    DnPlugin& plugin;
    ~PluginRelease() { unbind_plugin(plugin); }
};

}  // namespace

void mersenne_tune(const TuneConfig& config, dn::CheckedWriter& out, Clock clock, const Warn& warn)
{
    // 0. The work file, and the JSON document's name.
    if (!config.json.empty())
        check_json_name(config);
    std::unique_ptr<WorkFileUpdate> worktodo;
    if (!config.worktodo.empty()) {
        worktodo = std::make_unique<WorkFileUpdate>(config.worktodo, candidate_file_name,
                                                    std::vector<std::string>{config.anchor});
        if (!worktodo->refusal().empty())
            throw ScanError(ScanError::Kind::stated, config.worktodo, worktodo->refusal());
    }

    // 1. The plug-in, held until the end of the run.
    DnPlugin plugin;
    bind_run_plugin(config, plugin, warn);
    const PluginRelease release{plugin};

    // 2. The anchor's exponent and frequency.
    const AnchorEstimate anchor = read_run_anchor(config, out, warn);

    // 3. The anchor's lattice point.  Standard output is checked here, before
    // the sweep, so that a run whose output goes nowhere stops early.
    const LatticePoint anchor_point = lattice_point(anchor.omega);
    out.print("Anchor QRV = [D_%d  θ=%.12Lfπ  ω=%.12Lf]\n", anchor_point.d_number,
              static_cast<long double>(anchor_point.theta / pi),
              static_cast<long double>(anchor.omega));
    out.flush();
    if (out.failed())
        return;

    // 4. The sweep.
    const CandidateList list = scan_window(anchor, anchor_point, config.window, config.steps,
                                           plugin, out, clock, sweep_threads(config));
    if (list.beyond_64_bits > 0) {
        warn(std::to_string(list.beyond_64_bits) +
             " points of the window lie beyond ω ≈ 91.5, whose exponents do not fit in 64 bits; "
             "they are left out");
    }

    // 5. The ranked list and the candidate file.
    const ReportResult report = write_candidate_report(list, anchor.p, out);
    if (report.status == ReportStatus::file_failed)
        throw ScanError(ScanError::Kind::write, candidate_file_name, report.reason);
    if (report.status == ReportStatus::output_failed || !config.triage)
        return;

    // 6. The triage, whose widening sweeps again with the plug-in, and the
    // work file.
    const TriageOutcome triage =
        run_triage(config, list, SweepContext{anchor, anchor_point, plugin}, out, warn);
    if (worktodo)
        add_to_work_file(config, triage, *worktodo, out);
    if (!config.json.empty())
        write_triage_json(config, anchor, triage);
    // 7. The plug-in released (PluginRelease).
}

int finish_output(int status, dn::CheckedWriter& out, std::FILE* err)
{
    // A failure on the stream overrides a status of 0 with 1, so a run whose output was lost does
    // not count as a success.
    return out.finish("exponent_scanner", err) == 0 ? status : 1;
}

}  // namespace scanner
