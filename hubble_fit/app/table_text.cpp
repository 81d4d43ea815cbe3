#include "outputs.hpp"

#include "dn_common/printf_format.hpp"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace hubble_fit {

namespace {

std::string formatted(const char* format, ...) DN_PRINTF_FORMAT(1, 2);

std::string formatted(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// "beta = 0.3609 ± 0.0123", or, for a fit that stopped at the edge of the
// model's domain, which gives no error, "Om = -0.0242 at the domain's edge".
std::string estimate_text(const dn_probes::FitResult& fit, const dn_probes::Estimate& e)
{
    if (!fit.domain_edge.empty())
        return formatted("%s = %.4f at the domain's edge", e.name.c_str(), e.value);
    return formatted("%s = %.4f ± %.4f", e.name.c_str(), e.value, e.error);
}

// "beta = 0.3609 ± 0.0123, gamma = ..." or, with nothing free, the note
// that the record's values were used; with names held, those after a ';'.
std::string parameters_text(const dn_probes::ComparedModel& row)
{
    const dn_probes::FitResult& fit = row.fit;
    std::string text;
    for (const dn_probes::Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") + estimate_text(fit, e);
    if (row.too_few_data)
        return "stored record: too few data to refit";
    if (!row.held.empty()) {
        std::string held;
        for (const std::string& name : row.held)
            held += (held.empty() ? "" : ",") + name;
        return text + (text.empty() ? "" : "; ") + held + " held (no effect here)";
    }
    if (fit.free.empty())
        return row.label.find("refitted") != std::string::npos
                   ? "stored record: none of --free in it"
                   : "stored record, nothing refitted";
    return text;
}

constexpr const char* header_format = "%-30s %-50s %9s %9s %5s %2s %8s %9s %9s %8s %8s  %s\n";

// The ± sign takes two bytes and one column: the field is widened by one
// for each, so that the columns line up on the screen.
int parameters_width(const std::string& parameters)
{
    int width = 50;
    for (std::size_t at = parameters.find("±"); at != std::string::npos;
         at = parameters.find("±", at + 1))
        ++width;
    return width;
}

// How a probe's nuisance is printed in its table's column.
struct NuisanceColumn {
    const char* name;
    const char* format;  // of one double, 9 wide
};

NuisanceColumn nuisance_column(const std::string& key, const DataNames& names)
{
    if (key == "bao")
        return {"r_d [Mpc]", "%9.2f"};
    if (key == "cc")
        return {"H0", "%9.2f"};
    if (key == "gdot")
        return {"", ""};
    return {mu_column_kind(names.mu_column) == MuColumn::magnitude ? "M" : "offset", "%9.4f"};
}

// The rows of one comparison, with the nuisance of probe `part` (or none,
// for the joint table) in the column after the parameters.
std::string rows_text(const std::vector<dn_probes::ComparedModel>& rows,
                      const NuisanceColumn& column, std::size_t part)
{
    const bool nuisance = *column.name != '\0';
    std::string text = formatted(header_format, "model", "free parameters (± from the curvature)",
                                 column.name, "chi^2", "N", "k", "chi2/dof", "AIC", "BIC", "dAIC",
                                 "dBIC", "reading of dBIC (Kass-Raftery)");
    for (const dn_probes::ComparedModel& row : rows) {
        const dn_probes::FitResult& f = row.fit;
        const std::string parameters = parameters_text(row);
        const std::string value =
            nuisance ? formatted(column.format, f.parts[part].nuisance) : formatted("%9s", "");
        text += formatted("%-30s %-*s %s %9.3f %5zu %2zu %8.4f %9.3f %9.3f %+8.3f %+8.3f  %s\n",
                          row.label.c_str(), parameters_width(parameters), parameters.c_str(),
                          value.c_str(), f.chi2, f.n, f.k, f.chi2_per_dof, f.aic, f.bic,
                          row.delta_aic, row.delta_bic, row.reading.c_str());
    }
    return text;
}

// With `probes`, each line names the probes fitted ("flat LCDM, bao: ...").
std::string crossings_text(const std::vector<dn_probes::ComparedModel>& rows, bool probes = false)
{
    std::string text;
    for (const dn_probes::ComparedModel& row : rows)
        for (const dn_probes::Estimate& e : row.fit.free)
            if (std::isfinite(e.lower) && std::isfinite(e.upper))
                text += formatted("%s%s%s: chi^2 rises by 1 at %s = %.4f and %.4f (%+.4f, %+.4f)\n",
                                  row.label.c_str(), probes ? ", " : "",
                                  probes ? row.fit.probes.c_str() : "", e.name.c_str(), e.lower,
                                  e.upper, e.lower - e.value, e.upper - e.value);
    return text;
}

std::string covariance_line(const DataNames& names)
{
    if (names.covariance.empty())
        return "Covariance: diag(err^2) alone\n";
    if (names.covariance_total)
        return formatted("Covariance: %s as the total covariance (err not added)\n",
                         names.covariance.c_str());
    return formatted("Covariance: diag(err^2) + %s\n", names.covariance.c_str());
}

std::string offset_note(const DataNames& names)
{
    switch (mu_column_kind(names.mu_column)) {
        case MuColumn::magnitude:
            return "M is marginalised analytically (chi^2 = A - B^2/E, best M = B/E) and counted "
                   "in k.\n"
                   "M and H0 cannot be told apart: only M - 5 log10(H0) is measured; M is given "
                   "for\n"
                   "H0 = 70 km/s/Mpc (flat LCDM and both records).\n";
        case MuColumn::distance_modulus:
            return "The column '" + names.mu_column +
                   "' holds distance moduli: the offset (data - model) is marginalised\n"
                   "analytically (chi^2 = A - B^2/E, best offset = B/E) and counted in k; it is "
                   "not M.\n";
        case MuColumn::unknown:
            break;
    }
    return "The offset between the column '" + names.mu_column +
           "' and the model's distance moduli is marginalised\n"
           "analytically (chi^2 = A - B^2/E, best offset = B/E) and counted in k; it is M where\n"
           "the column holds peak magnitudes, for H0 = 70 km/s/Mpc.\n";
}

constexpr const char* scores_note =
    "k counts the free parameters with M; AIC = chi^2 + 2k, BIC = chi^2 + k ln N;\n"
    "dAIC and dBIC are taken against flat LCDM.\n";

// --- several probes -----------------------------------------------------

std::string probe_line(const dn_probes::Probe& probe, const DataNames& names)
{
    const std::string key = probe.key();
    if (key == "sn") {
        const auto& data = static_cast<const dn_probes::SupernovaProbe&>(probe).data();
        std::string covariance = covariance_line(names);
        covariance.pop_back();
        covariance[0] = 'c';
        return formatted("  sn    %zu supernovae from %s; %s\n", data.size(), names.table.c_str(),
                         covariance.c_str()) +
               (names.selection.empty() ? "" : "        " + names.selection + "\n");
    }
    if (key == "bao") {
        const auto& data = static_cast<const dn_probes::BaoProbe&>(probe).data();
        return names.bao_shipped
                   ? formatted("  bao   %zu DESI DR2 BAO distances (the shipped %s, %s)\n",
                               data.z.size(), dn_probes::ShippedNames::bao_means,
                               dn_probes::ShippedNames::bao_covariance)
                   : formatted("  bao   %zu BAO distances from %s with the covariance %s\n",
                               data.z.size(), data.source.c_str(), data.cov_source.c_str());
    }
    if (key == "cc") {
        const auto& data = static_cast<const dn_probes::ChronometerProbe&>(probe).data();
        return formatted(
            "  cc    %zu cosmic-chronometer H(z) from %s%s, diagonal errors\n", data.z.size(),
            names.cc_shipped ? "the shipped " : "",
            names.cc_shipped ? dn_probes::ShippedNames::chronometers : data.source.c_str());
    }
    const auto& data = static_cast<const dn_probes::GdotProbe&>(probe).data();
    return formatted("  gdot  Gdot/G = (%.3g ± %.3g) per year, from %s%s\n", data.value, data.sigma,
                     names.gdot_shipped ? "the shipped " : "",
                     names.gdot_shipped ? dn_probes::ShippedNames::gdot : data.source.c_str());
}

constexpr const char* probe_headings[][2] = {
    {"sn", "Supernovae alone (M marginalised)"},
    {"bao", "BAO alone (1/r_d free, in closed form; r_d in Mpc for the model's own H(0))"},
    {"cc", "Cosmic chronometers alone (the scale of H free, in closed form; H0 = scale x H(0))"},
    {"gdot", "Gdot/G alone (no nuisance; the model's own H(0))"},
};

std::string heading(const std::string& key)
{
    for (const auto& h : probe_headings)
        if (key == h[0])
            return std::string("== ") + h[1] + " ==\n";
    return "== " + key + " ==\n";
}

// The prediction of each stored record, and of each joint refit, against
// the measurement.
std::string gdot_text(const dn_probes::GdotProbe& probe, const dn_probes::Confrontation& result)
{
    std::string text =
        formatted("%-42s %14s %12s %12s\n", "model", "Gdot/G [1/yr]", "pull [sigma]", "chi^2");
    const auto line = [&](const std::string& label, const dn_probes::ComparedModel& row) {
        const double prediction = dn_probes::GdotProbe::prediction(*row.model, row.fit.values);
        const double pull = (prediction - probe.data().value) / probe.data().sigma;
        text += formatted("%-42s %+14.3e %+12.1f %12.4g\n", label.c_str(), prediction, pull,
                          pull * pull);
    };
    const std::vector<dn_probes::ComparedModel>& rows =
        result.joint.empty() ? result.single.back() : result.joint;
    for (const dn_probes::ComparedModel& row : rows)
        line(row.label + (result.joint.empty() || row.fit.free.empty() ? "" : " (joint fit)"), row);
    return text;
}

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
        const dn_probes::ComparedModel* stored = row_labelled(rows, edition + ", stored");
        if (std::string(probe.key()) == "gdot") {
            const auto& gdot = static_cast<const dn_probes::GdotProbe&>(probe);
            const double prediction =
                dn_probes::GdotProbe::prediction(*stored->model, stored->fit.values);
            text += formatted(
                "  stored record, Gdot/G: predicts %+.3e per year, %.0f sigma from "
                "the measurement (flat LCDM: 0, %.1f sigma)\n",
                prediction, std::fabs(prediction - gdot.data().value) / gdot.data().sigma,
                std::fabs(gdot.data().value) / gdot.data().sigma);
            continue;
        }
        text += formatted(
            "  stored record, %s alone: chi^2 = %.2f against flat LCDM's %.2f "
            "(dBIC %+.1f: %s)\n",
            probe.title(), stored->fit.chi2, rows.front().fit.chi2, stored->delta_bic,
            stored->reading.c_str());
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
        fitted += (fitted.empty() ? "" : ", ") + estimate_text(refit->fit, e);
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

}  // namespace

MuColumn mu_column_kind(const std::string& name)
{
    const auto lower = [&](std::size_t i) {
        return i < name.size()
                   ? static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])))
                   : '\0';
    };
    if (lower(0) == 'm' && lower(1) == 'u')
        return MuColumn::distance_modulus;
    if (lower(0) == 'm')
        return MuColumn::magnitude;
    return MuColumn::unknown;
}

