#include "outputs.hpp"

#include "dn_probes/probe_outputs.hpp"
#include "dn_probes/probes.hpp"

#include <cmath>

namespace hubble_fit {

namespace {

using dn_probes::crossings_text;
using dn_probes::formatted;
using dn_probes::rows_text;

std::string part_header(const dn_probes::Likelihood& likelihood)
{
    std::string text = formatted("%-30s", "model");
    for (const auto& probe : likelihood.probes())
        text += formatted(" %10s", ("chi^2 " + std::string(probe->key())).c_str());
    for (const auto& probe : likelihood.probes())
        if (probe->has_nuisance())
            text += formatted(" %10s", probe->nuisance_name());
    return text + "\n";
}

std::string parts_text(const dn_probes::Likelihood& likelihood,
                       const std::vector<dn_probes::ComparedModel>& rows)
{
    std::string text = part_header(likelihood);
    for (const dn_probes::ComparedModel& row : rows) {
        text += formatted("%-30s", row.label.c_str());
        for (const dn_probes::ProbeChi2& part : row.fit.parts)
            text += formatted(" %10.3f", part.chi2);
        for (std::size_t p = 0; p < likelihood.probes().size(); ++p)
            if (likelihood.probes()[p]->has_nuisance())
                text += formatted(" %10.4f", row.fit.parts[p].nuisance);
        text += "\n";
    }
    return text;
}

const dn_probes::ComparedModel* row_labelled(const std::vector<dn_probes::ComparedModel>& rows,
                                             const std::string& label)
{
    for (const dn_probes::ComparedModel& row : rows)
        if (row.label == label)
            return &row;
    return nullptr;
}

const dn_probes::Estimate* estimate_of(const dn_probes::FitResult& fit, const std::string& name)
{
    for (const dn_probes::Estimate& e : fit.free)
        if (e.name == name)
            return &e;
    return nullptr;
}

// The verdict for one edition: how its stored record fares on each probe
// against flat LCDM, and what the joint refit does to it.
std::string verdict_text(const std::string& edition, const dn_probes::Confrontation& result)
{
    std::string text = edition + ":\n";
    const dn_probes::Likelihood& likelihood = result.likelihood;
    for (std::size_t p = 0; p < likelihood.probes().size(); ++p) {
        const dn_probes::Probe& probe = *likelihood.probes()[p];
        const auto& rows = result.single[p];
        text += probe.verdict_line(*row_labelled(rows, edition + ", stored"), rows);
    }
    if (result.joint.empty())
        return text;
    const dn_probes::ComparedModel* refit = row_labelled(result.joint, edition + ", refitted");
    const dn_probes::ComparedModel* stored = row_labelled(result.joint, edition + ", stored");
    const std::vector<std::string>& names = refit->model->parameter_names();
    const auto value_of = [&](const dn_probes::ComparedModel& row, const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return row.fit.values[i];
        return std::nan("");
    };
    const double slope_stored = value_of(*stored, "alpha") + value_of(*stored, "beta");
    const double slope = value_of(*refit, "alpha") + value_of(*refit, "beta");
    std::string fitted;
    for (const dn_probes::Estimate& e : refit->fit.free)
        fitted += (fitted.empty() ? "" : ", ") + dn_probes::estimate_text(refit->fit, e);
    text +=
        "  joint refit of every probe: " + (fitted.empty() ? "nothing refitted" : fitted) + "\n";
    if (estimate_of(refit->fit, "beta") != nullptr || estimate_of(refit->fit, "alpha") != nullptr)
        text += formatted("    alpha + beta (= d ln G/dz at z = 0) goes from %.4f to %.4f: %s\n",
                          slope_stored, slope,
                          std::fabs(slope) < 0.1 * std::fabs(slope_stored)
                              ? "the fit turns G's variation off"
                              : "G still varies with redshift");
    text +=
        formatted("    joint chi^2 = %.2f for N = %zu, k = %zu; flat LCDM %.2f; dBIC %+.1f: %s\n",
                  refit->fit.chi2, refit->fit.n, refit->fit.k, result.joint.front().fit.chi2,
                  refit->delta_bic, refit->reading.c_str());
    return text;
}

// The line-broken closing note on the nuisances of every kind of probe:
// "Nuisances, ...: M (supernovae, ...), 1/r_d (BAO), ...; Gdot/G has none."
std::string nuisances_note()
{
    std::string with;
    std::string without;
    std::size_t none = 0;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds()) {
        if (kind->nuisance_note == nullptr)
            continue;
        std::string& list = kind->has_nuisance ? with : without;
        none += kind->has_nuisance ? 0 : 1;
        list += (list.empty()         ? ""
                 : kind->has_nuisance ? ", "
                                      : " and ") +
                std::string(kind->nuisance_note);
    }
    std::string sentence = "Nuisances, each profiled out in closed form and counted in k: " + with;
    if (none > 0)
        sentence += "; " + without + (none == 1 ? " has none" : " have none");
    sentence += ".";
    // Broken at the last space that keeps each line within 80 columns.
    constexpr std::size_t width = 80;
    std::string text;
    std::size_t start = 0;
    while (sentence.size() - start > width) {
        const std::size_t space = sentence.rfind(' ', start + width);
        text += sentence.substr(start, space - start) + "\n";
        start = space + 1;
    }
    return text + sentence.substr(start) + "\n";
}

}  // namespace

std::string report_text(const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    const auto& probes = likelihood.probes();
    if (probes.size() == 1) {
        const std::string own = probes[0]->sole_text(result);
        if (!own.empty())
            return own;
    }
    std::string text = "Probes: " + likelihood.keys() + "\n";
    for (const auto& probe : probes)
        text += probe->data_line();
    for (std::size_t p = 0; p < probes.size(); ++p)
        text += "\n== " + probes[p]->heading() + " ==\n" + probes[p]->alone_text(result, p);
    if (!result.joint.empty()) {
        text += "\n== All probes together (" + likelihood.keys() +
                "; each probe's nuisance profiled out) ==\n";
        text += rows_text(result.joint, {"", ""}, 0);
        text += "\n" + parts_text(likelihood, result.joint);
    }
    text += "\n";
    for (const auto& rows : result.single)
        text += crossings_text(rows, true);
    text += crossings_text(result.joint, true);
    text += "\n== Verdict ==\n";
    text += verdict_text("first edition", result);
    text += verdict_text("micro-tuned edition", result);
    text += "\n";
    text += nuisances_note();
    text += "A probe alone holds the free parameters that do not change its chi^2.\n";
    text += dn_probes::scores_note;
    return text;
}

}  // namespace hubble_fit
