// Test plug-ins whose compute_Dn_r returns one fixed, awkward value, chosen
// at build time by DN_TEST_RESULT:
//   1  quiet NaN
//   2  +infinity
//   3  -infinity
//   4  -2.5 (negative)
// The scanner must use each unchanged and never fail because of it.
#include "dn_plugin.h"

#include <limits>

#ifndef DN_TEST_RESULT
#error "DN_TEST_RESULT selects the value to return"
#endif

DN_PLUGIN_EXPORT double compute_Dn_r(int32_t, double, double)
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
