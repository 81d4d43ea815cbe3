#include "outputs.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace hubble_fit {

namespace {

using Json = nlohmann::ordered_json;

// The value, or null when it is NaN or infinite (JSON holds neither).
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

const char* kind_name(dn_probes::RowKind kind)
{
    switch (kind) {
        case dn_probes::RowKind::reference:
            return "reference";
        case dn_probes::RowKind::stored:
            return "stored";
        case dn_probes::RowKind::matter_held:
            return "matter_held";
        case dn_probes::RowKind::refitted:
            break;
    }
    return "refitted";
}

Json model_json(const dn_probes::ComparedModel& row, const dn_probes::Likelihood& likelihood,
                const std::vector<dn_probes::AssumedProbe>& assumed = {})
{
    const dn_probes::FitResult& f = row.fit;
    Json j;
    j["label"] = row.label;
    j["model"] = f.model;
    j["kind"] = kind_name(row.kind);
    j["refitted"] = !f.free.empty();
    Json free = Json::array();
    for (const dn_probes::Estimate& e : f.free) {
        Json p;
        p["name"] = e.name;
        p["value"] = number(e.value);
        p["error"] = number(e.error);
        p["delta_chi2_1_lower"] = number(e.lower);
        p["delta_chi2_1_upper"] = number(e.upper);
        free.push_back(p);
    }
    j["free"] = free;
    j["held"] = row.held;
    j["too_few_data"] = row.too_few_data;
    j["undetermined"] = row.undetermined;
    const dn_probes::Exponents e = dn_probes::exponents_of(row);
    j["n_G"] = number(e.n_G);
    j["n_G_error"] = number(e.n_G_error);
    j["n_c"] = number(e.n_c);
    j["n_c_error"] = number(e.n_c_error);
    Json values;
    const std::vector<std::string>& names = row.model->parameter_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        values[names[i]] = number(f.values[i]);
    j["parameters"] = values;
    j["M"] = number(f.M);
    Json parts = Json::object();
    for (std::size_t p = 0; p < f.parts.size(); ++p) {
        const dn_probes::Probe& probe = *likelihood.probes()[p];
        Json part;
        part["chi2"] = number(f.parts[p].chi2);
        part["N"] = probe.size();
        if (probe.has_nuisance())
            part[probe.nuisance_name()] = number(f.parts[p].nuisance);
        parts[probe.key()] = part;
    }
    j["probes"] = parts;
    j["Gdot_over_G_per_year"] = number(dn_probes::GdotProbe::prediction(*row.model, f.values));
    j["chi2"] = number(f.chi2);
    j["N"] = f.n;
    j["k"] = f.k;
    j["chi2_per_dof"] = number(f.chi2_per_dof);
    j["AIC"] = number(f.aic);
    j["BIC"] = number(f.bic);
    j["delta_AIC"] = number(row.delta_aic);
    j["delta_BIC"] = number(row.delta_bic);
    j["reading"] = row.reading;
    // The predictions under an assumption, never in chi2.
    Json predictions = Json::object();
    for (const dn_probes::AssumedProbe& p : assumed) {
        const double prediction = dn_probes::assumed_prediction(p, *row.model, f.values);
        predictions[p.key] = {{"prediction", number(prediction)},
                              {"pull", number((prediction - p.value) / p.sigma)}};
    }
    if (!assumed.empty())
        j["under_an_assumption"] = predictions;
    return j;
}

Json rows_json(const std::vector<dn_probes::ComparedModel>& rows,
               const dn_probes::Likelihood& likelihood,
               const std::vector<dn_probes::AssumedProbe>& assumed = {})
{
    Json models = Json::array();
    for (const dn_probes::ComparedModel& row : rows)
        models.push_back(model_json(row, likelihood, assumed));
    return models;
}

Json assumed_json(const dn_probes::AssumedProbe& p)
{
    return {
        {"key", p.key}, {"title", p.title}, {"quantity", p.quantity}, {"measurement", p.citation},
        {"z", p.z},     {"value", p.value}, {"sigma", p.sigma},       {"assumption", p.assumption}};
}

Json probe_json(const dn_probes::Probe& probe, const DataNames& names)
{
    Json j;
    j["key"] = probe.key();
    j["title"] = probe.title();
    j["N"] = probe.size();
    const std::string key = probe.key();
    if (key == "sn") {
        j["data"] = names.table;
        j["covariance"] = names.covariance.empty() ? Json(nullptr) : Json(names.covariance);
        j["covariance_is_total"] = names.covariance_total;
        j["selection"] = names.selection.empty() ? Json(nullptr) : Json(names.selection);
    } else if (key == "union3") {
        j["data"] = dn_probes::ShippedNames::union3_table;
        j["covariance"] = dn_probes::ShippedNames::union3_covariance;
        j["covariance_is_total"] = true;
    } else if (key == "bao" || key == "bao+cmb") {
        const auto& data = static_cast<const dn_probes::BaoProbe&>(probe).data();
        j["data"] = names.bao_shipped ? dn_probes::ShippedNames::bao_means : data.source;
        j["covariance"] =
            names.bao_shipped ? dn_probes::ShippedNames::bao_covariance : data.cov_source;
        if (data.cmb_rows != 0) {
            const auto last = static_cast<Eigen::Index>(data.z.size() - 1);
            j["cmb_acoustic_scale"] = {
                {"data", dn_probes::ShippedNames::acoustic_scale},
                {"quantity", "DM_over_rs"},
                {"z_star", data.z.back()},
                {"value", data.value.back()},
                {"sigma", std::sqrt(data.covariance(last, last))},
                {"assumption",
                 "standard physics before recombination, so that r_d / r_* = 1.018417"}};
        }
    } else if (key == "cc") {
        const auto& data = static_cast<const dn_probes::ChronometerProbe&>(probe).data();
        j["data"] = names.cc_shipped ? dn_probes::ShippedNames::chronometers : data.source;
    } else {
        const auto& data = static_cast<const dn_probes::GdotProbe&>(probe).data();
        j["data"] = names.gdot_shipped ? data.shipped : data.source;
        if (!data.citation.empty())
            j["measurement"] = data.citation;
        j["value_per_year"] = data.value;
        j["sigma_per_year"] = data.sigma;
    }
    j["nuisance"] = probe.has_nuisance() ? Json(probe.nuisance_name()) : Json(nullptr);
    return j;
}

}  // namespace

