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

// The document as text, indented by two spaces, ending in a newline.
std::string json_text(const Json& document);

}  // namespace report
