// The quick phase of ln, log10, exp and pow in each arithmetic (Dekker's
// products and, where the processor has it, fused multiply-adds): its
// errors measured against the multi-precision values stay well inside the
// bounds its rounding test relies on, and the whole functions (sin and cos,
// and pow's direct cubes, included) agree with the multi-precision phase
// alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "portable_math.hpp"
#include "detail.hpp"
#include "exp_log_tables.hpp"
#include "random_arguments.hpp"
#include "reference_error.hpp"

namespace {

namespace detail = portable_math::detail;

using portable_math_test::absolute_error;

// The observed errors must stay below a quarter of the bounds (bounds of
// about 2^-65 for double arithmetic, where a few roundings of 2^-53 can
// line up: they show at a sixth of the bound).
constexpr double required_margin = 4.0;
// The short and fine forms of ln allow 8 roundings of z^2 where their
// proofs count 4.7 and 4.3 at worst, which do not line up (a third of the
// bound shows at most): their errors must stay below half of it.
constexpr double short_form_margin = 2.0;

class QuickPhase : public testing::TestWithParam<detail::Arithmetic> {
protected:
    void SetUp() override
    {
        if (GetParam() == detail::Arithmetic::with_fma && !detail::fma_supported()) {
            GTEST_SKIP() << "this processor has no FMA";
        }
    }
};

// A quick-phase entry point in one arithmetic, as a function of its other
// arguments.
#define IN_ARITHMETIC(function, arithmetic) \
    [arithmetic](auto&&... arguments) { return function(arithmetic, arguments...); }

// Worst observed error of a form of ln or log10, as a fraction of its
// bound.
template <typename Form, typename Reference>
double worst_fraction(const std::vector<double>& xs, Form form, Reference reference)
{
    double worst = 0.0;
    for (const double x : xs) {
        const detail::QuickValue v = form(x);
        worst = std::max(worst, absolute_error(v.hi, v.lo, reference(x)) / v.error);
    }
    return worst;
}

TEST_P(QuickPhase, LogErrorsStayWellInsideTheirBounds)
{
    random_arguments::Generator g(11);
    // Random arguments, and the edges of the reduction: the split of x into
    // 2^e m at 0x1.6ap-1, x near 1, the row boundaries next to it, and
    // subnormals; and table points c = 1 + i/128 themselves, where z is
    // nearly 0 and only the table's low parts are left in the error.
    std::vector<double> xs = {0x1.6ap0,
                              0x1.69fffffffffffp0,
                              0x1.6a00000000001p0,
                              0x1.6ap-1,
                              0x1.6a09e667f3bccp0,
                              0x1.6a09e667f3bcdp-1,
                              0x1.0000000000001p0,
                              0x1.fffffffffffffp-1,
                              0x1.00fffffffffffp0,
                              0x1.0100000000000p0,
                              0x1.fdfffffffffffp-1,
                              0x1.fe00000000001p-1,
                              0x1p-1074,
                              0x1.6ap-1060,
                              0x1.fffffffffffffp-1023,
                              0x1.fffffffffffffp1023};
    for (int i = -37; i <= 53; ++i) {
        xs.push_back(1.0 + i / 128.0);
    }
    // The fine form's rows: their ends (x's top 10 fraction bits change),
    // the ends of the range it bounds by z^2 alone, 1 - 2^-11 and 1 + 2^-10,
    // and the points m inv_c = 1, where z = 0.
    constexpr int rows = static_cast<int>(portable_math::tables::log_fine_rows);
    for (int j = 0; j < rows; j += 7) {
        const double start = 1.0 + static_cast<double>(j) / rows;
        xs.push_back(start);
        xs.push_back(std::nextafter(start, 0.0));
        xs.push_back(start / 2.0);
        xs.push_back(std::nextafter(start / 2.0, 0.0));
    }
    const auto inverse_of_inv_c = [](int j) {
        return 1.0 / portable_math::tables::log_fine_table[static_cast<std::size_t>(j)];
    };
    for (int j = 1; j < rows - 1; j += 3) {  // j = 1 next to the row of 1, ...
        xs.push_back(inverse_of_inv_c(j));
    }
    xs.push_back(inverse_of_inv_c(rows - 2));  // ... and the other
    for (const double x : {0x1.ffcp-1, 0x1.ffbffffffffffp-1, 0x1.004p0, 0x1.003ffffffffffp0}) {
        xs.push_back(x);
    }
    for (int i = 0; i < 1500; ++i) {
        xs.push_back(random_arguments::log10_argument(g, i));
    }
    const detail::Arithmetic a = GetParam();
    const double full_ln =
        worst_fraction(xs, IN_ARITHMETIC(detail::log_quick, a), detail::log_reference);
    const double full_log10 =
        worst_fraction(xs, IN_ARITHMETIC(detail::log10_quick, a), detail::log10_reference);
    const double short_ln =
        worst_fraction(xs, IN_ARITHMETIC(detail::log_quick_short, a), detail::log_reference);
    const double short_log10 =
        worst_fraction(xs, IN_ARITHMETIC(detail::log10_quick_short, a), detail::log10_reference);
    const double fine_ln =
        worst_fraction(xs, IN_ARITHMETIC(detail::log_quick_fine, a), detail::log_reference);
    const double fine_log10 =
        worst_fraction(xs, IN_ARITHMETIC(detail::log10_quick_fine, a), detail::log10_reference);
    std::printf(
        "[ observed ] at most this fraction of the bound: full form ln x %.4f, log10 x %.4f; "
        "short form ln x %.4f, log10 x %.4f; fine form ln x %.4f, log10 x %.4f\n",
        full_ln, full_log10, short_ln, short_log10, fine_ln, fine_log10);
    EXPECT_LT(full_ln * required_margin, 1.0);
    EXPECT_LT(full_log10 * required_margin, 1.0);
    EXPECT_LT(short_ln * short_form_margin, 1.0);
    EXPECT_LT(short_log10 * short_form_margin, 1.0);
    EXPECT_LT(fine_ln * short_form_margin, 1.0);
    EXPECT_LT(fine_log10 * short_form_margin, 1.0);
}

// x near 1 and y with y ln x in [-700, 700]: ln x has its largest low part
// relative to ln x, and y magnifies it into exp's argument (past 2^-12 the
// split of exp falls back to the normalized argument).
random_arguments::PowArguments near_one_power(random_arguments::Generator& g)
{
    double x = 1.0 + std::ldexp(g.uniform(-1.0, 1.0), -static_cast<int>(g.next() % 23) - 8);
    if (x == 1.0) {
        x = 1.0 + 0x1p-20;
    }
    return {x, g.uniform(-700.0, 700.0) / detail::log_dd(x).hi};
}

// Error of a form of x^y (detail::pow_quick or detail::pow_quick_short) as
// a fraction of its bound, or -1 where y ln x overflows or underflows
// (decided without exp).
template <typename Form>
double pow_error_fraction(Form form, double x, double y)
{
    double t = 0.0;
    const detail::QuickValue p = form(x, y, t);
    if (!(std::fabs(t) <= 746.0)) {
        return -1.0;
    }
    int exponent = 0;
    const std::array<double, 3> r = detail::pow_reference(x, y, exponent);
    return absolute_error(p.hi, p.lo, r, p.exponent - exponent) /
           std::ldexp(p.error, p.exponent - exponent);
}

TEST_P(QuickPhase, ExpAndPowErrorsStayWellInsideTheirBounds)
{
    random_arguments::Generator g(12);
    const detail::Arithmetic a = GetParam();
    double worst_exp = 0.0;
    double worst_pow = 0.0;
    double worst_near_one = 0.0;
    double worst_short = 0.0;
    int measured = 0;
    for (int i = 0; i < 1500; ++i) {
        const double x = i % 2 == 0 ? g.uniform(-745.0, 709.0) : g.uniform(-2.0, 2.0);
        const detail::QuickValue e = detail::exp_quick(a, x);
        int exponent = 0;
        const std::array<double, 3> r = detail::exp_reference(x, exponent);
        worst_exp = std::max(worst_exp, absolute_error(e.hi, e.lo, r, e.exponent - exponent) /
                                            std::ldexp(e.error, e.exponent - exponent));

        const auto [nx, ny] = near_one_power(g);
        worst_near_one = std::max(worst_near_one,
                                  pow_error_fraction(IN_ARITHMETIC(detail::pow_quick, a), nx, ny));
        const auto [px, py] = random_arguments::pow_arguments(g, i);
        const double fraction = pow_error_fraction(IN_ARITHMETIC(detail::pow_quick, a), px, py);
        if (fraction >= 0.0) {
            worst_pow = std::max(worst_pow, fraction);
            ++measured;
        }
        // The short form, for the |y| <= 4 that take it: x in any binade
        // with moderate results, and x near 1.
        const double sx = i % 2 == 0 ? g.any_binade(-60, 60) : nx;
        worst_short =
            std::max(worst_short, pow_error_fraction(IN_ARITHMETIC(detail::pow_quick_short, a), sx,
                                                     g.uniform(-4.0, 4.0)));
    }
    std::printf(
        "[ observed ] exp x: at most %.4f of the bound, x^y: %.4f over %d arguments, %.4f for x "
        "near 1, %.4f from the short form of ln\n",
        worst_exp, worst_pow, measured, worst_near_one, worst_short);
    EXPECT_GT(measured, 1000);
    EXPECT_LT(worst_exp * required_margin, 1.0);
    EXPECT_LT(worst_pow * required_margin, 1.0);
    EXPECT_LT(worst_near_one * required_margin, 1.0);
    EXPECT_LT(worst_short * short_form_margin, 1.0);
}

// Whatever the quick phase decides must be what the multi-precision phase
// alone gives, in both arithmetics.
TEST_P(QuickPhase, FunctionsAgreeWithTheMultiPrecisionPhase)
{
    random_arguments::Generator g(13);
    const detail::Arithmetic a = GetParam();
    for (int i = 0; i < 2000; ++i) {
        const double x = random_arguments::log10_argument(g, i);
        ASSERT_EQ(detail::log_cr(a, x), detail::log_multiprecision(x)) << std::hexfloat << x;
        ASSERT_EQ(detail::log10_cr(a, x), detail::log10_multiprecision(x)) << std::hexfloat << x;
        const double e = i % 2 == 0 ? g.uniform(-746.0, 710.0) : g.uniform(-2.0, 2.0);
        ASSERT_EQ(detail::exp_cr(a, e), detail::exp_multiprecision(e)) << std::hexfloat << e;
        const auto [px, py] = random_arguments::pow_arguments(g, i);
        ASSERT_EQ(detail::pow_cr(a, px, py), detail::pow_multiprecision(px, py))
            << std::hexfloat << px << " " << py;
        const auto [nx, ny] = near_one_power(g);
        ASSERT_EQ(detail::pow_cr(a, nx, ny), detail::pow_multiprecision(nx, ny))
            << std::hexfloat << nx << " " << ny;
        // Cubes over the range of the direct path and past its ends, and
        // the cubes of odd integers, exact or (from 2^18 on) midpoints or
        // close to them.
        const double cx = i % 4 == 0
                              ? 2.0 * static_cast<double>(g.next() % 300000) + 1.0
                              : std::ldexp(1.0 + g.unit(), static_cast<int>(g.next() % 620) - 310);
        ASSERT_EQ(detail::pow_cr(a, cx, 3.0), detail::pow_multiprecision(cx, 3.0))
            << std::hexfloat << cx;
        const double tx = std::fabs(random_arguments::trig_argument(g, i));
        if (tx >= 0x1p-26) {
            ASSERT_EQ(detail::sin_cr(a, tx), detail::sin_or_cos_multiprecision(tx, false))
                << std::hexfloat << tx;
            ASSERT_EQ(detail::cos_cr(a, tx), detail::sin_or_cos_multiprecision(tx, true))
                << std::hexfloat << tx;
        }
    }
}

// x 2/pi rounds to a half-integer: k is a tie between two neighbours, and
// every reduction must take the same one.
TEST_P(QuickPhase, SinAndCosAgreeWithTheMultiPrecisionPhaseWhereKIsATie)
{
    const detail::Arithmetic a = GetParam();
    for (const double x :
         {0x1.2d97c7f3321d2p+1, 0x1.f6a7a2955385ep+1, 0x1.5fdbbe9bba775p+2, 0x1.c463abeccb2bbp+2}) {
        const double v = x * 0x1.45f306dc9c883p-1;  // 2/pi, rounded
        ASSERT_EQ(v, std::floor(v) + 0.5) << std::hexfloat << x;
        bool as_reduce_half_pi = true;
        EXPECT_EQ(detail::reduce_half_pi_quick(x, as_reduce_half_pi).quadrant,
                  detail::reduce_half_pi(x).quadrant)
            << std::hexfloat << x;
        EXPECT_EQ(detail::sin_cr(a, x), detail::sin_or_cos_multiprecision(x, false))
            << std::hexfloat << x;
        EXPECT_EQ(detail::cos_cr(a, x), detail::sin_or_cos_multiprecision(x, true))
            << std::hexfloat << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, QuickPhase,
                         testing::Values(detail::Arithmetic::without_fma,
                                         detail::Arithmetic::with_fma),
                         [](const testing::TestParamInfo<detail::Arithmetic>& info) {
                             return info.param == detail::Arithmetic::with_fma ? "WithFma"
                                                                               : "WithoutFma";
                         });

}  // namespace
