// The comparison hubble_fit prints: flat LambdaCDM with Om free, then each
// dn_model edition at its stored record and refitted, every one with the
// probes' nuisances profiled out, scored by AIC and BIC against flat
// LambdaCDM; for each probe alone and for all of them together.
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/models.hpp"

#include <memory>
#include <string>
#include <vector>

namespace dn_probes {

struct ComparedModel {
    std::string label;  // "flat LCDM", "first edition, stored", ...
    std::shared_ptr<const Model> model;
    FitResult fit;
    double delta_aic = 0.0;  // AIC - AIC(flat LCDM)
    double delta_bic = 0.0;  // BIC - BIC(flat LCDM)
    std::string reading;     // evidence_reading(delta_bic), or "reference"
    // Names of the free set that the probes do not constrain (held at their
    // stored values), and whether the data were too few to refit at all.
    std::vector<std::string> held;
    bool too_few_data = false;
};

// The five rows, in this order: flat LCDM; first edition stored and
// refitted; micro-tuned edition stored and refitted.  `free` names the
// editions' free parameters (empty: each edition's default_free()); each
// edition frees those its record has (Om_m and Om_de only the micro-tuned
// one; an edition with none of them is "refitted" with nothing free).  With
// `hold`, a name that does not change the probes' chi^2 is held
// (ComparedModel::held) and where the data are not more than the
// parameters nothing is refitted; without it, both are errors.  Throws
// InputError for a name no record has, and as fit() does.
std::vector<ComparedModel> compare_models(const Likelihood& likelihood,
                                          const std::vector<std::string>& free = {},
                                          bool hold = false);
std::vector<ComparedModel> compare_models(const Dataset& data,
                                          const std::vector<std::string>& free = {});

// The rows for each probe alone, in the likelihood's order, and, with more
// than one probe, for all of them together.  Each probe alone holds what it
// does not constrain (compare_models' `hold`), except the supernovae run
// by themselves, which refuse it.
struct Confrontation {
    Likelihood likelihood;
    std::vector<std::vector<ComparedModel>> single;
    std::vector<ComparedModel> joint;  // empty with one probe
};

Confrontation confront(const Likelihood& likelihood, const std::vector<std::string>& free = {});

// Checks that every name belongs to one edition's record at least; throws
// InputError naming both records' parameters otherwise.
void check_free_names(const std::vector<std::string>& free);

}  // namespace dn_probes
