// Lattice coordinates, built-in D_n value and resonance score.
//
// Every frequency omega is placed on an eight-fold golden-ratio lattice: a D
// index from floor(omega) modulo 8, an angle theta and a phase from the
// fractional part, and a radius r from a golden-ratio clamp term.  The score
// of a point measures its D_n value and its closeness to the anchor.
#pragma once

#include <cstdint>

#include "dn_model/operator.hpp"

namespace scanner {

inline constexpr double phi = dn_model::phi;
inline constexpr double phi_squared = 2.618033988749895;  // phi^2 = phi + 1
inline constexpr double pi = dn_model::pi;
inline constexpr double two_pi = 6.283185307179586;
inline constexpr double radius_guard = 1e-20;        // keeps 1 / radius finite
inline constexpr double dn_exponent_factor = 0.125;  // r^((k + 1) / 8)

struct LatticePoint {
    std::int32_t d_index = 0;   // 0..7: trunc(fmod(floor(omega), 8)); below 1 or NaN gives 0
    std::int32_t d_number = 1;  // d_index + 1, printed as D_k and used as k
    double theta = 0.0;         // radians: fmod(omega, 1) * pi, sign of omega
    double phase = 0.0;         // radians: (omega - floor(omega)) * 2 pi, in [0, 2 pi)
    double d_real = 0.0;        // fmod(omega, 8) + 1, the D index as a real number
    double golden = 0.0;        // clamp term, 1 .. phi^2
    double radius = 0.0;        // r = |golden - 1 + e^(i phase)|
    double resonance = 0.0;     // 1 / (r + 1e-20)
};

// The D index of omega from f = floor(omega): fmod(f, 8) truncated toward
// zero; a result below 1, NaN or out of the integer range gives 0.  So
// [0, 1) and [8, 9) give 0, [7, 8) gives 7, every negative omega gives 0.
std::int32_t lattice_d_index(double floor_omega);

// The full lattice point of omega:
//   f = floor(omega); d_index = lattice_d_index(f); d_number = d_index + 1
//   theta = fmod(omega, 1) * pi
//   phase = (omega - f) * 2 pi
//   d_real = fmod(omega, 8) + 1
//   golden = max(min((1 - phi^(-d_real)) * phi^2 + 1 / d_real, phi^2), 1)
//            (a NaN raw value becomes phi^2)
//   radius = sqrt(((cos(phase) + (-1)) + golden)^2 + sin(phase)^2)
//   resonance = 1 / (radius + 1e-20)
LatticePoint lattice_point(double omega);

// Built-in D_n value:
//   Q = ((2^k * (phi * (k + 1))) * (k + 2)) * omega,   2^k = ldexp(1, k)
//   D_n = sqrt(Q) * r^((k + 1) * 0.125)
// Negative omega gives a negative Q and a NaN D_n.  Any k is accepted (the
// sums k + 1 and k + 2 are formed without overflow).
double dn_builtin(std::int32_t k, double r, double omega);

// Score of a point P (lattice point, omega, D_n value) against the anchor A:
//   dtheta = |theta_P - theta_A|, folded to 2 pi - dtheta when above pi
//   df = |fmod(omega_P, 1) - fmod(omega_A, 1)|, folded to 1 - df when above 0.5
//   dr = |resonance_P - resonance_A|
//   score = (Dn / (Dn + 1)) * 0.45
//           + (0.2 / (df + 1) + (0.3 / (dr + 1) + 0.5 / (dtheta / pi + 1)))
// The anchor against itself scores 1 + 0.45 * Dn_A / (Dn_A + 1).
double resonance_score(const LatticePoint& point, double omega, double dn,
                       const LatticePoint& anchor, double anchor_omega);

}  // namespace scanner
