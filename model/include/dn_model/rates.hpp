// c(z), H(z) and c(z)/H(z) at many nodes, for one record: fewer correctly
// rounded calls than c_z and H_z make, in another order.
//
// Both editions' c and H depend on z only through powers of (z + 1):
//
//   Omega / Omega0 = (z + 1)^alpha          G / G0 = (z + 1)^(alpha + beta)
//   c = ((z + 1)^(alpha gamma) c0) (299792.458 / c0)
//   G (z + 1)^3 = G0 (z + 1)^(3 + (alpha + beta)),  G0 = (((Omega0 k) k) r0) / s0
//
// so a node costs one logarithm and one exponential per power:
//
//   L   = ln(z + 1)                                           log_cr
//   E_c = exp(n_c L),  n_c = alpha * gamma                    exp_cr
//   E_m = exp(n_m L),  n_m = (alpha + beta) + 3.0             exp_cr
//   c   = (E_c * c0) * (299792.458 / c0)                        km/s
//   H   = sqrt(((G0 * 0.3) * E_m + 0.7) * (H0 * H0))           first edition
//   H   = sqrt((E_m * Om_m + Om_de) * (H0 * H0))               micro-tuned
//   c/H = c / H
//
// c and H take two correctly rounded calls each and c/H three, where c_z
// takes two pow_cr, H_z three and c_z / H_z five (four where Omega is
// shared, as in distance.hpp).  The exponents follow the formulas: the
// micro-tuned record's stored n_G, n_c and n_H are not read.
//
// The values are not the bits of c_z and H_z, which raise a = 1/(z + 1) and
// z + 1 to each power separately; they are the same on every platform, since
// every call is correctly rounded.  At z = 0 (L = 0, E = 1) they are the
// bits of c_z and H_z.  Elsewhere the rounding of L and of n L changes the
// result by about |n L| * 2^-53 relatively, which grows with ln(z + 1).
// Largest distance from c_z, H_z and c_z / H_z, in units in the last place
// of the literal value, measured with `distance_speed ulps DATA_FILES...`
// (bench/distance_speed.cpp; the data's redshifts are those of the shipped
// supernova tables, the BAO means and the chronometers):
//
//   nodes                                                 c    H  c/H
//   stored records, the trapezoid nodes (i z / 1000) of
//     each of the data's 1131 redshifts (z <= 2.33)       3    4    7
//   stored records, 10^6 + 1 nodes in 0 <= z <= 2.5       3    5    7
//   stored records, 10^6 nodes in 2.5 < z <= 1100         6   20   22
//   1000 records with alpha, beta, gamma drawn from
//     [-3, 3], 1000 random z in [0, 2.5] each            27   14   30
//
// (both editions alike, within 1 ulp).  The tests hold Rates to 4, 6 and 8
// ulps for z <= 2.5, to 8, 24 and 26 ulps up to z = 1100, and to 32, 18
// and 36 ulps with the exponents drawn from [-3, 3].
//
// Meant for z > -1, like the functions of cosmology.hpp.
#pragma once

#include "dn_model/cosmology.hpp"

#include <cstddef>

namespace dn_model {

namespace first_edition {

class Rates {
public:
    explicit Rates(const KrelParams& p);
    double c(double z) const;         // km/s
    double H(double z) const;         // km/s/Mpc
    double c_over_H(double z) const;  // Mpc
    // The same from L = log_cr(z + 1), for nodes evaluated many times: the
    // bits of H(z) and c_over_H(z).
    double H_of_log(double L) const;
    double c_over_H_of_log(double L) const;
    // The same at L[0..n-1] into out[0..n-1], bit for bit: the correctly
    // rounded calls of a few nodes first, then their square roots and
    // quotients, which then wait on each other no longer.
    void H_of_logs(const double* L, std::size_t n, double* out) const;
    void c_over_H_of_logs(const double* L, std::size_t n, double* out) const;

private:
    double n_c_;        // alpha * gamma
    double n_m_;        // (alpha + beta) + 3.0
    double c0_;         // c0
    double c_unit_;     // 299792.458 / c0
    double matter_;     // G0 * 0.3
    double H0_square_;  // H0 * H0
};

}  // namespace first_edition

namespace micro_tuned {

class Rates {
public:
    explicit Rates(const KrelParams& p);
    double c(double z) const;         // km/s
    double H(double z) const;         // km/s/Mpc
    double c_over_H(double z) const;  // Mpc
    // The same from L = log_cr(z + 1), for nodes evaluated many times: the
    // bits of H(z) and c_over_H(z).
    double H_of_log(double L) const;
    double c_over_H_of_log(double L) const;
    // The same at L[0..n-1] into out[0..n-1], bit for bit: the correctly
    // rounded calls of a few nodes first, then their square roots and
    // quotients, which then wait on each other no longer.
    void H_of_logs(const double* L, std::size_t n, double* out) const;
    void c_over_H_of_logs(const double* L, std::size_t n, double* out) const;

private:
    double n_c_;        // alpha * gamma
    double n_m_;        // (alpha + beta) + 3.0
    double c0_;         // c0
    double c_unit_;     // 299792.458 / c0
    double Om_m_;       // Om_m
    double Om_de_;      // Om_de
    double H0_square_;  // H0 * H0
};

}  // namespace micro_tuned

}  // namespace dn_model
