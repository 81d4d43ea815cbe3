/*
 * Builds the reports' JSON values, passing each fit statistic through number so that a degenerate
 * fit still gives a valid document.
 */
#include "report_json.hpp"

#include <cmath>

namespace report {

Json number(double value)
{
    if (!std::isfinite(value)) {
        return Json(nullptr);
    }
    return Json(value);
}

Json regression(const dn_model::RegressionResult& fit)
{
    Json j;
    j["slope"] = number(fit.slope);
    j["intercept"] = number(fit.intercept);
    j["r_squared"] = number(fit.r_squared);
    j["std_err"] = number(fit.std_err);
    return j;
}

std::string json_text(const Json& document) { return document.dump(2) + "\n"; }

}  // namespace report
