// Distance moduli of many redshifts in one pass.
//
// The integral of c/H from 0 to every redshift of a data set comes from one
// cumulative Gauss-Legendre quadrature on fixed panels, 24 nodes to a panel
// of width 0.625 in u = ln(1 + z) (quadrature_grid.hpp): 48 nodes for any
// number of redshifts up to z = 2.49, 288 up to z = 1100, and an integral
// within about 3e-15 relative of the exact one (for flat LCDM's agreement with
// astropy see docs/hubble_fit.md), where the model library's 1001-node
// trapezoid rule (dn_model::distance_modulus) lies up to 1.6e-7 mag above
// the exact value for z <= 2.5 with the stored records.
//
//   d_L = (1 + zhel) * integral_0^z c/H dz     [Mpc]
//   mu  = log10(d_L) * 5 + 25                  [mag]
//
// Every function here takes redshifts 0 < z <= max_redshift (1100) only:
// z <= 0, NaN, infinities and larger z are an InputError naming the value,
// never a NaN or an infinite result.  (The model library's own per-edition
// functions differ: they validate nothing, and give -inf at z = 0 and NaN
// below it.)
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/models.hpp"

#include <vector>

namespace dn_probes {

// mu = log10((zhel + 1) * D) * 5 + 25 for D = integral_0^z c/H dz (Mpc),
// log10 correctly rounded: the modulus of every function here and of the
// supernovae's chi^2.
double modulus_of(double comoving, double zhel);

// mu at every row of the data set, in row order.
std::vector<double> distance_moduli(const Model& model, const std::vector<double>& values,
                                    const Dataset& data);

// mu at each z (zhel = z), in the order given.
std::vector<double> distance_moduli(const Model& model, const std::vector<double>& values,
                                    const std::vector<double>& z);

// Flat LambdaCDM's distance modulus at z (zhel = z) for Om and H0 (km/s/Mpc).
double flat_lcdm_distance_modulus(double z, double Om, double H0 = 70.0);

}  // namespace dn_probes
