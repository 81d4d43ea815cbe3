#include "dn_model/operator.hpp"

#include "portable_math.hpp"

#include <cmath>

namespace dn_model {

// Correctly rounded, so every C runtime gives the same bits.
using portable_math::cos_cr;
using portable_math::pow_cr;

double fibonacci_real(double n)
{
    // F(n) = (phi^n - (1/phi)^n * cos(n pi)) / sqrt 5
    const double A = pow_cr(phi, n);
    const double B = pow_cr(inv_phi, n);
    const double C = cos_cr(n * pi);
    return (A - B * C) / sqrt5;
}

std::int32_t prime_at_index(double x)
{
    const double i = std::floor(x);
    if (!std::isfinite(i)) {
        return PRIMES[0];
    }
    // floor(x) mod 50 with a non-negative remainder.  fmod is exact, so this
    // is the integer remainder for every finite i, and for i >= -50 it equals
    // (i + 50) rem 50.
    double j = std::fmod(i, 50.0);
    if (j < 0.0) {
        j += 50.0;
    }
    return PRIMES[static_cast<std::size_t>(j)];
}

namespace first_edition {

double prime_product_index(double n, double beta)
{
    return static_cast<double>(prime_at_index(n + beta));
}

double D_n(double n, double beta, double r, double k, double Omega, double base)
{
    const double m = n + beta;
    const double F = fibonacci_real(m);
    const double P = static_cast<double>(prime_at_index(m));
    // R = (((F * phi) * base^m) * P) * Omega, bounded below by 1e-15
    double R = (((F * phi) * pow_cr(base, m)) * P) * Omega;
    R = std::fmax(R, 1e-15);
    return std::sqrt(R) * pow_cr(r, k);
}

}  // namespace first_edition

namespace micro_tuned {

std::int32_t prime_product_index(double x) { return prime_at_index(x); }

double D_n(double n, double beta, double r, double k, double Omega, double base)
{
    const double m = n + beta;
    const double F = fibonacci_real(m);
    const double P = static_cast<double>(prime_at_index(m));
    // R = (base^m * ((F * phi) * P)) * Omega
    const double R = (pow_cr(base, m) * ((F * phi) * P)) * Omega;
    return std::sqrt(R) * pow_cr(r, k);
}

}  // namespace micro_tuned

}  // namespace dn_model
