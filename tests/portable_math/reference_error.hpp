// How far a computed hi + lo lies from a multi-precision reference
// r0 + r1 + r2, for the tests that measure the error bounds.
#pragma once

#include <array>
#include <cmath>

namespace portable_math_test {

// |(hi + lo) 2^shift - (r0 + r1 + r2)|, with hi 2^shift and r0 equal or
// close enough for their difference to be exact.
inline double absolute_error(double hi, double lo, const std::array<double, 3>& r, int shift = 0)
{
    return std::fabs(((std::ldexp(hi, shift) - r[0]) + (std::ldexp(lo, shift) - r[1])) - r[2]);
}

}  // namespace portable_math_test
