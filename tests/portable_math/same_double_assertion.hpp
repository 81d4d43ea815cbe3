// is_same_double as a gtest assertion that prints both values in hex.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "same_double.hpp"

namespace portable_math_test {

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
