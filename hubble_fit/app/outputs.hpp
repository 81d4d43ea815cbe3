// What hubble_fit makes of a confrontation: the tables (text), the JSON
// document (--json) and the figure (--plot).
#pragma once

#include "dn_probes/comparison.hpp"

#include "svg_figure.hpp"

#include <string>
#include <vector>

namespace hubble_fit {

// How the outputs name the data: the files as given, or the shipped files
// by their names alone (so that the output does not depend on where the
// program is installed), and what was done to the supernova table.
struct DataNames {
    std::string table;
    std::string covariance;  // empty: none
    bool covariance_total = false;
    std::string z_column = "zcmb";
    std::string mu_column = "mb";
    std::string selection;  // selection_text(), or empty
    bool bao_shipped = false;
    bool cc_shipped = false;
    bool gdot_shipped = false;
};

// What the supernova table's mu column holds, by its name: a peak magnitude
// (m..., the nuisance is M), a distance modulus (mu..., the nuisance is an
// offset of the moduli, not M), or neither known (an offset).
enum class MuColumn { magnitude, distance_modulus, unknown };
MuColumn mu_column_kind(const std::string& name);

// The tables, their notes and, with several probes, the verdict; lines
// ending in "\n".  With the supernovae alone, the one table of
// table_text().
std::string report_text(const DataNames& names, const dn_probes::Confrontation& result);

// The supernovae's table and its notes.
std::string table_text(const DataNames& names, const dn_probes::Dataset& data,
                       const std::vector<dn_probes::ComparedModel>& rows);

// The JSON document, indented by two spaces, ending in a newline.
std::string json_text(const DataNames& names, const dn_probes::Confrontation& result);

// With the supernovae alone, the Hubble diagram; else one panel per probe.
figure::Figure figure_of(const DataNames& names, const dn_probes::Confrontation& result);

// The Hubble diagram with the best-fit curves and the residuals against the
// flat LCDM fit.
figure::Figure hubble_diagram(const DataNames& names, const dn_probes::Dataset& data,
                              const std::vector<dn_probes::ComparedModel>& rows);

}  // namespace hubble_fit
