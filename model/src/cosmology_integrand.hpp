// The integrand of the luminosity distance, c(z) / H(z), with Omega(z)
// computed once for both: the same operations, in the same order, as
// c_z(z, p) / H_z(z, p), which compute it twice.
#pragma once

#include "dn_model/cosmology.hpp"

namespace dn_model {

namespace first_edition {
double c_over_H(double z, const KrelParams& p);
}  // namespace first_edition

namespace micro_tuned {
double c_over_H(double z, const KrelParams& p);
}  // namespace micro_tuned

}  // namespace dn_model
