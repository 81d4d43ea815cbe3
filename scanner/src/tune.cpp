#include "scanner/tune.hpp"

#include "scanner/anchor.hpp"
#include "scanner/candidate_report.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"

namespace scanner {

RunOutcome mersenne_tune(const TuneConfig& config, dn::CheckedWriter& out, Clock clock,
                         std::FILE* err)
{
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
            return {};
        case ReportStatus::file_failed:
            return {RunFailure::candidate_file, report.reason};
        case ReportStatus::output_failed:
            return {RunFailure::standard_output, std::string()};
    }
    return {};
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
            std::fprintf(err, "exponent_scanner: anchor \"%s\" %s\n%s\n", config.anchor.c_str(),
                         outcome.reason.c_str(), usage_line);
            return 1;
        case RunFailure::candidate_file:
            std::fprintf(err, "exponent_scanner: cannot write %s: %s\n", candidate_file_name,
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
