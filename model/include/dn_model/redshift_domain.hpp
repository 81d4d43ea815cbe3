// The redshifts the distances are taken at: 0 < z <= max_redshift, the
// redshift of last scattering, beyond which no model here means anything.
// The one home of that domain, its value and its check, for the model's
// array functions and quadrature grids and for every probe.
#pragma once

namespace dn_model {

inline constexpr double max_redshift = 1100.0;

// False for z <= 0, z > max_redshift, NaN and infinities.
constexpr bool in_redshift_domain(double z) { return z > 0.0 && z <= max_redshift; }

}  // namespace dn_model
