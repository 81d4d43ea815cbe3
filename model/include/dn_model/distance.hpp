// Luminosity distance and distance modulus.
//
//   d_L(z) = (1 + z) * integral_0^z c(z')/H(z') dz'       [Mpc]
//   mu(z)  = 5 log10(d_L / 10 pc) = 5 log10(d_L[Mpc]) + 25 [mag]
//
// The integral is a trapezoid rule over exactly 1000 intervals: h = z / 1000,
// nodes z_i = i * h for i = 0..1000 (each from its index, never by adding up
// h), weights 1/2 at the ends and 1 inside.  At z = 0 the distance is 0 and
// the modulus -infinity; for -1 < z < 0 the distance is negative and the
// modulus NaN.
#pragma once

#include "dn_model/cosmology.hpp"

namespace dn_model {

// mu = log10(d_L) * 5 + 25 of d_L in Mpc, log10 correctly rounded: the one
// distance modulus of the model and of every probe.
double modulus_of_distance(double d_L);

namespace first_edition {

// sum = sum_i (w_i-weighted) f_i * h, the end terms as (0.5 * f_i) * h;
// d_L = (z + 1) * sum
double luminosity_distance(double z, KrelParams p);
// mu = log10(d_L) * 5 + 25
double distance_modulus(double z, KrelParams p);

}  // namespace first_edition

namespace micro_tuned {

// c(z) / H(z), Mpc.  Only this edition provides it; luminosity_distance
// computes the same quotient at each node itself.
double integrand(double z, KrelParams p);
// sum = sum_i f_i * w_i; d_L = ((z + 1) * sum) * h
double luminosity_distance(double z, KrelParams p);
// mu = log10(d_L) * 5 + 25
double distance_modulus(double z, KrelParams p);

}  // namespace micro_tuned

}  // namespace dn_model
