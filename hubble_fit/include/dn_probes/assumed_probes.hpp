// Measurements that test a model only under an assumption the model itself
// does not make.  They are never part of a chi^2 sum: each is a prediction
// set beside its measurement, with the assumption stated.
//
//   clock   atomic clocks, alphadot/alpha today (per year); if alpha =
//           e^2 / (4 pi eps0 hbar c) varies as 1/c (e, hbar, eps0 fixed):
//           alphadot/alpha = -cdot/c = +(d ln c/dz)(0) H(0), dz/dt = -H(0)
//   quasar  a quasar absorber, Delta alpha/alpha at its z; under the same
//           assumption Delta alpha/alpha = c(0)/c(z) - 1
//   bbn     nucleosynthesis, G/G0 at z = 3e8; if the model's G(z) law holds
//           there, far beyond the distances' domain (z <= 1100); G(z) is in
//           closed form, so no quadrature is needed
//
// The files (data/fine_structure/fine_structure.txt,
// data/nucleosynthesis/g_bbn.txt): one measurement a line, "quantity z value
// sigma unit source", the quantities alphadot_over_alpha (per_year),
// delta_alpha_over_alpha and G_over_G0 (none).
#pragma once

#include "dn_probes/models.hpp"

#include "svg_figure.hpp"

#include <string>
#include <vector>

namespace dn_probes {

struct AssumedProbe {
    const char* key;         // "clock", "quasar", "bbn": the names --probes takes
    const char* title;       // "atomic clocks", ...
    const char* quantity;    // "alphadot/alpha [1/yr]", ...
    const char* assumption;  // "alpha ~ 1/c (e, hbar and eps0 fixed)", ...
    const char* citation;    // "Godun et al. 2014", ...
    std::string source;      // the file as given
    double z = 0.0;
    double value = 0.0;
    double sigma = 0.0;  // > 0
};

// The keys, in the order shipped_assumed_probes() gives them.
const std::vector<std::string>& assumed_probe_keys();
bool is_assumed_probe(const std::string& key);

// Every measurement of the file, in its order.  Throws InputError for a file
// that cannot be read, an unknown quantity, a wrong unit, a field that is
// not a finite number, or a sigma that is not > 0.
std::vector<AssumedProbe> read_assumed_probes(const std::string& path);
// The shipped ones, clock, quasar, bbn.
std::vector<AssumedProbe> shipped_assumed_probes();

// The model's prediction of the probe's quantity at these parameters.
double assumed_prediction(const AssumedProbe& probe, const Model& model,
                          const std::vector<double>& values);

struct ComparedModel;

// The figure's panel of each: every row's pull (prediction - value) / sigma
// on a signed axis with the measurement's +-1 sigma band, its prediction
// beside its name, the assumption in the title.
void add_assumed_panels(const std::vector<AssumedProbe>& probes,
                        const std::vector<ComparedModel>& rows, std::vector<figure::Panel>& panels);

}  // namespace dn_probes
