// Distances of many redshifts in one cumulative pass.
//
// distance.hpp's luminosity_distance integrates c/H with 1001 nodes for
// every redshift; these functions evaluate c/H (from rates.hpp) once at the
// nodes of fixed panels up to the largest redshift given, 24 Gauss-Legendre
// nodes in u = ln(1 + z) to a panel of width 0.625 in u, and integrate up
// to each redshift from there (quadrature.hpp):
//
//   D_M = integral_0^z c/H dz'         comoving distance, Mpc
//   d_L = (z + 1) * D_M                luminosity distance, Mpc
//   mu  = log10_cr(d_L) * 5 + 25       distance modulus, mag
//
// A redshift's result depends on that redshift alone, not on the others
// given, their order or repetitions.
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
// gamma = 1.8 against the integral).  The tests hold them to 2e-14 mag and
// 2.5e-7 mag.  The second is the trapezoid's own error, which grows as z^2
// beyond z = 2.5.
//
// Domain: every redshift must satisfy 0 < z <= max_redshift (1100, the
// redshift of last scattering).  Anything else, NaN and infinities
// included, throws std::domain_error naming the first such element and its
// index, before anything is computed or written.
//
// Cost: c/H at 48 nodes for redshifts up to 2.49, at most 288 up to 1100
// (two correctly rounded calls each), then for each redshift its panel
// and partial-panel factors (two log_cr and 24 steps of two recurrences) and
// a log10_cr; no sort, and no memory per redshift beyond the outputs (one
// word per redshift when no comoving distances are asked for).  The
// functions are pure and may run in several threads at once.
#pragma once

#include "dn_model/cosmology.hpp"
#include "dn_model/redshift_domain.hpp"

#include <cstddef>
#include <stdexcept>  // std::domain_error, which the functions below throw
#include <vector>

namespace dn_model {

// The array functions accept the redshifts of redshift_domain.hpp.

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
