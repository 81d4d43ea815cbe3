// The comparison hubble_fit prints: flat LambdaCDM with Om free, then each
// dn_model edition at its stored record and refitted, every one with M
// marginalised, scored by AIC and BIC against flat LambdaCDM.
#pragma once

#include "sn_fit/dataset.hpp"
#include "sn_fit/fit.hpp"
#include "sn_fit/models.hpp"

#include <memory>
#include <string>
#include <vector>

namespace sn_fit {

struct ComparedModel {
    std::string label;  // "flat LCDM", "first edition, stored", ...
    std::shared_ptr<const Model> model;
    FitResult fit;
    double delta_aic = 0.0;  // AIC - AIC(flat LCDM)
    double delta_bic = 0.0;  // BIC - BIC(flat LCDM)
    std::string reading;     // evidence_reading(delta_bic), or "reference"
};

// The five rows, in this order: flat LCDM; first edition stored and
// refitted; micro-tuned edition stored and refitted.  `free` names the
// editions' free parameters (empty: each edition's default_free()); each
// edition frees those its record has (Om_m and Om_de only the micro-tuned
// one; an edition with none of them is "refitted" with nothing free).
// Throws InputError for a name no record has, and as fit() does.
std::vector<ComparedModel> compare_models(const Dataset& data,
                                          const std::vector<std::string>& free = {});

}  // namespace sn_fit
