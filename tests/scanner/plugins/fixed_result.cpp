// Test plug-ins whose compute_Dn_r returns one fixed, awkward value, chosen
// at build time by DN_TEST_RESULT:
//   1  quiet NaN
//   2  +infinity
//   3  -infinity
//   4  -2.5 (negative)
// The scanner must use each unchanged and never fail because of it.
#include <cstdint>
#include <limits>

#ifdef _WIN32
#define DN_TEST_EXPORT extern "C" __declspec(dllexport)
#else
#define DN_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifndef DN_TEST_RESULT
#error "DN_TEST_RESULT selects the value to return"
#endif

DN_TEST_EXPORT double compute_Dn_r(std::int32_t, double, double)
{
#if DN_TEST_RESULT == 1
    return std::numeric_limits<double>::quiet_NaN();
#elif DN_TEST_RESULT == 2
    return std::numeric_limits<double>::infinity();
#elif DN_TEST_RESULT == 3
    return -std::numeric_limits<double>::infinity();
#elif DN_TEST_RESULT == 4
    return -2.5;
#else
#error "unknown DN_TEST_RESULT"
#endif
}
