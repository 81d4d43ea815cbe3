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

// "beta = 0.3609 ± 0.0123, gamma = ..." or, with nothing free, the note
// that the record's values were used; with names held, those after a ';'.
std::string parameters_text(const dn_probes::ComparedModel& row)
{
    const dn_probes::FitResult& fit = row.fit;
    std::string text;
    for (const dn_probes::Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") +
                formatted("%s = %.4f ± %.4f", e.name.c_str(), e.value, e.error);
    if (row.too_few_data)
        return "stored record: too few data to refit";
    if (!row.undetermined.empty()) {
        std::string names;
        for (const std::string& name : row.undetermined)
            names += (names.empty() ? "" : ",") + name;
        return "stored record: " + names + " not determined here";
    }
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

constexpr const char* header_format = "%-32s %-74s %9s %9s %5s %2s %8s %9s %9s %8s %8s  %s\n";

// The ± sign takes two bytes and one column: the field is widened by one
// for each, so that the columns line up on the screen.
int parameters_width(const std::string& parameters)
{
    int width = 74;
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
    if (key == "bao" || key == "bao+cmb")
        return {"r_d [Mpc]", "%9.2f"};
    if (key == "union3")
        return {"offset", "%9.4f"};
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
        text += formatted("%-32s %-*s %s %9.3f %5zu %2zu %8.4f %9.3f %9.3f %+8.3f %+8.3f  %s\n",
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

// Who measured each shipped probe's data, and when.
constexpr const char* pantheon_citation = "Pantheon, Scolnic et al. 2018";
constexpr const char* union3_citation = "Union3, Rubin et al. 2023";
constexpr const char* bao_citation = "DESI Collaboration 2025";
constexpr const char* cmb_citation = "Planck 2018 theta_*";
constexpr const char* cc_citation = "the compilation of Moresco et al. 2016";

constexpr const char* radiation_note =
    "Flat LCDM carries radiation, Omega_r h^2 = 4.1826e-5 (photons at 2.7255 K, N_eff = 3.044;\n"
    "h = 0.7); the editions' formulas hold no radiation term, and are taken as they are.\n";

std::string probe_line(const dn_probes::Probe& probe, const DataNames& names)
{
    const std::string key = probe.key();
    if (key == "sn") {
        const auto& data = static_cast<const dn_probes::SupernovaProbe&>(probe).data();
        std::string covariance = covariance_line(names);
        covariance.pop_back();
        covariance[0] = 'c';
        return formatted("  %-8s %zu supernovae from %s; %s\n", "sn", data.size(),
                         names.table.c_str(), covariance.c_str()) +
               (names.selection.empty() ? "" : "           " + names.selection + "\n");
    }
    if (key == "union3") {
        const auto& data = static_cast<const dn_probes::SupernovaProbe&>(probe).data();
        return formatted("  %-8s %zu nodes of the shipped %s (%s), with its total covariance %s\n",
                         "union3", data.size(), dn_probes::ShippedNames::union3_table,
                         union3_citation, dn_probes::ShippedNames::union3_covariance);
    }
    if (const auto* bao = dynamic_cast<const dn_probes::BaoProbe*>(&probe)) {
        const dn_probes::BaoData& data = bao->data();
        const std::size_t n = data.z.size() - data.cmb_rows;
        std::string text =
            names.bao_shipped
                ? formatted("  %-8s %zu DESI DR2 BAO distances (%s; the shipped %s, %s)\n",
                            key.c_str(), n, bao_citation, dn_probes::ShippedNames::bao_means,
                            dn_probes::ShippedNames::bao_covariance)
                : formatted("  %-8s %zu BAO distances from %s with the covariance %s\n",
                            key.c_str(), n, data.source.c_str(), data.cov_source.c_str());
        if (data.cmb_rows != 0)
            text += formatted(
                "           and the CMB acoustic scale, D_M(z_* = %.2f)/r_d = %.4f ± %.4f (%s, the "
                "shipped %s), sharing their 1/r_d\n",
                data.z.back(), data.value.back(), std::sqrt(data.covariance(n, n)), cmb_citation,
                dn_probes::ShippedNames::acoustic_scale);
        return text;
    }
    if (key == "cc") {
        const auto& data = static_cast<const dn_probes::ChronometerProbe&>(probe).data();
        return names.cc_shipped
                   ? formatted(
                         "  %-8s %zu cosmic-chronometer H(z) (%s; the shipped %s), "
                         "diagonal errors\n",
                         "cc", data.z.size(), cc_citation, dn_probes::ShippedNames::chronometers)
                   : formatted("  %-8s %zu cosmic-chronometer H(z) from %s, diagonal errors\n",
                               "cc", data.z.size(), data.source.c_str());
    }
    const auto& data = static_cast<const dn_probes::GdotProbe&>(probe).data();
    return formatted("  %-8s Gdot/G = (%.3g ± %.3g) per year, from %s%s%s%s%s\n", "gdot",
                     data.value, data.sigma, names.gdot_shipped ? "the shipped " : "",
                     names.gdot_shipped ? data.shipped.c_str() : data.source.c_str(),
                     data.citation.empty() ? "" : " (", data.citation.c_str(),
                     data.citation.empty() ? "" : ")");
}

constexpr const char* probe_headings[][2] = {
    {"sn", "Supernovae alone (M marginalised)"},
    {"union3", "Union3 supernovae alone (the offset of their moduli marginalised)"},
    {"bao", "BAO alone (1/r_d free, in closed form; r_d in Mpc for the model's own H(0))"},
    {"bao+cmb",
     "BAO with the CMB acoustic scale (one 1/r_d free for both, in closed form; r_d in Mpc for "
     "the model's own H(0))"},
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

// The rows the predictions are set beside: the joint fit's, or the one
// probe's.
const std::vector<dn_probes::ComparedModel>& fitted_rows(const dn_probes::Confrontation& result)
{
    return result.joint.empty() ? result.single.back() : result.joint;
}

std::string prediction_label(const dn_probes::ComparedModel& row,
                             const dn_probes::Confrontation& result)
{
    return row.label + (result.joint.empty() || row.fit.free.empty() ? "" : " (joint fit)");
}

// The prediction of each stored record, and of each joint refit, against
// the measurement.
std::string gdot_text(const dn_probes::GdotProbe& probe, const dn_probes::Confrontation& result)
{
    std::string text =
        formatted("%-45s %14s %12s %12s\n", "model", "Gdot/G [1/yr]", "pull [sigma]", "chi^2");
    for (const dn_probes::ComparedModel& row : fitted_rows(result)) {
        const double prediction = dn_probes::GdotProbe::prediction(*row.model, row.fit.values);
        const double pull = (prediction - probe.data().value) / probe.data().sigma;
        text += formatted("%-45s %+14.3e %+12.1f %12.4g\n", prediction_label(row, result).c_str(),
                          prediction, pull, pull * pull);
    }
    return text;
}

// The probes under an assumption: what each measures and assumes, then each
// model's predictions and pulls.
std::string assumed_text(const dn_probes::Confrontation& result)
{
    std::string text = "\n== Under an assumption (predictions only, never in a chi^2 sum) ==\n";
    for (const dn_probes::AssumedProbe& p : result.assumed)
        text +=
            formatted("  %-7s %s (%s): %s = %.3g ± %.3g at z = %.3g\n          assumes %s\n", p.key,
                      p.title, p.citation, p.quantity, p.value, p.sigma, p.z, p.assumption);
    text += formatted("%-45s", "model");
    for (const dn_probes::AssumedProbe& p : result.assumed)
        text += formatted(" %13s %9s", (std::string(p.key) + " predicts").c_str(), "pull");
    text += "\n";
    for (const dn_probes::ComparedModel& row : fitted_rows(result)) {
        text += formatted("%-45s", prediction_label(row, result).c_str());
        for (const dn_probes::AssumedProbe& p : result.assumed) {
            const double prediction = dn_probes::assumed_prediction(p, *row.model, row.fit.values);
            text += formatted(" %+13.4e %+9.3g", prediction, (prediction - p.value) / p.sigma);
        }
        text += "\n";
    }
    return text;
}

std::string part_header(const dn_probes::Likelihood& likelihood)
{
    std::string text = formatted("%-32s", "model");
    for (const auto& probe : likelihood.probes())
        text += formatted(" %13s", ("chi^2 " + std::string(probe->key())).c_str());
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
        text += formatted("%-32s", row.label.c_str());
        for (const dn_probes::ProbeChi2& part : row.fit.parts)
            text += formatted(" %13.3f", part.chi2);
        for (std::size_t p = 0; p < likelihood.probes().size(); ++p)
            if (likelihood.probes()[p]->has_nuisance())
                text += formatted(" %10.4f", row.fit.parts[p].nuisance);
        text += "\n";
    }
    return text;
}

const dn_probes::ComparedModel* row_of(const std::vector<dn_probes::ComparedModel>& rows,
                                       const std::string& edition, dn_probes::RowKind kind)
{
    for (const dn_probes::ComparedModel& row : rows)
        if (row.kind == kind && row.fit.model == edition)
            return &row;
    return nullptr;
}

std::string free_text(const dn_probes::FitResult& fit)
{
    std::string text;
    for (const dn_probes::Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") + e.name;
    return text.empty() ? "nothing" : text;
}

std::string exponents_text(const dn_probes::Exponents& e)
{
    return formatted("n_G = %.4f ± %.4f, n_c = %.4f ± %.4f", e.n_G, e.n_G_error, e.n_c,
                     e.n_c_error);
}

// One refit's line: what it frees, the exponents it leaves, and its scores
// against flat LCDM.
std::string refit_line(const dn_probes::ComparedModel& row,
                       const std::vector<dn_probes::ComparedModel>& rows, const char* what)
{
    const dn_probes::FitResult& reference = rows.front().fit;
    return formatted(
        "  %s (%s free): %s; chi^2 = %.2f for N = %zu, k = %zu; against flat LCDM dchi2 %+.2f, "
        "dAIC %+.2f, dBIC %+.2f: %s\n",
        what, free_text(row.fit).c_str(), exponents_text(dn_probes::exponents_of(row)).c_str(),
        row.fit.chi2, row.fit.n, row.fit.k, row.fit.chi2 - reference.chi2, row.delta_aic,
        row.delta_bic, row.reading.c_str());
}

// How the stored record fares on each probe against flat LCDM refitted on
// it.
std::string stored_text(const std::string& edition, const dn_probes::Confrontation& result)
{
    std::string text;
    const dn_probes::Likelihood& likelihood = result.likelihood;
    for (std::size_t p = 0; p < likelihood.probes().size(); ++p) {
        const dn_probes::Probe& probe = *likelihood.probes()[p];
        const auto& rows = result.single[p];
        const dn_probes::ComparedModel* stored = row_of(rows, edition, dn_probes::RowKind::stored);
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
            "  stored record, %s alone: chi^2 = %.2f against flat LCDM's %.2f, dchi2 %+.2f "
            "(dBIC %+.1f: %s)\n",
            probe.title(), stored->fit.chi2, rows.front().fit.chi2,
            stored->fit.chi2 - rows.front().fit.chi2, stored->delta_bic, stored->reading.c_str());
    }
    return text;
}

// The verdict for one edition: its stored record probe by probe, and what
// the joint refits leave of it.
std::string verdict_text(const std::string& edition, const dn_probes::Confrontation& result)
{
    std::string text = edition + ":\n" + stored_text(edition, result);
    if (result.joint.empty())
        return text;
    const dn_probes::ComparedModel* stored =
        row_of(result.joint, edition, dn_probes::RowKind::stored);
    text += formatted(
        "  stored record, every probe together: chi^2 = %.2f, dchi2 %+.2f against "
        "flat LCDM\n",
        stored->fit.chi2, stored->fit.chi2 - result.joint.front().fit.chi2);
    if (const auto* held = row_of(result.joint, edition, dn_probes::RowKind::matter_held))
        text += refit_line(*held, result.joint, "joint refit, matter held");
    const dn_probes::ComparedModel* refit =
        row_of(result.joint, edition, dn_probes::RowKind::refitted);
    text += refit_line(*refit, result.joint, "joint refit");
    if (const auto* other = row_of(result.alternative_joint, edition, dn_probes::RowKind::refitted))
        text += refit_line(*other, result.alternative_joint, "the same with Union3 for Pantheon");
    return text;
}

// Whether an exponent lies within two of its errors of 0.
bool near_zero(double value, double error) { return std::fabs(value) <= 2.0 * error; }

// The verdict in one sentence, from the full joint refits.
std::string sentence(const dn_probes::Confrontation& result)
{
    std::vector<const dn_probes::ComparedModel*> refits;
    for (const dn_probes::ComparedModel& row : result.joint)
        if (row.kind == dn_probes::RowKind::refitted)
            refits.push_back(&row);
    bool all_lcdm = true;
    bool bic_prefers_lcdm = true;
    std::string exponents;
    for (const dn_probes::ComparedModel* row : refits) {
        const dn_probes::Exponents e = dn_probes::exponents_of(*row);
        all_lcdm = all_lcdm && near_zero(e.n_G, e.n_G_error) && near_zero(e.n_c, e.n_c_error);
        bic_prefers_lcdm = bic_prefers_lcdm && row->delta_bic > 0.0;
        exponents += (exponents.empty() ? "" : "; ") + row->fit.model + " " + exponents_text(e);
    }
    std::string text =
        "In one sentence: refitted on every probe (" + result.likelihood.keys() + "), ";
    if (all_lcdm)
        text +=
            "both editions are flat LCDM: n_G and n_c lie within 2 sigma of 0 (" + exponents + ")";
    else
        text +=
            "at least one edition keeps a variation more than 2 sigma from 0 (" + exponents + ")";
    text += bic_prefers_lcdm ? ", and BIC prefers flat LCDM to both.\n"
                             : ", and BIC does not prefer flat LCDM to both.\n";
    return text;
}

// The bound a measurement within two sigma puts on an exponent: |n| <
// (|value| + 2 sigma) / scale.
double bound(const dn_probes::AssumedProbe& p, double scale)
{
    return (std::fabs(p.value) + 2.0 * p.sigma) / scale;
}

// The probes under an assumption, one sentence each: the bound the
// measurement puts on n_c or n_G (2 sigma), what each stored record
// predicts, and where each edition's full joint refit stands against it.
std::string assumed_sentence(const dn_probes::Confrontation& result)
{
    std::string text;
    const auto& rows = fitted_rows(result);
    for (const dn_probes::AssumedProbe& p : result.assumed) {
        const std::string key = p.key;
        const bool of_G = key == "bbn";
        double limit = 0.0;
        std::string line;
        if (key == "clock") {
            limit = bound(p, dn_probes::per_year(70.0));
            line = "if c's variation is alpha's, atomic clocks bound |n_c| below " +
                   formatted("%.1e", limit) + " (2 sigma, H(0) = 70 km/s/Mpc)";
        } else if (key == "quasar") {
            limit = bound(p, std::log(1.0 + p.z));
            line = "if c's variation is alpha's, the quasar absorber at z = " +
                   formatted("%.2f", p.z) + " bounds |n_c| below " + formatted("%.1e", limit);
        } else {
            limit =
                std::log((std::fabs(p.value - 1.0) + 2.0 * p.sigma) + 1.0) / std::log(p.z + 1.0);
            line = "if the model's G(z) holds back to z = " + formatted("%.0e", p.z) +
                   ", nucleosynthesis bounds |n_G| below about " + formatted("%.1e", limit);
        }
        for (const dn_probes::ComparedModel& row : rows) {
            const double prediction = dn_probes::assumed_prediction(p, *row.model, row.fit.values);
            const double pull = (prediction - p.value) / p.sigma;
            const dn_probes::Exponents e = dn_probes::exponents_of(row);
            const double n = of_G ? e.n_G : e.n_c;
            const double error = of_G ? e.n_G_error : e.n_c_error;
            if (row.kind == dn_probes::RowKind::stored)
                line += formatted("; the %s's stored record predicts %.3g%s, %.2g sigma off",
                                  row.fit.model.c_str(), prediction,
                                  key == "clock" ? " per year" : "", std::fabs(pull));
            else if (row.kind == dn_probes::RowKind::refitted)
                line += formatted(
                    "; its full refit's %s = %.2g ± %.2g is %.2g sigma off (its "
                    "error is %.2g times the bound)",
                    of_G ? "n_G" : "n_c", n, error, std::fabs(pull), error / limit);
        }
        text += "  " + line + ".\n";
    }
    return text.empty() ? text : "Under an assumption:\n" + text;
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
    text += radiation_note;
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
    if (!result.alternative_joint.empty()) {
        text += "\n== All probes together, Union3 for Pantheon (" + result.alternative.keys() +
                ") ==\n";
        text += rows_text(result.alternative_joint, {"", ""}, 0);
    }
    if (!result.assumed.empty())
        text += assumed_text(result);
    text += "\n";
    for (const auto& rows : result.single)
        text += crossings_text(rows, true);
    text += crossings_text(result.joint, true);
    text += "\n== Verdict ==\n";
    text += verdict_text("first edition", result);
    text += verdict_text("micro-tuned edition", result);
    if (!result.joint.empty())
        text += sentence(result);
    text += assumed_sentence(result);
    text += "\n";
    text +=
        "Nuisances, each profiled out in closed form and counted in k: M (supernovae, for\n"
        "H0 = 70 km/s/Mpc), 1/r_d (BAO, shared by the CMB point), the scale of H (chronometers);\n"
        "Gdot/G has none.  A probe alone holds the free parameters that do not change its chi^2.\n"
        "Each edition's full refit frees its matter density (the first edition's 0.3 G(0) through\n"
        "k, the micro-tuned Om_m) beside beta and gamma; 'matter held' refits beta and gamma "
        "alone.\n"
        "n_G = alpha + beta and n_c = alpha gamma are the exponents of G and c in (1+z).\n";
    text += scores_note;
    return text;
}

}  // namespace hubble_fit
