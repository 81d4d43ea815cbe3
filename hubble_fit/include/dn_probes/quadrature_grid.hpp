// The cumulative quadrature of the fits (distance.hpp): dn_model's fixed
// panels (dn_model/quadrature.hpp), 24 Gauss-Legendre nodes in u = ln(1 + z)
// to a panel of width 0.625 in u, and the places of a data set's redshifts
// on them, made once.  48 nodes serve any number of redshifts up to z =
// 2.49, 288 up to z = 1100, and the integrals lie within 3e-15 relative of
// the exact ones.
#pragma once

#include "dn_model/quadrature.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dn_probes::detail {

struct QuadratureGrid : dn_model::quadrature::Grid {
    std::vector<dn_model::quadrature::Place> places;  // one for each z placed, in order
    // For log10(D(z) / z) (add_log_points): the points of its redshifts, as
    // their panels and coordinates, panel by panel (16 bytes a redshift; the
    // factors, 200 bytes, are made as the interpolant takes them), the index
    // of each among the redshifts given (log_order), and the places of the
    // grid's own nodes.
    std::vector<dn_model::quadrature::PanelCoordinate> log_points;
    std::vector<std::uint32_t> log_order;
    std::vector<dn_model::quadrature::Place> node_places;
};

// Makes the grid ready for log_ratios at z (each within its panels).
void add_log_points(QuadratureGrid& grid, const std::vector<double>& z);

// log10(D(z) / z) at each of the grid's log points, D = integral_0^z f, from
// the integrals of f on the grid: log10 of D / z at the nodes (correctly
// rounded), then its interpolant (dn_model/quadrature.hpp).  Within 1e-14
// of log10(D / z) for these integrands: the supernovae's moduli take it so,
// with one log10 per node instead of one per row.
void log_ratios(const QuadratureGrid& grid, const dn_model::quadrature::Integrals& integrals,
                double* out);

// The grid for the redshifts z (any order, each 0 < z <= max_redshift of
// dataset.hpp; InputError otherwise), with the places of the first `placed`
// of them (200 bytes each), by default all.  With no z it has no panel.
QuadratureGrid quadrature_grid(const std::vector<double>& z);
QuadratureGrid quadrature_grid(const std::vector<double>& z, std::size_t placed);

// integral_0^z f at each z the grid was made for, from f at its nodes.
std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f);
// The same into out[0..places.size()-1], f[0..nodes.size()-1] at the nodes.
void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out);

}  // namespace dn_probes::detail
