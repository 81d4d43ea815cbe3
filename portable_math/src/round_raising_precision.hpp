// The driver of the multi-precision phase: a quantity evaluated in fixed
// point with more and more fraction bits until its rounding to the nearest
// double is decided.
#pragma once

#include <cmath>
#include <cstdint>

#include "fixed_point.hpp"

namespace portable_math::detail {

// The fraction bits F of the multi-precision phase: 320 first, doubled
// while the rounding stays undecided, up to 2560.
inline constexpr int first_fraction_bits = 320;
inline constexpr int last_fraction_bits = 320 << 3;

// A value in fixed point, (negative ? -1 : 1) magnitude 2^(exponent - F),
// or a result decided by its size alone (overflow to +inf, underflow to +0):
// decided, and the result in `value`.
struct FixedResult {
    bool decided = false;
    double value = 0.0;
    Fixed v;
    int exponent = 0;
};

// The correctly rounded value of a quantity that evaluate(F) gives with F
// fraction bits (a FixedResult within 2^error_bits units of its last bit),
// F raised from 320 to 2560 until the rounding is decided.  A value that
// stays within its error bound of a midpoint m 2^e (m odd) between two
// doubles is that midpoint when is_midpoint(m, e) says so, and then rounds
// to even.  The quantities of the phase are never that close to a midpoint
// they are not (sin, cos, exp, ln and log10 of a double are irrational
// there), so the last guess, the double below, is not reached.
template <typename Evaluate, typename IsMidpoint>
double round_raising_precision(int error_bits, Evaluate evaluate, IsMidpoint is_midpoint)
{
    double nearest_guess = 0.0;
    for (int F = first_fraction_bits; F <= last_fraction_bits; F *= 2) {
        const FixedResult p = evaluate(F);
        if (p.decided) {
            return p.value;
        }
        if (p.v.magnitude.is_zero()) {
            continue;
        }
        const double sign = p.v.negative ? -1.0 : 1.0;
        const Rounding r = round_fixed(p.v.magnitude, F, p.exponent, error_bits);
        if (r.decided) {
            return sign * r.value;
        }
        if (r.near_midpoint) {
            if (is_midpoint(2 * r.below + 1, r.quantum - 1)) {
                return sign * std::ldexp(static_cast<double>(r.below + (r.below & 1)), r.quantum);
            }
            nearest_guess = sign * std::ldexp(static_cast<double>(r.below), r.quantum);
        }
    }
    return nearest_guess;
}

// For quantities that are never midpoints.
inline bool never_a_midpoint(std::uint64_t, int) { return false; }

}  // namespace portable_math::detail
