#include "dn_model/distance.hpp"

#include "cosmology_integrand.hpp"
#include "portable_math.hpp"

namespace dn_model {

// Correctly rounded, so every C runtime gives the same bits.
using portable_math::log10_cr;

// mu = 5 log10(d_L / 10 pc) = 5 log10(d_L[Mpc]) + 25, since 1 Mpc / 10 pc = 1e5
double modulus_of_distance(double d_L) { return log10_cr(d_L) * 5.0 + 25.0; }

namespace {
constexpr int intervals = 1000;  // trapezoid intervals over [0, z], for every z; h = z / 1000
}  // namespace

namespace first_edition {

// d_L = (z + 1) * sum, sum = sum_i f_i * h with the end terms (0.5 * f_i) * h,
// f_i = c(z_i) / H(z_i), z_i = i * h
double luminosity_distance(double z, KrelParams p)
{
    const double h = z / static_cast<double>(intervals);
    double sum = 0.0;
    for (int i = 0; i <= intervals; ++i) {
        const double zi = static_cast<double>(i) * h;
        const double f = c_over_H(zi, p);
        if (i == 0 || i == intervals) {
            sum += (0.5 * f) * h;
        } else {
            sum += f * h;
        }
    }
    return (z + 1.0) * sum;
}

double distance_modulus(double z, KrelParams p)
{
    return modulus_of_distance(luminosity_distance(z, p));
}

}  // namespace first_edition

namespace micro_tuned {

// c / H
double integrand(double z, KrelParams p) { return c_over_H(z, p); }

// d_L = ((z + 1) * sum) * h, sum = sum_i f_i * w_i with w_i = 0.5 at the ends
// and 1 inside, f_i = c(z_i) / H(z_i), z_i = i * h
double luminosity_distance(double z, KrelParams p)
{
    const double h = z / static_cast<double>(intervals);
    double sum = 0.0;
    for (int i = 0; i <= intervals; ++i) {
        const double zi = static_cast<double>(i) * h;
        const double f = c_over_H(zi, p);
        const double w = (i == 0 || i == intervals) ? 0.5 : 1.0;
        sum += f * w;
    }
    return ((z + 1.0) * sum) * h;
}

double distance_modulus(double z, KrelParams p)
{
    return modulus_of_distance(luminosity_distance(z, p));
}

}  // namespace micro_tuned

}  // namespace dn_model
