// The error bounds of the double-double phase, measured against the
// multi-precision values, and the agreement of the whole functions with the
// multi-precision phase alone on reproducible random arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "portable_math.hpp"
#include "detail.hpp"
#include "random_arguments.hpp"

namespace {

namespace detail = portable_math::detail;

// |(hi + lo) - (r0 + r1 + r2)| / |r0|, with hi and r0 equal or neighbours so
// that hi - r0 is exact.
double relative_error(double hi, double lo, const std::array<double, 3>& r)
{
    return std::fabs(((hi - r[0]) + (lo - r[1])) - r[2]) / std::fabs(r[0]);
}

// Each stage's observed error must stay below an eighth of the bound that
// the rounding test relies on; the bounds are set with that margin.
constexpr double required_margin = 8.0;

TEST(DoubleDoublePhase, LogErrorsStayWellInsideTheirBounds)
{
    random_arguments::Generator g(1);
    double worst_ln = 0.0;
    double worst_log10 = 0.0;
    for (int i = 0; i < 3000; ++i) {
        const double x = random_arguments::log10_argument(g, i);
        const detail::DoubleDouble ln = detail::log_dd(x);
        worst_ln = std::max(worst_ln, relative_error(ln.hi, ln.lo, detail::log_reference(x)));
        const detail::DoubleDouble lg = detail::log10_dd(x);
        worst_log10 =
            std::max(worst_log10, relative_error(lg.hi, lg.lo, detail::log10_reference(x)));
    }
    std::printf("[ observed ] ln x: 2^%.1f, log10 x: 2^%.1f (bounds 2^%.0f and 2^%.0f)\n",
                std::log2(worst_ln), std::log2(worst_log10), std::log2(detail::log_dd_error_bound),
                std::log2(detail::log10_dd_error_bound));
    EXPECT_LT(worst_ln * required_margin, detail::log_dd_error_bound);
    EXPECT_LT(worst_log10 * required_margin, detail::log10_dd_error_bound);
}

TEST(DoubleDoublePhase, PowErrorsStayWellInsideTheirBound)
{
    random_arguments::Generator g(2);
    double worst_ratio = 0.0;
    int measured = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto [x, y] = random_arguments::pow_arguments(g, i);
        detail::DoubleDouble t{};
        const detail::ScaledDoubleDouble p = detail::pow_dd(x, y, t);
        if (!(std::fabs(t.hi) <= 746.0)) {
            continue;  // overflow and underflow are decided without exp
        }
        int exponent = 0;
        const std::array<double, 3> r = detail::pow_reference(x, y, exponent);
        const double shift =
            p.exponent - exponent;  // the two scalings differ by at most one binade
        const double error = relative_error(std::ldexp(p.hi, static_cast<int>(shift)),
                                            std::ldexp(p.lo, static_cast<int>(shift)), r);
        worst_ratio = std::max(worst_ratio, error / detail::pow_dd_error_bound(t.hi));
        ++measured;
    }
    std::printf("[ observed ] x^y: at most %.3f of the bound, over %d arguments\n", worst_ratio,
                measured);
    EXPECT_GT(measured, 2000);
    EXPECT_LT(worst_ratio * required_margin, 1.0);
}

TEST(DoubleDoublePhase, ExpErrorsStayWellInsideTheirBound)
{
    random_arguments::Generator g(8);
    double worst = 0.0;
    for (int i = 0; i < 3000; ++i) {
        const double x = i % 2 == 0 ? g.uniform(-745.0, 709.0) : g.uniform(-2.0, 2.0);
        const detail::ScaledDoubleDouble p = detail::exp_dd({x, 0.0});
        int exponent = 0;
        const std::array<double, 3> r = detail::exp_reference(x, exponent);
        const int shift = p.exponent - exponent;
        worst =
            std::max(worst, relative_error(std::ldexp(p.hi, shift), std::ldexp(p.lo, shift), r));
    }
    std::printf("[ observed ] exp x: 2^%.1f (bound 2^%.0f)\n", std::log2(worst),
                std::log2(detail::exp_dd_error_bound));
    EXPECT_LT(worst * required_margin, detail::exp_dd_error_bound);
}

