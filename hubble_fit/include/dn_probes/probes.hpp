// The probes the programs know, one unit each (dn_probes/probes/), and the
// list of their kinds in the order the programs run them (the default
// run's, the help's).  A new probe is its own unit, its data and its tests,
// and one entry here: its header and its kind in the list.
#pragma once

#include "dn_probes/probe.hpp"
#include "dn_probes/probes/bao.hpp"
#include "dn_probes/probes/chronometers.hpp"
#include "dn_probes/probes/cmb.hpp"
#include "dn_probes/probes/data_vector.hpp"
#include "dn_probes/probes/gdot.hpp"
#include "dn_probes/probes/supernovae.hpp"
#include "dn_probes/probes/union3.hpp"

#include <vector>

namespace dn_probes {

inline const std::vector<const ProbeKind*>& probe_kinds()
{
    static const std::vector<const ProbeKind*> kinds = {
        &supernova_kind(),   &union3_kind(), &bao_kind(),         &cmb_kind(),
        &chronometer_kind(), &gdot_kind(),   &data_vector_kind(),
    };
    return kinds;
}

}  // namespace dn_probes
