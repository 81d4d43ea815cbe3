// Exact known values and the special cases of pow_cr, log10_cr, exp_cr and
// log_cr.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "portable_math.hpp"
#include "same_double_assertion.hpp"
#include "detail.hpp"

namespace {

using portable_math::log10_cr;
using portable_math::pow_cr;

constexpr double inf = std::numeric_limits<double>::infinity();
// Stands both for a NaN argument and for a NaN result. It compares unequal even to itself, so rows
// expecting it cannot be checked with ==.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// The rows around this value fix where overflow starts: raised to 1 it has to stay finite, while
// the exponent 1 + 2^-52 lifts the result by a relative 1.6e-13, far more than the half spacing
// that could still round back to it.
constexpr double dbl_max = std::numeric_limits<double>::max();
// Subnormals are the integer multiples of this value, so products such as 3.0 * min_subnormal and
// 122.0 * min_subnormal in the tables are exact and add no rounding of their own.
constexpr double min_subnormal = 0x1p-1074;

using portable_math_test::same_double;

// One row for pow: x and y go in, and the result has to be the very double in expected, with no
// tolerance. A new row therefore needs a value known to be correctly rounded, not one copied from
// a runtime's pow.
struct PowCase {
    double x;
    double y;
    double expected;
    // The reason why expected is right. It takes no part in the comparison and is shown when the
    // row fails.
    const char* source;
};

// Results that are exact or known exactly: decimal literals are rounded
// correctly by the compiler, midpoints are worked out in integers.
const PowCase known_pow[] = {
    {2.0, 10.0, 1024.0, "exact"},
    {10.0, -3.0, 0.001, "nearest double to 10^-3 (mingw's pow gives 0.0010000000000000002)"},
    {10.0, -1.0, 0.1, "nearest double to 10^-1"},
    {10.0, 22.0, 1e22, "exact: 5^22 < 2^53"},
    {10.0, 23.0, 1e23, "nearest double to 10^23"},
    {10.0, -300.0, 1e-300, "nearest double to 10^-300"},
    {10.0, -323.0, 1e-323, "nearest subnormal to 10^-323"},
    {10.0, 308.0, 1e308, "nearest double to 10^308"},
    {10.0, 309.0, inf, "10^309 > DBL_MAX overflows"},
    {1.618033988749895, 10.0, 0x1.ebf7ac9b69643p+6,
     "exact rational power of the double phi, rounded (Python fractions)"},
    {1.618033988749895, -10.0, 0x1.0a6c92d37fab9p-7,
     "exact rational power of the double phi, rounded (Python fractions)"},
    {4.0, 0.5, 2.0, "exact"},
    {0.25, -0.5, 2.0, "exact"},
    {6.25, 1.5, 15.625, "exact: 2.5^3"},
    {2.0, -1074.0, min_subnormal, "exact smallest subnormal"},
    {2.0, -1075.0, 0.0, "2^-1075 is halfway between 0 and 2^-1074: ties to even"},
    {0.5, 1074.0, min_subnormal, "exact smallest subnormal"},
    {0.5, 1075.0, 0.0, "2^-1075: ties to even"},
    {0x1p-1024, 1075.0 / 1024.0, 0.0, "(2^-1024)^(1075/1024) = 2^-1075: ties to even"},
    {2.0, 1023.0, 0x1p1023, "exact"},
    {2.0, 1024.0, inf, "2^1024 overflows"},
    {min_subnormal, 0.5, 0x1p-537, "exact square root of 2^-1074"},
    {3.0 * min_subnormal, 0.5, 0x1.bb67ae8584caap-537,
     "sqrt(3 * 2^-1074), decimal module at 80 digits"},
    {134217727.0, 2.0, 18014398241046528.0,
     "(2^27 - 1)^2 = 18014398241046529 halfway between ...528 and ...530: ties to even"},
    {262143.0, 3.0, 18014192351838208.0,
     "(2^18 - 1)^3 = 18014192351838207 halfway between ...206 and ...208: ties to even"},
    {68718952449.0, 1.5, 18014192351838208.0, "((2^18 - 1)^2)^(3/2), the same midpoint"},
    {3171961.0, 2.5, 17919240458812900.0,
     "(1781^2)^(5/2) = 1781^5 = 17919240458812901 halfway: ties to even"},
    {-262143.0, 3.0, -18014192351838208.0, "odd power of a negative midpoint"},
    {3.0 * 0x1p-215, 5.0, 122.0 * min_subnormal,
     "(3 * 2^-215)^5 = 243 * 2^-1075 halfway between 121 and 122 * 2^-1074: ties to even"},
    {dbl_max, 1.0, dbl_max, "exact"},
    {dbl_max, 1.0000000000000002, inf, "DBL_MAX^(1 + 2^-52) = DBL_MAX * (1 + 1.6e-13) overflows"},
    {1.0000000000000002, 0x1p60, 0x1.41c7a8814be19p+369,
     "exp(2^60 ln(1 + 2^-52)), decimal module at 80 digits"},
    {1.0000000000000002, 0x1p64, inf, "exp(2^64 ln(1 + 2^-52)) = exp(4096) overflows"},
    {0.9999999999999999, 0x1p64, 0.0, "exp(-2^64 * 2^-53) = exp(-2048) underflows"},
    {0.9999999999999999, -0x1p64, inf, "exp(2048) overflows"},
    {1.0000000000000002, 1e-300, 1.0, "1 + 2.2e-316 rounds to 1"},
};

TEST(PowCr, KnownValues)
{
    for (const PowCase& c : known_pow) {
        // The trace lasts until the end of this iteration, so a failure shows the reasoning of its
        // own row only.
        SCOPED_TRACE(c.source);
        // EXPECT rather than ASSERT lets the loop go on after a wrong row, so one run lists every
        // failing argument pair.
        EXPECT_TRUE(same_double(c.expected, pow_cr(c.x, c.y)))
            << "pow(" << c.x << ", " << c.y << ")";
    }
}

// The multi-precision phase alone must reach the same results, midpoints
// included, for the arguments it is meant for (finite x > 0, x != 1,
// 0 < |y| < 2^64); pow_cr sends powers of two and |y| >= 2^64 elsewhere.
TEST(PowMultiPrecision, KnownValues)
{
    for (const PowCase& c : known_pow) {
        // This drops four rows of the table: the negative base -262143, and the three whose |y| is
        // exactly 2^64, since the comparison is strict. The tests for x = 1, infinite x and y = 0
        // exclude none of the present rows but keep the precondition if such a row is added. Bases
        // that are powers of two stay in, so 2^-1075 is tried here as a tie as well.
        if (c.x > 0.0 && c.x != 1.0 && std::isfinite(c.x) && c.y != 0.0 &&
            std::fabs(c.y) < 0x1p64) {
            SCOPED_TRACE(c.source);
            // Midpoints are the hard part, because a close approximation is not enough. For
            // 262143^3 = ...207 a value slightly too low rounds to ...206 instead of ...208, and
            // for 134217727^2 = ...529 one slightly too high rounds to ...530 instead of ...528.
            // The rows thus catch an error in either direction.
            EXPECT_TRUE(
                same_double(c.expected, portable_math::detail::pow_multiprecision(c.x, c.y)))
                << "pow(" << c.x << ", " << c.y << ")";
        }
    }
}

// C99 Annex F for pow; the last groups are the finite negative bases.
const PowCase special_pow[] = {
    {nan, 0.0, 1.0, "pow(x, +-0) = 1 for any x"},
    {nan, -0.0, 1.0, "pow(x, +-0) = 1 for any x"},
    {-inf, 0.0, 1.0, "pow(x, +-0) = 1 for any x"},
    {0.0, 0.0, 1.0, "pow(x, +-0) = 1 for any x"},
    {-2.0, -0.0, 1.0, "pow(x, +-0) = 1 for any x"},
    {1.0, nan, 1.0, "pow(+1, y) = 1 for any y"},
    {1.0, inf, 1.0, "pow(+1, y) = 1 for any y"},
    {1.0, -inf, 1.0, "pow(+1, y) = 1 for any y"},
    {1.0, 1e300, 1.0, "pow(+1, y) = 1 for any y"},
    {-1.0, inf, 1.0, "pow(-1, +-inf) = 1"},
    {-1.0, -inf, 1.0, "pow(-1, +-inf) = 1"},
    {nan, 1.0, nan, "NaN propagates"},
    {2.0, nan, nan, "NaN propagates"},
    {-1.0, nan, nan, "NaN propagates"},
    {0.0, -3.0, inf, "pow(+-0, y) = +-inf for odd integer y < 0"},
    {-0.0, -3.0, -inf, "pow(+-0, y) = +-inf for odd integer y < 0"},
    {-0.0, -2.0, inf, "pow(+-0, y) = +inf for other y < 0"},
    {-0.0, -0.5, inf, "pow(+-0, y) = +inf for other y < 0"},
    {-0.0, -inf, inf, "pow(+-0, -inf) = +inf"},
    {0.0, 3.0, 0.0, "pow(+-0, y) = +-0 for odd integer y > 0"},
    {-0.0, 3.0, -0.0, "pow(+-0, y) = +-0 for odd integer y > 0"},
    {-0.0, 4.0, 0.0, "pow(+-0, y) = +0 for other y > 0"},
    {-0.0, 0.5, 0.0, "pow(+-0, y) = +0 for other y > 0"},
    {-0.0, inf, 0.0, "pow(+-0, +inf) = +0"},
    {0.5, -inf, inf, "pow(x, -inf) = +inf for |x| < 1"},
    {-0.5, -inf, inf, "pow(x, -inf) = +inf for |x| < 1"},
    {2.0, -inf, 0.0, "pow(x, -inf) = +0 for |x| > 1"},
    {-2.0, -inf, 0.0, "pow(x, -inf) = +0 for |x| > 1"},
    {0.5, inf, 0.0, "pow(x, +inf) = +0 for |x| < 1"},
    {-2.0, inf, inf, "pow(x, +inf) = +inf for |x| > 1"},
    {-inf, -3.0, -0.0, "pow(-inf, y) = -0 for odd integer y < 0"},
    {-inf, -2.0, 0.0, "pow(-inf, y) = +0 for other y < 0"},
    {-inf, -0.5, 0.0, "pow(-inf, y) = +0 for other y < 0"},
    {-inf, 3.0, -inf, "pow(-inf, y) = -inf for odd integer y > 0"},
    {-inf, 2.0, inf, "pow(-inf, y) = +inf for other y > 0"},
    {-inf, 0.5, inf, "pow(-inf, y) = +inf for other y > 0"},
    {inf, -1.0, 0.0, "pow(+inf, y) = +0 for y < 0"},
    {inf, 0.5, inf, "pow(+inf, y) = +inf for y > 0"},
    {-2.0, 0.5, nan, "finite x < 0 and finite non-integer y: NaN"},
    {-1.0, 1.5, nan, "finite x < 0 and finite non-integer y: NaN"},
    {-2.0, 3.0, -8.0, "odd integer y: -|x|^y"},
    {-2.0, -3.0, -0.125, "odd integer y: -|x|^y"},
    {-2.0, 4.0, 16.0, "even integer y: |x|^y"},
    {-1.5, 2.0, 2.25, "even integer y: |x|^y"},
    {-1.0, 0x1p60, 1.0, "integers from 2^53 on are even"},
    {-1.0, 0x1p53 - 1.0, -1.0, "2^53 - 1 is odd"},
    {-3.0, 0x1p53, inf, "even: +inf"},
    {-0.5, 0x1p60, 0.0, "even: +0"},
    {-0.5, -(0x1p53 - 1.0), -inf, "odd: -inf"},
    {-10.0, 309.0, -inf, "odd power overflows to -inf"},
    {10.0, -400.0, 0.0, "underflow to +0"},
    {-10.0, -401.0, -0.0, "odd power underflows to -0"},
    {-2.0, -1075.0, -0.0, "-(2^-1075) ties to even: -0"},
    {-2.0, -1074.0, min_subnormal, "even power: 2^-1074"},
};

// The rows also fix the order of the decisions: y = 0 and x = 1 give 1 even when the other
// argument is NaN, so they come before NaN propagation. The base -1 gives 1 for an infinite y but
// NaN for a NaN y.
TEST(PowCr, SpecialCasesOfAnnexF)
{
    for (const PowCase& c : special_pow) {
        SCOPED_TRACE(c.source);
        // The expected values tell -0.0 from 0.0, as in (-0)^3 = -0 against (-0)^4 = +0, and some
        // are NaN. Plain == could check neither, since -0.0 == 0.0 holds and NaN == NaN does not.
        // The sign of an odd power has to survive overflow and underflow too: (-10)^309 is -inf
        // and (-10)^-401 is -0.
        EXPECT_TRUE(same_double(c.expected, pow_cr(c.x, c.y)))
            << "pow(" << c.x << ", " << c.y << ")";
    }
}

// The one-argument counterpart of PowCase, shared by the log10, exp and log tables; expected is
// again compared without a tolerance.
struct UnaryCase {
    double x;
    double expected;
    const char* source;
};

// Two groups need care. 1e-300 gives exactly -300, but 1e-323 is stored as 2 * 2^-1074, about
// 9.88e-324, so its logarithm is visibly off -323. Next to 1 the results are near 1e-16, so an
// absolute error that is harmless elsewhere would spoil all their digits; the row below 1 gives
// half the size of the one above because doubles are spaced half as far apart there.
const UnaryCase known_log10[] = {
    {1000.0, 3.0, "exact"},
    {10.0, 1.0, "exact"},
    {1e22, 22.0, "exact: the largest power of ten that is a double"},
    {1e23, 23.0,
     "nearest double to 10^23 lies within 2^-53 relative: log10 moves by < 5e-17 < ulp(23)/2"},
    {1e-300, -300.0, "nearest double to 10^-300: the same argument"},
    {1e-323, -323.0051853474518,
     "the subnormal 2 * 2^-1074 nearest 10^-323, decimal module at 80 digits"},
    {2.0, 0.3010299956639812, "decimal module at 80 digits"},
    {dbl_max, 308.25471555991675, "decimal module at 80 digits"},
    {min_subnormal, -323.3062153431158, "decimal module at 80 digits"},
    {1.0000000000000002, 0x1.bcb7b1526e50dp-54, "log10(1 + 2^-52), decimal module at 80 digits"},
    {0.9999999999999999, -4.821637332766436e-17, "log10(1 - 2^-53), decimal module at 80 digits"},
};

TEST(Log10Cr, KnownValues)
{
    for (const UnaryCase& c : known_log10) {
        SCOPED_TRACE(c.source);
        EXPECT_TRUE(same_double(c.expected, log10_cr(c.x))) << "log10(" << c.x << ")";
    }
}

TEST(Log10Cr, SpecialCasesOfAnnexF)
{
    // The sign bit alone cannot choose the branch: -0.0 gives -inf, while -2^-1074, the negative
    // number closest to zero, gives NaN.
    const UnaryCase cases[] = {
        {0.0, -inf, "log10(+-0) = -inf"}, {-0.0, -inf, "log10(+-0) = -inf"},
        {-1.0, nan, "x < 0: NaN"},        {-min_subnormal, nan, "x < 0: NaN"},
        {-inf, nan, "x < 0: NaN"},        {nan, nan, "NaN propagates"},
        {inf, inf, "log10(+inf) = +inf"}, {1.0, 0.0, "log10(1) = +0"},
    };
    for (const UnaryCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_TRUE(same_double(c.expected, log10_cr(c.x))) << "log10(" << c.x << ")";
    }
}

TEST(ExpCr, KnownValuesAndSpecialCasesOfAnnexF)
{
    // The rows bracket the limits of the range. ln(2^1024) is about 709.7827, so 709.782712893384
    // stays finite and 709.79 does not. At the lower end the limit is ln(2^-1075), halfway to the
    // smallest subnormal: -745.13 lies above it and -745.1332191019412 just below. For -708.5 the
    // result has fewer than 53 bits and must be rounded once, at that shorter precision. The
    // arguments 2^-54 and -2^-55 are half way to the midpoints 1 + 2^-53 and 1 - 2^-54, so both
    // give 1.
    const UnaryCase cases[] = {
        {1.0, 2.718281828459045, "nearest double to e"},
        {-1.0, 0.36787944117144233, "nearest double to 1/e"},
        {0x1.62e42fefa39efp-1, 2.0,
         "the double nearest ln 2 is 2.3e-17 below it: 2 (1 - 2.3e-17) rounds to 2"},
        {0x1p-54, 1.0, "1 + 2^-54 rounds to 1"},
        {-0x1p-55, 1.0, "1 - 2^-55 rounds to 1"},
        {709.782712893384, 1.7976931348622732e308,
         "just below the overflow threshold, decimal module at 80 digits"},
        {709.79, inf, "overflows"},
        {-745.13, min_subnormal, "exp(-745.13) = 1.0032 * 2^-1075 rounds up to 2^-1074"},
        {-745.1332191019412, 0.0, "just below 2^-1075 (ln 2^-1075 = -745.13321910194110...): +0"},
        {-745.2, 0.0, "below 2^-1075: underflows to +0"},
        {-708.5, 0x0.e6cf6d08897acp-1022, "subnormal, decimal module at 80 digits"},
        {0.0, 1.0, "exp(+-0) = 1"},
        {-0.0, 1.0, "exp(+-0) = 1"},
        {-inf, 0.0, "exp(-inf) = +0"},
        {inf, inf, "exp(+inf) = +inf"},
        {nan, nan, "NaN propagates"},
    };
    for (const UnaryCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_TRUE(same_double(c.expected, portable_math::exp_cr(c.x))) << "exp(" << c.x << ")";
    }
}

TEST(LogCr, KnownValuesAndSpecialCasesOfAnnexF)
{
    // For 1 + 2^-52 the second-order term, -2^-105, is exactly the spacing of doubles just below
    // 2^-52, so leaving it out would return the next double up. The result for dbl_max is the
    // argument that the exp test uses near overflow; exp does not lead back to dbl_max, because
    // doubles near 709 are 2^-43 apart and rounding the logarithm shifts the power by a relative
    // 2.4e-14.
    const UnaryCase cases[] = {
        {2.0, 0.6931471805599453, "nearest double to ln 2"},
        {10.0, 2.302585092994046, "nearest double to ln 10"},
        {dbl_max, 709.782712893384, "decimal module at 80 digits"},
        {min_subnormal, -744.4400719213812, "decimal module at 80 digits"},
        {1.0000000000000002, 0x1.fffffffffffffp-53,
         "ln(1 + 2^-52) = 2^-52 - 2^-105 + ...: the double below 2^-52"},
        {0.0, -inf, "log(+-0) = -inf"},
        {-0.0, -inf, "log(+-0) = -inf"},
        {-1.0, nan, "x < 0: NaN"},
        {-inf, nan, "x < 0: NaN"},
        {nan, nan, "NaN propagates"},
        {inf, inf, "log(+inf) = +inf"},
        {1.0, 0.0, "log(1) = +0"},
    };
    for (const UnaryCase& c : cases) {
        SCOPED_TRACE(c.source);
        // The table holds both infinities, NaN and the +0 of log(1), so this check too has to go
        // beyond ==, which would accept -0 for log(1).
        EXPECT_TRUE(same_double(c.expected, portable_math::log_cr(c.x))) << "log(" << c.x << ")";
    }
}

}  // namespace
