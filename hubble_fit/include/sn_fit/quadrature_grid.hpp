// The cumulative quadrature grid over sorted redshifts (distance.hpp).
#pragma once

#include <cstddef>
#include <vector>

namespace sn_fit::detail {

struct QuadratureGrid {
    std::vector<double> nodes;
    std::vector<double> log_nodes;  // log_cr(node + 1), for the models (models.hpp)
    std::vector<double> weights;
    std::vector<std::size_t> panel_ends;  // one past each panel's last node
    std::vector<std::size_t> row_panels;  // panels summed for each z given
};

// The grid for the redshifts z (any order, each 0 < z <= max_redshift of
// dataset.hpp; InputError otherwise).  Its size grows with the number of
// distinct redshifts, and by at most 345 panels with their range.
QuadratureGrid quadrature_grid(const std::vector<double>& z);

// integral_0^z f at each z the grid was made for, from f at its nodes.
std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f);
// The same into out[0..z.size()-1], f[0..nodes.size()-1] at the nodes.
void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out);

}  // namespace sn_fit::detail
