// Bitwise comparison of doubles for the correctly rounded functions: the
// same value with the same sign of zero, any NaN matching any NaN.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace portable_math_test {

inline bool is_same_double(double expected, double actual)
{
    return std::isnan(expected)
               ? std::isnan(actual)
               : expected == actual && std::signbit(expected) == std::signbit(actual);
}

// The same comparison as a gtest assertion that prints both values in hex.
inline ::testing::AssertionResult same_double(double expected, double actual)
{
    if (is_same_double(expected, actual)) {
        return ::testing::AssertionSuccess();
    }
    char text[96];
    std::snprintf(text, sizeof text, "expected %a, got %a", expected, actual);
    return ::testing::AssertionFailure() << text;
}

}  // namespace portable_math_test
