/*
 * Turns a finished confrontation into the text of one JSON document; it returns a string and
 * writes no file. json_text builds the document from the top down, and each table of fitted rows
 * passes through rows_json to model_json, which makes one object per row. A row's fit refers to
 * probes by position only, so every table must be given the likelihood its rows were fitted with.
 * The closing "models" entry copies a table built earlier, so it has to come after them.
 */
#include "outputs.hpp"

#include "dn_probes/probe_outputs.hpp"
#include "dn_probes/probes.hpp"

#include <nlohmann/json.hpp>

namespace hubble_fit {

namespace {

using dn_probes::Json;
using dn_probes::json_number;

const char* kind_name(dn_probes::RowKind kind)
{
    // There is no default case, so a compiler can warn when a new kind is not handled; refitted
    // leaves the switch for the return below, which gives every path a value.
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

// f.parts is matched by index with likelihood.probes(), so the likelihood must hold the row's
// probes in the order of its fit.
Json model_json(const dn_probes::ComparedModel& row, const dn_probes::Likelihood& likelihood,
                const std::vector<dn_probes::AssumedProbe>& assumed = {})
{
    const dn_probes::FitResult& f = row.fit;
    Json j;
    j["label"] = row.label;
    j["model"] = f.model;
    j["kind"] = kind_name(row.kind);
    // Taken from the free set, not from row.kind: a reference row with free parameters has kind
    // "reference" and refitted true.
    j["refitted"] = !f.free.empty();
    // Made an array explicitly, because a default Json is null and a row with nothing free should
    // give [].
    Json free = Json::array();
    for (const dn_probes::Estimate& e : f.free) {
        Json p;
        p["name"] = e.name;
        p["value"] = json_number(e.value);
        p["error"] = json_number(e.error);
        p["delta_chi2_1_lower"] = json_number(e.lower);
        p["delta_chi2_1_upper"] = json_number(e.upper);
        free.push_back(p);
    }
    j["free"] = free;
    // The key is left out, not set to null, when there is no edge to report.
    if (!f.domain_edge.empty())
        j["domain_edge"] = f.domain_edge;
    j["held"] = row.held;
    j["too_few_data"] = row.too_few_data;
    j["undetermined"] = row.undetermined;
    const dn_probes::Exponents e = dn_probes::exponents_of(row);
    j["n_G"] = json_number(e.n_G);
    j["n_G_error"] = json_number(e.n_G_error);
    j["n_c"] = json_number(e.n_c);
    j["n_c_error"] = json_number(e.n_c_error);
    Json values;
    const std::vector<std::string>& names = row.model->parameter_names();
    // Names and fitted values share one order, so f.values needs an entry for every name.
    for (std::size_t i = 0; i < names.size(); ++i)
        values[names[i]] = json_number(f.values[i]);
    j["parameters"] = values;
    j["M"] = json_number(f.M);
    Json parts = Json::object();
    for (std::size_t p = 0; p < f.parts.size(); ++p) {
        const dn_probes::Probe& probe = *likelihood.probes()[p];
        Json part;
        part["chi2"] = json_number(f.parts[p].chi2);
        part["N"] = probe.size();
        if (probe.has_nuisance())
            part[probe.nuisance_name()] = json_number(f.parts[p].nuisance);
        parts[probe.key()] = part;
    }
    j["probes"] = parts;
    // Each kind with a hook is called, even if its probe is not in this likelihood. Keys assigned
    // below replace any of the same name that a hook sets.
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        if (kind->model_json != nullptr)
            kind->model_json(j, row);
    j["chi2"] = json_number(f.chi2);
    j["N"] = f.n;
    j["k"] = f.k;
    j["chi2_per_dof"] = json_number(f.chi2_per_dof);
    j["AIC"] = json_number(f.aic);
    j["BIC"] = json_number(f.bic);
    j["delta_AIC"] = json_number(row.delta_aic);
    j["delta_BIC"] = json_number(row.delta_bic);
    j["reading"] = row.reading;
    // The predictions under an assumption, never in chi2.
    Json predictions = Json::object();
    // The pull is signed, positive when the model predicts more than was measured: prediction 2
    // against 1 with sigma 0.5 gives +2.
    for (const dn_probes::AssumedProbe& p : assumed) {
        const double prediction = dn_probes::assumed_prediction(p, *row.model, f.values);
        predictions[p.key] = {{"prediction", json_number(prediction)},
                              {"pull", json_number((prediction - p.value) / p.sigma)}};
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
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {
        {"key", p.key}, {"title", p.title}, {"quantity", p.quantity}, {"measurement", p.citation},
        {"z", p.z},     {"value", p.value}, {"sigma", p.sigma},       {"assumption", p.assumption}};
}

Json probe_json(const dn_probes::Probe& probe)
{
    Json j;
    j["key"] = probe.key();
    j["title"] = probe.title();
    j["N"] = probe.size();
    probe.add_json(j);
    // Here a probe without a nuisance gets null, while model_json omits the key.
    j["nuisance"] = probe.has_nuisance() ? Json(probe.nuisance_name()) : Json(nullptr);
    return j;
}

}  // namespace

std::string json_text(const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    Json document;
    document["program"] = "hubble_fit";
    // Only the first probe adds lead entries, and front() needs at least one probe.
    likelihood.probes().front()->add_lead_json(document);
    Json probes = Json::array();
    for (const auto& probe : likelihood.probes())
        probes.push_back(probe_json(*probe));
    document["probes"] = probes;
    Json single = Json::object();
    // Each probe gets a likelihood of its own, since its rows hold a single part at index 0. With
    // the joint likelihood, the second probe's part would be listed under the first probe's key.
    for (std::size_t p = 0; p < likelihood.probes().size(); ++p)
        single[likelihood.probes()[p]->key()] =
            rows_json(result.single[p], dn_probes::Likelihood({likelihood.probes()[p]}));
    document["each_probe_alone"] = single;
    // Null means no joint fit was made. Only these rows receive the assumed probes, so only they
    // can carry predictions under an assumption.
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