std::string json_text(const DataNames& names, const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    Json document;
    document["program"] = "hubble_fit";
    const bool supernovae_first = std::string(likelihood.probes().front()->key()) == "sn";
    if (supernovae_first) {
        document["data"] = names.table;
        document["covariance"] = names.covariance.empty() ? Json(nullptr) : Json(names.covariance);
        document["N"] = likelihood.probes().front()->size();
        document["M_marginalised"] = "chi2 = A - B^2/E, M = B/E; M is given for H0 = 70 km/s/Mpc";
    }
    Json probes = Json::array();
    for (const auto& probe : likelihood.probes())
        probes.push_back(probe_json(*probe, names));
    document["probes"] = probes;
    Json single = Json::object();
    for (std::size_t p = 0; p < likelihood.probes().size(); ++p)
        single[likelihood.probes()[p]->key()] =
            rows_json(result.single[p], dn_probes::Likelihood({likelihood.probes()[p]}));
    document["each_probe_alone"] = single;
    document["joint"] =
        result.joint.empty() ? Json(nullptr) : rows_json(result.joint, likelihood, result.assumed);
    document["joint_with_union3"] =
        result.alternative_joint.empty()
            ? Json(nullptr)
            : Json{{"probes", result.alternative.keys()},
                   {"models", rows_json(result.alternative_joint, result.alternative)}};
    Json assumed = Json::array();
    for (const dn_probes::AssumedProbe& p : result.assumed)
        assumed.push_back(assumed_json(p));
    document["under_an_assumption"] = assumed;
    document["radiation"] =
        "flat LCDM: Omega_r h^2 = 4.1826e-5 (photons at 2.7255 K, N_eff = 3.044), h = 0.7; the "
        "editions hold no radiation term";
    // The rows that decide: the joint ones, or those of the one probe.
    document["models"] =
        result.joint.empty() ? single[likelihood.probes().front()->key()] : document["joint"];
    // Texts from the command line (file names) may hold bytes that are not
    // UTF-8: they are replaced, not an error.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace hubble_fit
