// The JSON document of unification_report --json.  Keys are the names of the
// records' fields; grades are the texts the report prints, verdicts the
// names of their enumerators.
#include "unification_forms.hpp"

#include "unification_sections.hpp"

namespace unification {
namespace {

using report::Json;
using report::number;

// The failed case breaks to the return after the switch, so each path returns a string without a
// default label that would silence warnings about an unhandled enumerator. A value outside the
// enum also reads as "failed". Renaming an enumerator does not change these strings, which readers
// of the JSON may depend on.
const char* verdict_name(SupernovaVerdict verdict)
{
    switch (verdict) {
        case SupernovaVerdict::perfect_match:
            return "perfect_match";
        case SupernovaVerdict::passed:
            return "passed";
        case SupernovaVerdict::partial:
            return "partial";
        case SupernovaVerdict::failed:
            break;
    }
    return "failed";
}

// The argument's enum type selects between the two overloads. This one has no perfect_match,
// because ConstantsVerdict has no such value.
const char* verdict_name(ConstantsVerdict verdict)
{
    switch (verdict) {
        case ConstantsVerdict::passed:
            return "passed";
        case ConstantsVerdict::partial:
            return "partial";
        case ConstantsVerdict::failed:
            break;
    }
    return "failed";
}

// Starts from the parameters that shared_params() supplies and adds M to that object.
Json params_data(const dn_model::first_edition::KrelParams& p)
{
    Json j = report::shared_params(p);
    j["M"] = number(p.M);
    return j;
}

// Copies the record without recomputing anything, so the JSON and the text describe the same fit.
// Unlike the text, each row carries both sigma and pull under their own keys.
Json supernova_data(const SupernovaFit& fit)
{
    Json rows = Json::array();
    for (const SupernovaComparison& r : fit.rows) {
        Json row;
        row["z"] = number(r.z);
        row["mu_obs"] = number(r.mu_obs);
        row["sigma"] = number(r.sigma);
        row["mu_C"] = number(r.mu_C);
        row["Delta_mu"] = number(r.Delta_mu);
        row["pull"] = number(r.pull);
        row["chi2"] = number(r.chi2);
        rows.push_back(row);
    }
    Json evolution = Json::array();
    for (const EvolutionRow& r : fit.evolution) {
        Json row;
        row["z"] = number(r.z);
        // As in the printed table, G is a ratio to its value at z = 0, whereas c and H are
        // absolute.
        row["G_ratio"] = number(r.G_ratio);
        row["c"] = number(r.c);
        row["H"] = number(r.H);
        evolution.push_back(row);
    }
    Json j;
    j["params"] = params_data(fit.params);
    j["rows"] = rows;
    j["chi2_total"] = number(fit.chi2_total);
    j["degrees_of_freedom"] = fit.degrees_of_freedom;
    j["reduced_chi2"] = number(fit.reduced_chi2);
    j["reduced_chi2_grade"] = fit.reduced_chi2_grade;
    j["mean_residual"] = number(fit.mean_residual);
    j["mean_abs_residual"] = number(fit.mean_abs_residual);
    // Each inner brace pair is a key and its value, which makes fits an object keyed by quantity
    // rather than a list.
    j["fits"] = {{"G", report::regression(fit.fits.G)},
                 {"c", report::regression(fit.fits.c)},
                 {"H", report::regression(fit.fits.H)}};
    j["evolution"] = evolution;
    j["verdict"] = verdict_name(fit.verdict);
    return j;
}

// The percent is the share of the 15 stored constants, so a count of 3 comes with 20.
Json grade_count(const GradeCount& g)
{
    return {{"count", g.count}, {"percent", number(g.percent)}};
}

Json constants_data(const ConstantFits& fits)
{
    Json rows = Json::array();
    for (const GradedConstant& r : fits.rows) {
        Json row;
        row["name"] = r.name;
        row["codata_value"] = number(r.codata_value);
        row["dn_fitted_value"] = number(r.dn_fitted_value);
        row["rel_error"] = number(r.rel_error);
        row["rel_error_from_values"] = number(r.rel_error_from_values);
        row["grade"] = constant_grade_text(r.grade);
        rows.push_back(row);
    }
    Json j;
    j["rows"] = rows;
    j["perfect"] = grade_count(fits.perfect);
    j["excellent"] = grade_count(fits.excellent);
    j["good"] = grade_count(fits.good);
    j["acceptable"] = grade_count(fits.acceptable);
    j["poor"] = grade_count(fits.poor);
    // Already a percentage, covering the perfect, excellent and good grades together: 12 such
    // constants out of 15 give 80.
    j["pass_rate"] = number(fits.pass_rate);
    j["verdict"] = verdict_name(fits.verdict);
    return j;
}

}  // namespace

// Joins both sections under one object. main() calls this through forms.data with the same two
// records the text printers use, so neither section is computed again for the JSON.
Json report_data(const SupernovaFit& fit, const ConstantFits& constants)
{
    Json j;
    j["report"] = "unification_report";
    j["edition"] = "first_edition";
    j["supernova_fit"] = supernova_data(fit);
    j["constant_fits"] = constants_data(constants);
    return j;
}

}  // namespace unification
