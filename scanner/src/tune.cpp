#include "scanner/tune.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dn_common/atomic_file.hpp"
#include "dn_common/interrupt_cleanup.hpp"
#include "scanner/anchor.hpp"
#include "scanner/candidate_report.hpp"
#include "scanner/factoring.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/triage.hpp"
#include "scanner/worktodo.hpp"

namespace scanner {

namespace {

// What the triage needs beyond the ranked list: the sweep again, for the
// ranks that --survivors adds.
struct SweepContext {
    const AnchorEstimate& anchor;
    const LatticePoint& anchor_point;
    const DnPlugin& plugin;
};

// The exponents that will be trial factored (prime, not known, no factor by
// Euler's rule), the smallest first.
std::vector<std::uint64_t> exponents_to_factor(const CandidateList& list)
{
    std::vector<std::uint64_t> exponents;
    for (std::int32_t i = 0; i < std::min(list.count, most_reported); ++i) {
        const std::int64_t p = list.slots[static_cast<std::size_t>(i)].p;
        if (p < 2)
            continue;
        const auto exponent = static_cast<std::uint64_t>(p);
        if (std::find(exponents.begin(), exponents.end(), exponent) != exponents.end())
            continue;
        if (p == largest_known_exponent() || !is_prime(exponent) || euler_factor(exponent))
            continue;
        const Triage known = triage_exponent(p, 1);  // known Mersenne primes cost nothing
        if (known.status == TriageStatus::known_prime)
            continue;
        exponents.push_back(exponent);
    }
    std::sort(exponents.begin(), exponents.end());
    return exponents;
}

// Before the trial factoring: its estimated time, and a warning when it
// exceeds a minute.
void warn_about_factoring_time(const TuneConfig& config, const CandidateList& list, std::FILE* err)
{
    const std::vector<std::uint64_t> exponents = exponents_to_factor(list);
    if (exponents.empty())
        return;
    const std::uint64_t p = exponents.front();
    const int bits = config.factor_bits != 0 ? config.factor_bits : default_factor_bits(p);
    const double each = trial_factoring_seconds(p, bits);
    if (each <= 60.0)
        return;
    int affordable = bits;
    while (affordable > 1 && trial_factoring_seconds(p, affordable) > 60.0)
        --affordable;
    std::fprintf(err,
                 "exponent_scanner: warning: trial factoring to 2^%d takes about %s for each "
                 "prime exponent near p = %llu (%zu of them among the candidates%s); each bit "
                 "doubles it, and --factor-bits %d takes about %s\n",
                 bits, duration_text(each).c_str(), static_cast<unsigned long long>(p),
                 exponents.size(), config.survivors != 0 ? ", more with --survivors" : "",
                 affordable, duration_text(trial_factoring_seconds(p, affordable)).c_str());
}

// --survivors N: the ranks beyond the twelfth, walked in order in steps that
// double the ranked list (24, 48, ... up to most_widened_ranks), each new
// exponent triaged, until N exponents survive in all.  Prints the survivors
// found and how far it went; adds them to `survivors`.
void widen(const TuneConfig& config, const SweepContext& sweep,
           const std::vector<RankedTriage>& first_rows, std::vector<Triage>& survivors,
           dn::CheckedWriter& out)
{
    const auto wanted = static_cast<std::size_t>(config.survivors);
    out.print("\n=== WIDENED: --survivors %d ===\n", config.survivors);
    if (survivors.size() >= wanted) {
        out.print("%zu of the 12 ranks' exponents survive: no widening needed\n", survivors.size());
        return;
    }
    const std::vector<Candidate> records =
        ranked_records(sweep.anchor, sweep.anchor_point, config.window, config.steps, sweep.plugin,
                       most_widened_ranks);
    std::vector<std::int64_t> seen;
    for (const RankedTriage& row : first_rows)
        seen.push_back(row.triage.p);
    int counts[5] = {};
    std::size_t rank = 0;
    std::size_t step = 2 * static_cast<std::size_t>(most_reported);
    double low_omega = sweep.anchor.omega;
    double high_omega = sweep.anchor.omega;
    std::int64_t low_p = sweep.anchor.p;
    std::int64_t high_p = sweep.anchor.p;
    for (; rank < records.size() && survivors.size() < wanted; ++rank) {
        if (rank >= step)
            step *= 2;
        const Candidate& record = records[rank];
        low_omega = std::min(low_omega, record.omega);
        high_omega = std::max(high_omega, record.omega);
        low_p = std::min(low_p, record.p);
        high_p = std::max(high_p, record.p);
        if (std::find(seen.begin(), seen.end(), record.p) != seen.end())
            continue;
        seen.push_back(record.p);
        const RankedTriage row{static_cast<int>(rank + 1),
                               triage_exponent(record.p, config.factor_bits)};
        ++counts[static_cast<int>(row.triage.status)];
        if (row.triage.status == TriageStatus::no_factor) {
            print_triage_row(row, out, 5);
            survivors.push_back(row.triage);
        }
    }
    const std::size_t triaged = seen.size() - first_rows.size();
    out.print(
        "\nWent as far as rank %zu, in the step to %zu ranks (the list widens to %d, %d, %d, "
        "... ranks, doubling, up to %zu; the window has %zu ranked points): ω %.8f to %.8f, "
        "p %lld to %lld\n",
        rank, std::min(step, most_widened_ranks), 2 * most_reported, 4 * most_reported,
        8 * most_reported, most_widened_ranks, records.size(), low_omega, high_omega,
        static_cast<long long>(low_p), static_cast<long long>(high_p));
    out.print(
        "%zu more distinct exponents: %d known Mersenne prime%s, %d p composite, %d factor "
        "found, %d surviving\n",
        triaged, counts[static_cast<int>(TriageStatus::known_prime)],
        counts[static_cast<int>(TriageStatus::known_prime)] == 1 ? "" : "s",
        counts[static_cast<int>(TriageStatus::composite_exponent)],
        counts[static_cast<int>(TriageStatus::factor_found)],
        counts[static_cast<int>(TriageStatus::no_factor)]);
    if (survivors.size() >= wanted) {
        out.print("Surviving in all: %zu of the %zu asked for\n", survivors.size(), wanted);
    } else {
        out.print("Surviving in all: %zu of the %zu asked for; the %s was reached\n",
                  survivors.size(), wanted,
                  records.size() < most_widened_ranks ? "end of the window's ranked points"
                                                      : "limit of 49152 ranks");
    }
}

// Phase 7: the triage lines, the widening and, when asked for, the work file.
RunOutcome triage_phase(const TuneConfig& config, const CandidateList& list,
                        const SweepContext& sweep, WorkFileUpdate* worktodo, dn::CheckedWriter& out,
                        std::FILE* err)
{
    out.flush();
    warn_about_factoring_time(config, list, err);
    const std::vector<RankedTriage> rows = triage_candidates(list, config.factor_bits);
    print_triage(rows, std::min(list.count, most_reported), out);
    std::vector<Triage> survivors;
    for (const RankedTriage& row : rows) {
        if (row.triage.status == TriageStatus::no_factor)
            survivors.push_back(row.triage);
    }
    if (config.survivors != 0)
        widen(config, sweep, rows, survivors, out);
    if (worktodo == nullptr)
        return {};
    std::vector<std::string> lines;
    std::vector<std::string> listed;
    for (const Triage& survivor : survivors) {
        if (worktodo->existing().exponents.count(survivor.p) != 0)
            listed.push_back(std::to_string(survivor.p));
        else
            lines.push_back(worktodo_line(survivor));
    }
    if (!out.flush())
        return {RunFailure::standard_output, std::string()};
    std::string already;
    for (std::size_t i = 0; i < listed.size(); ++i)
        already += (i == 0 ? "" : ", ") + listed[i];
    if (lines.empty()) {
        if (survivors.empty())
            out.print("No exponent survives: %s left as it was\n", config.worktodo.c_str());
        else
            out.print("No new exponent: %s already lists %s; left as it was\n",
                      config.worktodo.c_str(), already.c_str());
        return {};
    }
    if (!worktodo->add(lines))
        return {RunFailure::worktodo_refused, worktodo->refusal()};
    out.print("Added %zu PRP line%s to %s", worktodo->added(), worktodo->added() == 1 ? "" : "s",
              config.worktodo.c_str());
    if (worktodo->existing().exists)
        out.print(" after its %zu earlier entr%s", worktodo->existing().entries,
                  worktodo->existing().entries == 1 ? "y" : "ies");
    if (!listed.empty())
        out.print("; already listed there: %s", already.c_str());
    out.print("\n");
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
    std::unique_ptr<WorkFileUpdate> worktodo;
    if (!config.worktodo.empty()) {
        worktodo = std::make_unique<WorkFileUpdate>(config.worktodo, candidate_file_name,
                                                    std::vector<std::string>{config.anchor});
        if (!worktodo->refusal().empty())
            return {RunFailure::worktodo_refused, worktodo->refusal()};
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
    if (anchor.from_file && anchor.p < 2)
        return {RunFailure::no_exponent, digits_without_exponent(config.anchor, reading)};
    if (anchor.from_file) {
        const std::string mismatch = mersenne_mismatch(reading);
        if (!mismatch.empty()) {
            std::fprintf(err, "exponent_scanner: warning: anchor \"%s\" %s\n",
                         config.anchor.c_str(), mismatch.c_str());
        }
    } else if (!numeric_anchor_holds_exponent(anchor)) {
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

    if (list.beyond_64_bits > 0)
        std::fprintf(err,
                     "exponent_scanner: warning: %lld points of the window lie beyond ω ≈ 91.5, "
                     "whose exponents do not fit in 64 bits; they are left out\n",
                     static_cast<long long>(list.beyond_64_bits));

    // 5. The ranked list and the candidate file.
    const ReportResult report = write_candidate_report(list, anchor.p, out);
    RunOutcome outcome;
    switch (report.status) {
        case ReportStatus::saved:
            // 6. The triage, whose widening sweeps again with the plug-in.
            if (config.triage) {
                const SweepContext sweep{anchor, anchor_point, plugin};
                outcome = triage_phase(config, list, sweep, worktodo.get(), out, err);
            }
            break;
        case ReportStatus::file_failed:
            outcome = {RunFailure::candidate_file, report.reason};
            break;
        case ReportStatus::output_failed:
            outcome = {RunFailure::standard_output, std::string()};
            break;
    }
    // 7. The plug-in released.
    unbind_plugin(plugin);
    return outcome;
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
            std::fprintf(
                err, "exponent_scanner: %s\n",
                (outcome.reason.empty() ? no_exponent_message(config) : outcome.reason).c_str());
            return 1;
        case RunFailure::candidate_file:
            std::fprintf(err, "exponent_scanner: cannot write %s: %s\n", candidate_file_name,
                         outcome.reason.c_str());
            return 1;
        case RunFailure::worktodo:
            std::fprintf(err, "exponent_scanner: cannot write %s: %s\n", config.worktodo.c_str(),
                         outcome.reason.c_str());
            return 1;
        case RunFailure::worktodo_refused:
            std::fprintf(err, "exponent_scanner: %s\n", outcome.reason.c_str());
            return 1;
    }
    return finish_output(0, out, err);
}

int finish_output(int status, dn::CheckedWriter& out, std::FILE* err)
{
    return out.finish("exponent_scanner", err) == 0 ? status : 1;
}

}  // namespace scanner