std::string table_text(const DataNames& names, const dn_probes::Dataset& data,
                       const std::vector<dn_probes::ComparedModel>& rows)
{
    std::string text;
    text += formatted("Data: %zu supernovae from %s\n", data.size(), names.table.c_str());
    if (!names.selection.empty())
        text += "Rows: " + names.selection + "\n";
    text += covariance_line(names);
    text += "\n";
    text += rows_text(rows, nuisance_column("sn", names), 0);
    text += "\n";
    text += crossings_text(rows);
    text += offset_note(names);
    text += scores_note;
    return text;
}

std::string report_text(const DataNames& names, const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    const auto& probes = likelihood.probes();
    if (probes.size() == 1 && std::string(probes[0]->key()) == "sn")
        return table_text(names, static_cast<const dn_probes::SupernovaProbe&>(*probes[0]).data(),
                          result.single[0]);
    std::string text = "Probes: " + likelihood.keys() + "\n";
    for (const auto& probe : probes)
        text += probe_line(*probe, names);
    for (std::size_t p = 0; p < probes.size(); ++p) {
        const std::string key = probes[p]->key();
        text += "\n" + heading(key);
        if (key == "gdot")
            text += gdot_text(static_cast<const dn_probes::GdotProbe&>(*probes[p]), result);
        else
            text += rows_text(result.single[p], nuisance_column(key, names), 0);
    }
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
    text +=
        "Nuisances, each profiled out in closed form and counted in k: M (supernovae, for\n"
        "H0 = 70 km/s/Mpc), 1/r_d (BAO), the scale of H (chronometers); Gdot/G has none.\n"
        "A probe alone holds the free parameters that do not change its chi^2.\n";
    text += scores_note;
    return text;
}

}  // namespace hubble_fit
