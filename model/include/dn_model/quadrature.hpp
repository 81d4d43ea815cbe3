// The cumulative quadrature of the array distances (distances.hpp):
// integral_0^z f for many z from f at a few fixed nodes.
//
// The nodes lie in u = ln(1 + z), where dz = (1 + z) du and the editions'
// c/H are powers of 1 + z, exponentials in u.  The range 0 < u <= ln 1101
// is cut into panels of width h = 0.625: panel j spans u_j < u <= u_(j+1),
// u_j = j h, i.e. e_j < z <= e_(j+1) with e_j = exp_cr(j h) - 1.  Each
// panel holds the 24 Gauss-Legendre nodes of its interval in u, so the
// nodes depend only on the largest redshift asked for, never on how many
// there are: 48 nodes up to z = 2.49, 288 up to z = 1100.  A node's z is
// exp_cr(u) - 1, so that 1 + z is exp_cr(u) exactly (Grid::log_nodes holds
// the u, for Rates).
//
// On a panel [a, b] in u, with s = (2u - (a + b)) / (b - a), a function F
// of u is represented by its interpolant at the nodes, written in
// Legendre polynomials,
//
//   F(s) ~ sum_m (2m + 1)/2 g_m P_m(s),   g_m = sum_k w_k P_m(x_k) F(x_k),
//
// whose integral over the whole panel is the Gauss rule, (b - a)/2 g_0, and
// up to a u inside it (s its coordinate)
//
//   integral_a^u F = (b - a)/2 sum_m R_m(s) g_m,
//   R_0 = (s + 1)/2,  R_m = (2m + 1) (s + 1)(s - 1) P_m'(s) / (2 m (m + 1)),
//
// from integral_-1^s P_m = (s^2 - 1) P_m'(s) / (m (m + 1)), with P_m and
// P_m' by their three-term recurrences.  For integral_0^z f dz the
// integrand is F = f (1 + z) at the nodes.  The factors R_m depend on z
// alone, through u = ln(1 + z) to an ulp (small z included; place_of makes
// them; a caller that integrates many f up to the same z keeps the Place);
// a z at a panel's end has R = (1, 0, ..., 0), so its integral is the
// running sum of the Gauss rule, bit for bit.  The integrals at the z given
// are
//
//   running_j + (b_j - a_j)/2 sum_m R_m g_m(j),   running_j = sum_(i<j) Gauss rule of panel i
//
// The error is that of interpolation at 24 Gauss nodes on a panel 0.3125
// in half-width: flat LCDM's c/H is singular where H^2 = 0, at Im u = pi/3
// (3.4 half-widths from the real axis), the editions' at Im u = pi/n_m,
// n_m = 3 + alpha + beta (2.3 half-widths for n_m = 4.4).  Measured in
// doubles against long-double integrals over 0 < z <= 1100: within 9e-16
// relative for flat LCDM with 0.05 <= Om <= 1, and within 2e-15 for the
// editions with n_m <= 5 (their fits reach n_m = 4.7; 16 nodes on panels
// of 0.25, 80 up to z = 2.49, gave 8e-16 and 1.2e-15); for n_m = 6.5,
// 4e-13 (7e-15 before).  For
// f = (1 + z)^p, -6 <= p <= 3, at z from 1e-4 to 1100 the integrals lie
// within 3.3e-15 relative of the exact ones (tests/model/distances_test.cpp
// holds them to 1e-14).  The table of w_k P_m(x_k) is made in double-double
// at the exact nodes: near a panel's ends the sums are multiplied by up to
// m (m + 1) / 2 = 276, and rounded nodes or a recurrence in doubles would
// cost a digit there.
//
// The same sums g_m of values v at the nodes give v between them, the
// interpolant in u
//
//   v(z) ~ sum_m Q_m(s) g_m,   Q_m = (2m + 1)/2 P_m(s)          (Interpolant)
//
// for a smooth v known at the nodes only, to the same accuracy.
//
// A value at z depends on z and f alone, not on the other redshifts of a
// call: a grid up to a larger z only adds panels.  Everything is made of
// +, -, *, / and the correctly rounded exp and ln of portable_math, so the
// bits are the same on every platform.
#pragma once

