// The shipped data as probes, by the keys the program and the Python
// package take.
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/likelihood.hpp"

#include <memory>
#include <string>

namespace dn_probes {

// Union3's 22 nodes with their total covariance (data/union3/: dmb is 0, the
// covariance holds every error).
Dataset shipped_union3_dataset();

// "sn" (Pantheon in 40 bins with their systematic covariance), "union3",
// "bao" (DESI DR2), "bao+cmb" (the same with the CMB acoustic scale), "cc",
// "gdot" (Gdot/G of 2021).  Throws InputError for another key or shipped
// data that cannot be read.
std::shared_ptr<Probe> shipped_probe(const std::string& key);

// Why Union3 and Pantheon are never combined, for the refusals.
inline constexpr const char* union3_with_pantheon =
    "Union3 and Pantheon share supernovae (Union3's 22 nodes are compressed from a sample that "
    "holds most of Pantheon's), so their chi^2 cannot be added: use one of them";

}  // namespace dn_probes
