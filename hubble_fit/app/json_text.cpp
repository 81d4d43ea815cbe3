#include "outputs.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace hubble_fit {

namespace {

using Json = nlohmann::ordered_json;

// The value, or null when it is NaN or infinite (JSON holds neither).
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json model_json(const sn_fit::ComparedModel& row)
{
    const sn_fit::FitResult& f = row.fit;
    Json j;
    j["label"] = row.label;
    j["model"] = f.model;
    j["refitted"] = !f.free.empty();
    Json free = Json::array();
    for (const sn_fit::Estimate& e : f.free) {
        Json p;
        p["name"] = e.name;
        p["value"] = number(e.value);
        p["error"] = number(e.error);
        p["delta_chi2_1_lower"] = number(e.lower);
        p["delta_chi2_1_upper"] = number(e.upper);
        free.push_back(p);
    }
    j["free"] = free;
    Json values;
    const std::vector<std::string>& names = row.model->parameter_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        values[names[i]] = number(f.values[i]);
    j["parameters"] = values;
    j["M"] = number(f.M);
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

}  // namespace

std::string json_text(const DataNames& names, const sn_fit::Dataset& data,
                      const std::vector<sn_fit::ComparedModel>& rows)
{
    Json document;
    document["program"] = "hubble_fit";
    document["data"] = names.table;
    document["covariance"] = names.covariance.empty() ? Json(nullptr) : Json(names.covariance);
    document["N"] = data.size();
    document["M_marginalised"] = "chi2 = A - B^2/E, M = B/E; M is given for H0 = 70 km/s/Mpc";
    Json models = Json::array();
    for (const sn_fit::ComparedModel& row : rows)
        models.push_back(model_json(row));
    document["models"] = models;
    return document.dump(2) + "\n";
}

}  // namespace hubble_fit
