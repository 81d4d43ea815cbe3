#include "outputs.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace hubble_fit {

namespace {

using Json = nlohmann::ordered_json;

// The value, or null when it is NaN or infinite (JSON holds neither).
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json model_json(const dn_probes::ComparedModel& row, const dn_probes::Likelihood& likelihood)
{
    const dn_probes::FitResult& f = row.fit;
    Json j;
    j["label"] = row.label;
    j["model"] = f.model;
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
    if (!f.domain_edge.empty())
        j["domain_edge"] = f.domain_edge;
    j["held"] = row.held;
    j["too_few_data"] = row.too_few_data;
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
    return j;
}

Json rows_json(const std::vector<dn_probes::ComparedModel>& rows,
               const dn_probes::Likelihood& likelihood)
{
    Json models = Json::array();
    for (const dn_probes::ComparedModel& row : rows)
        models.push_back(model_json(row, likelihood));
    return models;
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
    } else if (key == "bao") {
        const auto& data = static_cast<const dn_probes::BaoProbe&>(probe).data();
        j["data"] = names.bao_shipped ? dn_probes::ShippedNames::bao_means : data.source;
        j["covariance"] =
            names.bao_shipped ? dn_probes::ShippedNames::bao_covariance : data.cov_source;
    } else if (key == "cc") {
        const auto& data = static_cast<const dn_probes::ChronometerProbe&>(probe).data();
        j["data"] = names.cc_shipped ? dn_probes::ShippedNames::chronometers : data.source;
    } else {
        const auto& data = static_cast<const dn_probes::GdotProbe&>(probe).data();
        j["data"] = names.gdot_shipped ? dn_probes::ShippedNames::gdot : data.source;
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
    document["joint"] = result.joint.empty() ? Json(nullptr) : rows_json(result.joint, likelihood);
    // The rows that decide: the joint ones, or those of the one probe.
    document["models"] =
        result.joint.empty() ? single[likelihood.probes().front()->key()] : document["joint"];
    // Texts from the command line (file names) may hold bytes that are not
    // UTF-8: they are replaced, not an error.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace hubble_fit
