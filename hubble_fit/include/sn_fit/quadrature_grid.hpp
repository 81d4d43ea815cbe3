// The cumulative quadrature of the fits (distance.hpp): dn_model's fixed
// panels (dn_model/quadrature.hpp), 16 Gauss-Legendre nodes to a panel of
// width 0.25 in ln(1 + z), and the places of a data set's redshifts on them,
// made once.  80 nodes serve any number of redshifts up to z = 2.49, 464 up
// to z = 1100, and the integrals lie within 4e-15 relative of the exact
// ones.
#pragma once

#include "dn_model/quadrature.hpp"

#include <cstddef>
#include <vector>

namespace sn_fit::detail {

struct QuadratureGrid : dn_model::quadrature::Grid {
    std::vector<dn_model::quadrature::Place> places;  // one for each z given, in order
};

// The grid for the redshifts z (any order, each 0 < z <= max_redshift of
// dataset.hpp; InputError otherwise).  With no z it has no panel.
QuadratureGrid quadrature_grid(const std::vector<double>& z);

// integral_0^z f at each z the grid was made for, from f at its nodes.
std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f);
// The same into out[0..places.size()-1], f[0..nodes.size()-1] at the nodes.
void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out);

}  // namespace sn_fit::detail
