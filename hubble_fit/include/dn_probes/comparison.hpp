// The comparison hubble_fit prints: flat LambdaCDM with Om free, then each
// dn_model edition at its stored record and refitted, every one with the
// probes' nuisances profiled out, scored by AIC and BIC against flat
// LambdaCDM; for each probe alone and for all of them together.
#pragma once

#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/dataset.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/models.hpp"

#include <memory>
#include <string>
#include <vector>

namespace dn_probes {

// What a row is: flat LCDM (the reference), an edition's stored record, its
// refit of beta and gamma with the matter density held, or its refit of the
// full free set.
enum class RowKind { reference, stored, matter_held, refitted };

struct ComparedModel {
    std::string label;  // "flat LCDM", "first edition, stored", ...
    RowKind kind = RowKind::reference;
    std::shared_ptr<const Model> model;
    FitResult fit;
    double delta_aic = 0.0;  // AIC - AIC(flat LCDM)
    double delta_bic = 0.0;  // BIC - BIC(flat LCDM)
    std::string reading;     // evidence_reading(delta_bic), or "reference"
    // Names of the free set that the probes do not constrain (held at their
    // stored values), and whether the data were too few to refit at all.
    std::vector<std::string> held;
    bool too_few_data = false;
    // A default free set that these data cannot determine (a singular
    // curvature matrix): the row is the stored record, and says so.
    std::vector<std::string> undetermined;
};

// Each edition's free set for its full refit, and whether the refit of beta
// and gamma alone (the matter density held: 0.3 G(0) in the first edition,
// Om_m in the micro-tuned one) is a row of its own.
struct FreeSets {
    std::vector<std::string> first;  // default beta, gamma, k
    std::vector<std::string> micro;  // default beta, gamma, Om_m
    bool matter_held_rows = true;
    // Given by the user (--free): a set the data cannot determine is an
    // error.  The default sets are only tried: such a row is left at the
    // stored record (ComparedModel::undetermined).
    bool given = false;
};

// The default sets: each edition's matter amplitude free beside beta and
// gamma (the first edition's through k, which enters G(0) = Omega0 k^2 r0 /
// s0), with the matter-held rows.
FreeSets default_free_sets();

// --free: "NAMES" (each edition frees those of NAMES its record has, and a
// name neither has is an error) or "first:NAMES;micro:NAMES" (either or
// both; an edition not named keeps its default set, and a name its record
// lacks is an error naming the edition).  The matter-held rows are kept
// where the edition's set is not beta,gamma itself.  Throws InputError.
FreeSets parse_free_sets(const std::string& text);

// The rows, in this order: flat LCDM; for the first edition, then the
// micro-tuned one, its stored record, its refit of beta and gamma (with
// matter_held_rows, unless its set is beta, gamma) and its refit of its full
// set.  An edition with none of its names free is "refitted" with nothing
// free.  With `hold`, a name that does not change the probes' chi^2 is held
// (ComparedModel::held) and where the data are not more than the
// parameters nothing is refitted; without it, both are errors.  Throws
// InputError as fit() does.
std::vector<ComparedModel> compare_models(const Likelihood& likelihood, const FreeSets& free,
                                          bool hold = false);
// The same with each edition freeing the names of `free` its record has
// (empty: beta, gamma), with no matter-held rows: five rows.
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
    // The joint rows of another likelihood, the same probes with another
    // supernova compilation (Union3 for Pantheon); empty without one.
    Likelihood alternative;
    std::vector<ComparedModel> alternative_joint;
    // The probes under an assumption, set beside the joint rows (or the last
    // probe's rows), never fitted.
    std::vector<AssumedProbe> assumed;
};

Confrontation confront(const Likelihood& likelihood, const FreeSets& free = default_free_sets(),
                       const Likelihood* alternative = nullptr);

// What an edition's row leaves of the model: the exponents of G and c,
// n_G = alpha + beta and n_c = alpha gamma, and their errors from the fit's
// covariance (0 for a stored record; NaN for flat LCDM, which has neither).
struct Exponents {
    double n_G = 0.0;
    double n_G_error = 0.0;
    double n_c = 0.0;
    double n_c_error = 0.0;
};
Exponents exponents_of(const ComparedModel& row);

// Checks that every name belongs to one edition's record at least; throws
// InputError naming both records' parameters otherwise.
void check_free_names(const std::vector<std::string>& free);

}  // namespace dn_probes
