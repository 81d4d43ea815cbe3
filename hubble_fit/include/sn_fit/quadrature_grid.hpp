// The cumulative quadrature grid (distance.hpp): integral_0^z f for many z
// from f at a few fixed nodes.
//
// The range 0 < z <= 1100 is cut into panels of equal width in ln(1 + z):
// panel j spans e_j < z <= e_(j+1), e_j = exp(j h) - 1, h = 0.25.  Each
// panel holds the 16 Gauss-Legendre nodes of its interval, so the nodes
// depend only on the largest redshift asked for, never on how many there
// are: 80 nodes up to z = 2.49, 464 up to z = 1100.
//
// On a panel [a, b], with t = (2z - (a + b)) / (b - a), f is represented by
// its interpolant at the nodes, written in Legendre polynomials,
//
//   f(t) ~ sum_m (2m + 1)/2 g_m P_m(t),   g_m = sum_k w_k P_m(x_k) f(x_k),
//
// whose integral over the whole panel is the Gauss rule, (b - a)/2 g_0, and
// up to a redshift inside it (s its t)
//
//   integral_a^z f = (b - a)/2 sum_m R_m(s) g_m,
//   R_0 = (s + 1)/2,  R_m = (2m + 1) (s + 1)(s - 1) P_m'(s) / (2 m (m + 1)),
//
// from integral_-1^s P_m = (s^2 - 1) P_m'(s) / (m (m + 1)).  The factors R_m
// depend on z alone and are made once with the grid (Place); a z at a
// panel's end has R = (1, 0, ..., 0), so its integral is the running sum of
// the Gauss rule, bit for bit.  The integrals at the z given are
//
//   running_j + (b_j - a_j)/2 sum_m R_m g_m(j),   running_j = sum_(i<j) Gauss rule of panel i
//
// The error is that of interpolation at 16 Gauss nodes on a panel whose
// width is 0.28 (1 + a): the nearest singularity of c/H (at z = -1, or
// where H^2 = 0) lies about 8 half-widths from the panel's middle, so the
// error falls as 16^-16.  For f = (1 + z)^p, -6 <= p <= 3, at z from 1e-4 to
// 1100, the integrals lie within 4e-15 relative of the exact ones
// (tests/hubble_fit/sn_fit_test.cpp holds them to 1e-14).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace sn_fit::detail {

constexpr std::size_t panel_nodes = 16;

// Where a redshift lies on the grid: its panel j (e_j < z <= e_(j+1)) and
// the factors R_m of its partial panel.
struct Place {
    std::size_t panel;
    std::array<double, panel_nodes> factors;
};

struct QuadratureGrid {
    std::vector<double> nodes;        // panel_nodes per panel, in ascending z
    std::vector<double> log_nodes;    // log_cr(node + 1), for the models (models.hpp)
    std::vector<double> edges;        // e_0 = 0, ..., the end of the last panel
    std::vector<double> half_widths;  // (b - a)/2 of each panel
    std::vector<Place> places;        // one for each z given, in the order given
};

// The grid for the redshifts z (any order, each 0 < z <= max_redshift of
// dataset.hpp; InputError otherwise).  With no z it has no panel.
QuadratureGrid quadrature_grid(const std::vector<double>& z);

// The grid's panels up to z_max (0 < z_max <= max_redshift), no places.
QuadratureGrid panel_grid(double z_max);

// integral_0^z f at each z the grid was made for, from f at its nodes.
std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f);
// The same into out[0..places.size()-1], f[0..nodes.size()-1] at the nodes.
void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out);

// integral_0^z f at z[0..n-1] (each 0 < z <= the grid's last panel end),
// their places found on the way: for many redshifts used once.
void integrals_at(const QuadratureGrid& grid, const double* f, const double* z, std::size_t n,
                  double* out);

}  // namespace sn_fit::detail
