// The shipped data as probes, by the keys the program and the Python
// package take.
#pragma once

#include "dn_probes/probe.hpp"

#include <memory>
#include <string>

namespace dn_probes {

// A kind's probe of its shipped data ("sn", "union3", "bao", "cc", "gdot"),
// or "bao+cmb", the BAO with the CMB acoustic scale.  Throws InputError for
// another key or shipped data that cannot be read.
std::shared_ptr<const Probe> shipped_probe(const std::string& key);

}  // namespace dn_probes