#include "dn_model/redshift_domain.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>  // std::domain_error, which the functions below throw
#include <vector>

namespace dn_model::quadrature {

constexpr std::size_t panel_nodes = 24;  // a multiple of 4 (interleaved sums)

// The panels from z = 0 up to the one holding z_max.
struct Grid {
    std::vector<double> nodes;        // z = exp_cr(u) - 1, panel_nodes per panel, ascending
    std::vector<double> log_nodes;    // the nodes' u = ln(1 + z), for Rates (rates.hpp)
    std::vector<double> edges;        // e_0 = 0, ..., the end of the last panel, in z
    std::vector<double> half_widths;  // (b - a)/2 of each panel, in u
};

// Where a redshift lies on a grid: its panel j (e_j < z <= e_(j+1)) and
// the factors of its panel, the R_m of its partial integral (a Place,
// place_of) or the Q_m of the interpolant (a Point, point_of).
struct PanelFactors {
    std::size_t panel;
    std::array<double, panel_nodes> factors;
};
using Place = PanelFactors;
using Point = PanelFactors;

// The grid up to z_max.  Throws std::domain_error "a quadrature grid up to
// z = Z: z must satisfy 0 < z <= 1100" for any z_max outside the redshift
// domain (redshift_domain.hpp), NaN and infinities included.
Grid grid_up_to(double z_max);

// The place of z, 0 < z <= grid.edges.back() (std::domain_error beyond).
Place place_of(const Grid& grid, double z);

// f's Legendre sums on every panel and the running sums of the Gauss rule,
// from f at the grid's nodes; then integral_0^z f at any place on the grid.
class Integrals {
public:
    // The grid must outlive the Integrals (a temporary grid is refused).
    Integrals(const Grid& grid, const double* f);
    Integrals(Grid&&, const double*) = delete;
    double at(const Place& place) const;

private:
    const Grid& grid_;
    // panel_nodes sums a panel, then the running sums: before each panel,
    // and the total.
    std::vector<double> sums_;
};

// The point of z, 0 < z <= grid.edges.back() (std::domain_error beyond).
Point point_of(const Grid& grid, double z);

// What a point is made from: the panel of z and s = (u - (a + b)/2) /
// ((b - a)/2) on it (u = ln(1 + z)), 16 bytes where a Point takes 200, for
// callers that keep many redshifts and make their factors when they need
// them.
struct PanelCoordinate {
    std::size_t panel;
    double s;
};

// The coordinate of z (as point_of, which is point_at(panel_coordinate)).
PanelCoordinate panel_coordinate(const Grid& grid, double z);
Point point_at(const PanelCoordinate& coordinate);

// The interpolant of v (one value per node of the grid) at any point.
class Interpolant {
public:
    Interpolant(const Grid& grid, const double* v);
    double at(const Point& point) const;
    // at(point_at(coordinate)), the factors made on the way: the same bits.
    double at(const PanelCoordinate& coordinate) const;
    // The same at coordinates[0..count-1], the value at coordinates[i]
    // into out[order[i]]; quickest with the coordinates in runs of one
    // panel (several points of a run are taken side by side).
    void at(const PanelCoordinate* coordinates, std::size_t count, const std::uint32_t* order,
            double* out) const;

private:
    std::vector<double> g_;  // panel_nodes per panel
};

// integral_0^z f at z[0..n-1] into out[0..n-1], in one pass: the grid up
// to the largest z, fill(grid, f) writing f at its nodes, then each z's
// place.  The redshifts are checked as grid_up_to and place_of check them.
template <typename Fill>
void integrals_at(const double* z, std::size_t n, double* out, Fill&& fill)
{
    if (n == 0)
        return;
    const Grid grid = grid_up_to(*std::max_element(z, z + n));
    std::vector<double> f(grid.nodes.size());
    fill(grid, f.data());
    const Integrals integrals(grid, f.data());
    for (std::size_t i = 0; i < n; ++i)
        out[i] = integrals.at(place_of(grid, z[i]));
}

}  // namespace dn_model::quadrature
