// What hubble_fit makes of a confrontation: the tables (text), the JSON
// document (--json) and the figure (--plot), each from the probes' own
// pieces (dn_probes/probe.hpp).
#pragma once

#include "dn_probes/comparison.hpp"

#include "svg_figure.hpp"

#include <string>

namespace hubble_fit {

// The tables, their notes and, with several probes, the verdict; lines
// ending in "\n".  A probe run alone may have a report of its own (the
// supernovae's one table).
std::string report_text(const dn_probes::Confrontation& result);

// The JSON document, indented by two spaces, ending in a newline.
std::string json_text(const dn_probes::Confrontation& result);

// One panel or more per probe; a probe run alone may have a figure of its
// own (the supernovae's Hubble diagram).
figure::Figure figure_of(const dn_probes::Confrontation& result);

}  // namespace hubble_fit
