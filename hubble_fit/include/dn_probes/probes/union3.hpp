// The Union3 supernovae (Rubin et al. 2023): 22 nodes whose distance moduli
// carry an arbitrary offset (profiled out as the supernovae's M is), with
// their total covariance: dmb is 0 in every row, the covariance holds every
// error.  A supernova probe (probes/supernovae.hpp) under its own key; never
// run with Pantheon's ("sn"), with which it shares supernovae.
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/probe.hpp"

namespace dn_probes {

// data/union3/lcparam_full.txt with mag_covmat.txt as the total covariance.
Dataset shipped_union3_dataset();
// The same from the given folder of the shipped Union3 files.
Dataset shipped_union3_dataset(const std::string& folder);

// --probes union3: the shipped nodes (no options).
const ProbeKind& union3_kind();

}  // namespace dn_probes
