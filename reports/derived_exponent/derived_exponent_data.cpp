// The JSON document of derived_exponent_report --json.  Keys are the names
// of the records' fields; grades are the texts the report prints, verdicts
// the text of their box line.
#include "derived_exponent_forms.hpp"

#include "derived_exponent_sections.hpp"

#include <string>

namespace derived_exponent {
namespace {

using report::Json;
using report::number;

// The words of a verdict box line, without the frame "||", the stars and the
// padding: "VALIDATION 1 PASSED - PERFECT MATCH".
std::string verdict_words(const char* box_line)
{
    const std::string line = box_line;
    const std::size_t first = line.find_first_not_of("|* ");
    const std::size_t last = line.find_last_not_of("|* ");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

Json params_data(const dn_model::micro_tuned::KrelParams& p)
{
    Json j = report::shared_params(p);
    j["Om_m"] = number(p.Om_m);
    j["Om_de"] = number(p.Om_de);
    j["n_G"] = number(p.n_G);
    j["n_c"] = number(p.n_c);
    j["n_H"] = number(p.n_H);
    return j;
}

// A power-law fit beside the exponent the record stores.
Json exponent_fit(const dn_model::RegressionResult& fit, const ExponentError& e)
{
    Json j = report::regression(fit);
    j["stored"] = number(e.stored);
    j["error"] = number(e.error);
    j["percent"] = number(e.percent);
    return j;
}

Json supernova_data(const SupernovaFit& fit)
{
    Json rows = Json::array();
    for (const SupernovaComparison& r : fit.rows) {
        Json row;
        row["z"] = number(r.z);
        row["mu_theory"] = number(r.mu_theory);
        row["mu_expected"] = number(r.mu_expected);
        row["Delta_mu"] = number(r.Delta_mu);
        // The row's term of chi2_dof = sum(Delta_mu^2) / 14.
        row["chi2"] = number(r.Delta_mu * r.Delta_mu);
        rows.push_back(row);
    }
    Json j;
    j["rows"] = rows;
    j["chi2_dof"] = number(fit.chi2_dof);
    j["grade"] = fit.grade;
    j["mean_residual"] = number(fit.mean_residual);
    j["fits"] = {{"G", exponent_fit(fit.fits.G, fit.G_error)},
                 {"c", exponent_fit(fit.fits.c, fit.c_error)},
                 {"H", exponent_fit(fit.fits.H, fit.H_error)}};
    j["verdict"] = verdict_words(supernova_verdict_line(fit.verdict));
    return j;
}

Json constants_data(const ConstantFits& fits)
{
    Json rows = Json::array();
    for (const CheckedConstant& r : fits.rows) {
        Json row;
        row["name"] = r.name;
        row["codata_value"] = number(r.codata_value);
        row["dn_prediction"] = number(r.dn_prediction);
        row["error_percent"] = number(r.error_percent);
        row["grade"] = constant_grade_text(r.grade);
        rows.push_back(row);
    }
    Json j;
    j["rows"] = rows;
    j["passes"] = fits.passes;
    j["perfect"] = fits.perfect;
    j["excellent"] = fits.excellent;
    j["good"] = fits.good;
    j["pass_rate"] = number(fits.pass_rate);
    j["verdict"] = verdict_words(constants_verdict_line(fits.verdict));
    return j;
}

}  // namespace

Json report_data(const SupernovaFit& fit, const ConstantFits& constants)
{
    Json j;
    j["report"] = "derived_exponent_report";
    j["edition"] = "micro_tuned";
    j["params"] = params_data(fit.params);
    j["supernova_fit"] = supernova_data(fit);
    j["constant_fits"] = constants_data(constants);
    return j;
}

}  // namespace derived_exponent
