// What hubble_fit makes of a comparison: the table (text), the JSON
// document (--json) and the figure (--plot).
#pragma once

#include "sn_fit/comparison.hpp"

#include "svg_figure.hpp"

#include <string>
#include <vector>

namespace hubble_fit {

// How the outputs name the data: the files as given, or the shipped files
// by their names alone (so that the output does not depend on where the
// program is installed).
struct DataNames {
    std::string table;
    std::string covariance;  // empty: none
};

// The table and its notes, lines ending in "\n".
std::string table_text(const DataNames& names, const sn_fit::Dataset& data,
                       const std::vector<sn_fit::ComparedModel>& rows);

// The JSON document, indented by two spaces, ending in a newline.
std::string json_text(const DataNames& names, const sn_fit::Dataset& data,
                      const std::vector<sn_fit::ComparedModel>& rows);

// The Hubble diagram with the best-fit curves and the residuals against the
// flat LCDM fit.
figure::Figure hubble_diagram(const sn_fit::Dataset& data,
                              const std::vector<sn_fit::ComparedModel>& rows);

}  // namespace hubble_fit
