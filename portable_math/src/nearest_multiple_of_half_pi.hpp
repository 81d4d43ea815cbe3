// The multiple of pi/2 nearest to x, shared by the reductions of both the
// quick and the double-double phase of sin and cos, so that they agree on k.
#pragma once

#include <cstdint>
#include <cstring>

#include "trig_tables.hpp"

namespace portable_math::detail {

// k nearest to x 2/pi for pi/4 < x < 2^20, ties to even: the shifter's
// ulp is 1, and the low bits of the sum hold k (k < 2^20).
struct NearestInteger {
    double k;
    int quadrant;  // k mod 4
};

inline NearestInteger nearest_multiple_of_half_pi(double x)
{
    constexpr double shifter = 0x1.8p52;
    const double shifted = x * tables::two_over_pi + shifter;
    std::uint64_t shifted_bits = 0;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
    return {shifted - shifter, static_cast<int>(shifted_bits & 3)};
}

}  // namespace portable_math::detail
