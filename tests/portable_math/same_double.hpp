// Bitwise comparison of doubles for the correctly rounded functions: the
// same value with the same sign of zero, any NaN matching any NaN (C leaves
// a NaN's sign and payload open).
#pragma once

#include <cmath>

namespace portable_math_test {

inline bool is_same_double(double expected, double actual)
{
    return std::isnan(expected)
               ? std::isnan(actual)
               : expected == actual && std::signbit(expected) == std::signbit(actual);
}

}  // namespace portable_math_test