// pow_cr decides most roundings in its quick and double-double phases; the
// multi-precision phase alone must give the same double.  The runtime's pow
// is compared as well: where it differs, the multi-precision phase sides
// with pow_cr.
TEST(PowCr, AgreesWithTheMultiPrecisionPhase)
{
    random_arguments::Generator g(3);
    int runtime_differs = 0;
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = random_arguments::pow_arguments(g, i);
        const double rounded = portable_math::pow_cr(x, y);
        ASSERT_EQ(rounded, detail::pow_multiprecision(x, y))
            << std::hexfloat << "pow(" << x << ", " << y << ")";
        if (std::pow(x, y) != rounded) {
            ++runtime_differs;
        }
    }
    std::printf("[ runtime  ] std::pow differs from pow_cr in %d of %d random arguments\n",
                runtime_differs, count);
}

TEST(Log10Cr, AgreesWithTheMultiPrecisionPhase)
{
    random_arguments::Generator g(4);
    int runtime_differs = 0;
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        const double x = random_arguments::log10_argument(g, i);
        const double rounded = portable_math::log10_cr(x);
        ASSERT_EQ(rounded, detail::log10_multiprecision(x))
            << std::hexfloat << "log10(" << x << ")";
        if (std::log10(x) != rounded) {
            ++runtime_differs;
        }
    }
    std::printf("[ runtime  ] std::log10 differs from log10_cr in %d of %d random arguments\n",
                runtime_differs, count);
}

TEST(ExpCr, AgreesWithTheMultiPrecisionPhase)
{
    random_arguments::Generator g(6);
    int runtime_differs = 0;
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        const double x = i % 2 == 0 ? g.uniform(-746.0, 710.0) : g.uniform(-2.0, 2.0);
        const double rounded = portable_math::exp_cr(x);
        ASSERT_EQ(rounded, detail::exp_multiprecision(x)) << std::hexfloat << "exp(" << x << ")";
        if (std::exp(x) != rounded) {
            ++runtime_differs;
        }
    }
    std::printf("[ runtime  ] std::exp differs from exp_cr in %d of %d random arguments\n",
                runtime_differs, count);
}

TEST(LogCr, AgreesWithTheMultiPrecisionPhase)
{
    random_arguments::Generator g(7);
    int runtime_differs = 0;
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        const double x = random_arguments::log10_argument(g, i);
        const double rounded = portable_math::log_cr(x);
        ASSERT_EQ(rounded, detail::log_multiprecision(x)) << std::hexfloat << "log(" << x << ")";
        if (std::log(x) != rounded) {
            ++runtime_differs;
        }
    }
    std::printf("[ runtime  ] std::log differs from log_cr in %d of %d random arguments\n",
                runtime_differs, count);
}

// Arguments the double-double phase leaves undecided go through the
// multi-precision phase; the rounding test must send the near-midpoint ones
// there.
TEST(DoubleDoublePhase, RoundingTestRejectsValuesNearAMidpoint)
{
    double rounded = 0.0;
    // 1 + 2^-53 is the midpoint between 1 and 1 + 2^-52.
    EXPECT_FALSE(detail::round_dd(1.0, 0x1p-53, 0x1p-100, rounded));
    EXPECT_FALSE(detail::round_dd(1.0, 0x1p-53 - 0x1p-101, 0x1p-100, rounded));
    EXPECT_TRUE(detail::round_dd(1.0, 0x1p-53 - 0x1p-99, 0x1p-100, rounded));
    EXPECT_EQ(rounded, 1.0);
    // Below a power of two the neighbour is closer: 1 - 2^-54 is the midpoint.
    EXPECT_FALSE(detail::round_dd(1.0, -0x1p-54, 0x1p-100, rounded));
    EXPECT_TRUE(detail::round_dd(1.0, -0x1p-54 + 0x1p-99, 0x1p-100, rounded));
    EXPECT_TRUE(detail::round_dd(-1.5, 0x1p-53 - 0x1p-98, 0x1p-100, rounded));
    EXPECT_EQ(rounded, -1.5);
    EXPECT_FALSE(detail::round_dd(-1.0, 0x1p-54, 0x1p-100, rounded));  // towards zero from -1
}

}  // namespace
