/*
 * Makes a probe on shipped data from its key by a search through the probe kinds, with "bao+cmb"
 * handled apart as a join of two.
 */
#include "dn_probes/shipped_probes.hpp"

#include "dn_probes/input_error.hpp"
#include "dn_probes/probes.hpp"

namespace dn_probes {

std::shared_ptr<const Probe> shipped_probe(const std::string& key)
{
    if (key == "bao+cmb")
        return cmb_kind().join(bao_kind().make({}));
    std::string keys;
    for (const ProbeKind* kind : probe_kinds()) {
        if (kind->joins != nullptr || (!kind->shipped && kind->excludes == nullptr))
            continue;  // the CMB point (bao+cmb), or the data vector (files only)
        if (key == kind->key)
            return kind->make({});
        // Gathered as the search goes, so the list is complete once no key has matched.
        keys += std::string(kind->key) + ", ";
    }
    throw InputError("unknown probe '" + key + "' (expected " + keys + "bao+cmb)");
}

}  // namespace dn_probes
