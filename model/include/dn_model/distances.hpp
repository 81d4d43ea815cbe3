// Distances of many redshifts in one cumulative pass.
//
// distance.hpp's luminosity_distance integrates c/H with 1001 nodes for
// every redshift; these functions integrate it once over the sorted
// distinct redshifts given, by Gauss-Legendre quadrature, with c/H from
// rates.hpp:
//
//   - each gap between neighbouring distinct redshifts (and from 0 to the
//     smallest) is cut into ceil(gap / 0.025) panels of equal width, the
//     last ending at the redshift exactly; each panel is integrated with 4
//     Gauss-Legendre nodes, or 2 where the gap is narrower than 0.002;
//   - the panels' sums are added up in ascending z with a compensated
//     (Neumaier) sum, so that millions of gaps lose no accuracy;
//
//   D_M = integral_0^z c/H dz'         comoving distance, Mpc
//   d_L = (z + 1) * D_M                luminosity distance, Mpc
//   mu  = log10_cr(d_L) * 5 + 25       distance modulus, mag
//
// The result for a redshift depends on the set of distinct redshifts given,
// not on their order or repetitions: any permutation of an array gives each
// element the same bits, and equal redshifts get equal values.
//
// Accuracy, measured by tests/model/distances_test.cpp (it prints them):
//
//   against                                  redshifts           largest |mu difference|
//   an integral of the closed form in long
//     double (8-node Gauss-Legendre)         309 in 0 < z <= 1100     1.0e-14 mag
//   distance_modulus (its 1001-node
//     trapezoid)                             101 in 0 < z <= 2.5      1.6e-7 mag
//
// for the stored records of both editions (and one with beta = -0.7,
// gamma = 1.8 against the integral).  The tests hold them to 1e-12 mag and
// 2.5e-7 mag.  The second is the trapezoid's own error, which grows as z^2
// beyond z = 2.5.
//
// Domain: every redshift must satisfy 0 < z <= max_redshift (1100, the
// redshift of last scattering).  Anything else, NaN and infinities
// included, throws std::domain_error naming the first such element and its
// index, before anything is computed or written.
//
// Cost: one sort of the redshifts (skipped when they come sorted), and
// at most 4 (40 z_max + m) evaluations of c/H, three correctly rounded
// calls each, for m distinct redshifts up to z_max: at most 176,000 + 4 m
// (2 m where the redshifts lie closer than 0.002, as in dense arrays).  A
// call allocates 4 words per redshift when they come unsorted (the sort's
// two buffers), and 1 more when no comoving distances are asked for.  The
// functions are pure and may run in several threads at once.
#pragma once

#include "dn_model/cosmology.hpp"

#include <cstddef>
#include <vector>

namespace dn_model {

// The largest redshift the array functions accept.
inline constexpr double max_redshift = 1100.0;

// Where the array functions write: any pointer may be null, and each
// non-null one receives one value per redshift, in the input's order.  They
// must not overlap the redshifts.
struct DistanceArrays {
    double* comoving = nullptr;    // D_M, Mpc
    double* luminosity = nullptr;  // d_L, Mpc
    double* modulus = nullptr;     // mu, mag
};

namespace first_edition {

// D_M, d_L and mu of z[0..n-1], written where out points.
void distances(const double* z, std::size_t n, const KrelParams& p, const DistanceArrays& out);

std::vector<double> comoving_distances(const std::vector<double>& z, const KrelParams& p);
std::vector<double> luminosity_distances(const std::vector<double>& z, const KrelParams& p);
std::vector<double> distance_moduli(const std::vector<double>& z, const KrelParams& p);

}  // namespace first_edition

namespace micro_tuned {

// D_M, d_L and mu of z[0..n-1], written where out points.
void distances(const double* z, std::size_t n, const KrelParams& p, const DistanceArrays& out);

std::vector<double> comoving_distances(const std::vector<double>& z, const KrelParams& p);
std::vector<double> luminosity_distances(const std::vector<double>& z, const KrelParams& p);
std::vector<double> distance_moduli(const std::vector<double>& z, const KrelParams& p);

}  // namespace micro_tuned

}  // namespace dn_model
