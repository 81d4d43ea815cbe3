#include "scanner/lattice.hpp"

#include <cmath>
#include <cstdint>

#include "portable_math.hpp"

namespace scanner {

// Correctly rounded, so every C runtime gives the same bits.
using portable_math::cos_cr;
using portable_math::pow_cr;
using portable_math::sin_cr;

namespace {

// fmod(f, 8) for a double f: below 2^53 in magnitude the truncated integer
// remainder, which is what fmod gives for integer-valued f (the sign of f,
// the exact value) and, once truncated, for any other f as well; beyond
// 2^53, infinities and NaN (for which the test below is false) go to fmod.
double remainder_of_8(double f)
{
    if (std::fabs(f) < 0x1p53) {
        return static_cast<double>(static_cast<std::int64_t>(f) % 8);
    }
    return std::fmod(f, 8.0);
}

// fmod(x, d) for d = 1 or 8: x - d trunc(x / d) for |x| < 2^53, which is
// exact (x / d and d trunc(x / d) are; both are multiples of x's ulp, and
// so is their difference, of magnitude below |x|), with the sign of x as
// fmod gives it, also to a zero; other x (infinities, NaN) go to fmod.
double fmod_by(double x, double d)
{
    if (std::fabs(x) < 0x1p53) {
        const double whole = static_cast<double>(static_cast<std::int64_t>(x / d)) * d;
        return std::copysign(x - whole, x);
    }
    return std::fmod(x, d);
}

}  // namespace

std::int32_t lattice_d_index(double floor_omega)
{
    const double m = remainder_of_8(floor_omega);  // in (-8, 8), NaN for NaN or infinities
    // Truncation of m, with every value below 1 (and NaN) sent to 0; the test
    // comes first, so no out-of-range or NaN conversion takes place.
    if (!(m >= 1.0))
        return 0;
    return static_cast<std::int32_t>(m);
}

LatticePoint lattice_point(double omega)
{
    LatticePoint point;
    const double f = std::floor(omega);
    point.d_index = lattice_d_index(f);
    point.d_number = point.d_index + 1;
    point.theta = fmod_by(omega, 1.0) * pi;
    point.phase = (omega - f) * two_pi;
    point.d_real = fmod_by(omega, 8.0) + 1.0;
    const double raw = (1.0 - pow_cr(phi, -point.d_real)) * phi_squared + 1.0 / point.d_real;
    point.golden = std::fmax(std::fmin(raw, phi_squared), 1.0);  // fmin turns NaN into phi^2
    const double re = (cos_cr(point.phase) + (-1.0)) + point.golden;
    const double im = sin_cr(point.phase);
    point.radius = std::sqrt(re * re + im * im);
    point.resonance = 1.0 / (point.radius + radius_guard);
    return point;
}

double dn_builtin(std::int32_t k, double r, double omega)
{
    const double k_plus_1 = static_cast<double>(static_cast<std::int64_t>(k) + 1);
    const double k_plus_2 = static_cast<double>(static_cast<std::int64_t>(k) + 2);
    const double Q = ((std::ldexp(1.0, k) * (phi * k_plus_1)) * k_plus_2) * omega;
    return std::sqrt(Q) * pow_cr(r, k_plus_1 * dn_exponent_factor);
}

double resonance_score(const LatticePoint& point, double omega, double dn,
                       const LatticePoint& anchor, double anchor_omega)
{
    double dtheta = std::fabs(point.theta - anchor.theta);
    if (dtheta > pi)
        dtheta = two_pi - dtheta;
    double df = std::fabs(fmod_by(omega, 1.0) - fmod_by(anchor_omega, 1.0));
    if (df > 0.5)
        df = 1.0 - df;
    const double dr = std::fabs(point.resonance - anchor.resonance);
    return (dn / (dn + 1.0)) * 0.45 +
           (0.2 / (df + 1.0) + (0.3 / (dr + 1.0) + 0.5 / (dtheta / pi + 1.0)));
}

}  // namespace scanner
