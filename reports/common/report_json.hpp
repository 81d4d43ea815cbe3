// Helpers for the reports' JSON documents (--json), written with
// nlohmann-json.
//
// Keys keep the insertion order (ordered_json), so a document lists its
// values in the order the text report prints them.  Numbers are written in
// the shortest form that reads back to the same double; NaN and the
// infinities, which JSON cannot hold, become null.
#pragma once

#include "dn_model.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace report {

using Json = nlohmann::ordered_json;

// The value as a JSON number, or null when it is NaN or infinite.
Json number(double value);

// {"slope", "intercept", "r_squared", "std_err"}.
Json regression(const dn_model::RegressionResult& fit);

// The parameters both editions' records share, in the order both reports
// print them: k, r0, Omega0, s0, alpha, beta, gamma, c0, H0.  Each report
// adds its edition's own fields after them.
template <class KrelParams>
Json shared_params(const KrelParams& p)
{
    Json j;
    j["k"] = number(p.k);
    j["r0"] = number(p.r0);
    j["Omega0"] = number(p.Omega0);
    j["s0"] = number(p.s0);
    j["alpha"] = number(p.alpha);
    j["beta"] = number(p.beta);
    j["gamma"] = number(p.gamma);
    j["c0"] = number(p.c0);
    j["H0"] = number(p.H0);
    return j;
}

// The document as text, indented by two spaces, ending in a newline.
std::string json_text(const Json& document);

}  // namespace report
