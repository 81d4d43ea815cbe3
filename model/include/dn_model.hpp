// dn_model: the D_n operator and a cosmology with redshift-dependent G, c
// and H, in two editions side by side.
//
//   dn_model::first_edition  - the edition behind unification_report
//   dn_model::micro_tuned    - the edition behind derived_exponent_report
//
// Both editions provide generate_krel_params, Omega_z, s_z, G_z, c_z, H_z,
// luminosity_distance, distance_modulus, linear_regression, D_n and
// prime_product_index, each over its own KrelParams.  Shared by both, outside
// the edition scopes: PRIMES, prime_at_index, fibonacci_real, a_of_z, the
// golden-ratio constants and RegressionResult.  The editions differ in
// exactly these places; every other function has the same name, signature
// and formula in both:
//
//   item                 first_edition                micro_tuned
//   KrelParams           10 fields, ending in M       14 fields, ending in Om_m,
//                                                     Om_de, n_G, n_c, n_H
//   prime_product_index  (double n, double beta),     (double x), the prime of
//                        the prime of n + beta as a   x as a 32-bit int
//                        double
//   integrand            not provided                 c_z / H_z, Mpc
//   s_z                  (z + 1)^-beta * s0           a^beta * s0
//   H_z                  0.3 * G(z) and 0.7; H(0) is  Om_m * G(z) / G(0) and Om_de;
//                        not H0                       H(0) = H0
//   luminosity_distance  h applied in every term      h applied once, at the end
//   D_n                  radicand bounded below by    no bound; product in
//                        1e-15                        another order
//   linear_regression    deviations from the means    raw sums
//
// Beside the literal functions, each edition has Rates (rates.hpp: c, H and
// c/H per node through one ln(z + 1) and one exp per power) and the array
// functions distances, comoving_distances, luminosity_distances and
// distance_moduli (distances.hpp: many redshifts in one pass), on the fixed
// Gauss-Legendre panels of dn_model::quadrature (quadrature.hpp), which any
// integrand of z can use.
//
// The headers below state each formula in the order it is evaluated.  Every
// function is pure: records are taken by value, nothing is validated (but
// the array functions' redshift domain, 0 < z <= 1100), and NaN or
// infinities propagate by IEEE arithmetic.
#pragma once

#include "dn_model/operator.hpp"
#include "dn_model/cosmology.hpp"
#include "dn_model/distance.hpp"
#include "dn_model/distances.hpp"
#include "dn_model/quadrature.hpp"
#include "dn_model/rates.hpp"
#include "dn_model/regression.hpp"
