// sin_cr and cos_cr: exact and known values, the special cases, the
// reference table computed in Python (trig_reference_values.py), the error
// bounds of the quick and double-double phases measured against the
// multi-precision values, and the agreement of the whole functions with the
// multi-precision phase alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

#include "portable_math.hpp"
#include "same_double_assertion.hpp"
#include "detail.hpp"
#include "random_arguments.hpp"
#include "reference_error.hpp"
#include "trig_reference_values.hpp"

namespace {

namespace detail = portable_math::detail;
using portable_math::cos_cr;
using portable_math::sin_cr;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double min_subnormal = 0x1p-1074;
constexpr double min_normal = 0x1p-1022;

using portable_math_test::same_double;

struct TrigCase {
    double x;
    double sin;
    double cos;
    const char* source;
};

// "decimal": sin_cos_value of trig_reference_values.py (Python's decimal
// module, pi by the Gauss-Legendre iteration), rounded once to a double.
const TrigCase known_values[] = {
    {0.0, 0.0, 1.0, "sin(+0) = +0, cos(+0) = 1"},
    {-0.0, -0.0, 1.0, "sin(-0) = -0, cos(-0) = 1"},
    {inf, nan, nan, "sin and cos of +inf: NaN"},
    {-inf, nan, nan, "sin and cos of -inf: NaN"},
    {nan, nan, nan, "NaN in, NaN out"},
    {-nan, nan, nan, "NaN in, NaN out"},
    {min_subnormal, min_subnormal, 1.0, "sin x = x, cos x = 1 for the smallest subnormal"},
    {-min_subnormal, -min_subnormal, 1.0, "sign kept"},
    {min_normal, min_normal, 1.0, "sin x = x at the smallest normal"},
    {-1e-10, -1e-10, 1.0, "sin x - x = 1.7e-31, far below half an ulp of x"},
    {0x1p-27, 0x1p-27, 1.0, "cos(2^-27) = 1 - 2^-55 + ...: 1"},
    {0x1.6a09e667f3bccp-27, 0x1.6a09e667f3bccp-27, 1.0,
     "just below 2^-26.5: cos x lies above the midpoint 1 - 2^-54, by 2^-106 relatively (decimal)"},
    {0x1.6a09e667f3bcdp-27, 0x1.6a09e667f3bcdp-27, 0x1.fffffffffffffp-1,
     "just above 2^-26.5: cos x lies below the midpoint 1 - 2^-54, by 2^-106 relatively (decimal)"},
    {0x1.fffffffffffffp-27, 0x1.fffffffffffffp-27, 0x1.fffffffffffffp-1,
     "the largest double below 2^-26: sin x = x by the shortcut, cos x = 1 - 2^-53"},
    {0x1p-26, 0x1p-26, 0x1.fffffffffffffp-1, "cos(2^-26) = 1 - 2^-53 + 2^-108/24 - ...: 1 - 2^-53"},
    {-0x1.0000000000001p-26, -0x1.0000000000001p-26, 0x1.fffffffffffffp-1,
     "the first double whose sin goes through the phases: x - x^3/6 still rounds to x (decimal)"},
    {1.0, 0.8414709848078965, 0.5403023058681398, "the doubles nearest sin 1 and cos 1 (decimal)"},
    {0.7853981633974483, 0.7071067811865475, 0.7071067811865476,
     "the largest double below pi/4, the last one not reduced (decimal)"},
    {1.5707963267948966, 1.0, 6.123233995736766e-17,
     "the double nearest pi/2: cos = pi/2 - x (decimal)"},
    {3.141592653589793, 1.2246467991473532e-16, -1.0,
     "the double nearest pi: sin = pi - x (decimal)"},
    {-3.141592653589793, -1.2246467991473532e-16, -1.0, "sin odd, cos even"},
    {355.0, -0x1.f9bd0307d1de3p-16, -0x1.fffffffc18e4cp-1, "355 = 113 pi + 3e-5 (decimal)"},
    {0x1p20, 0x1.526ccb2fc8656p-2, 0x1.e33ada92fe2aep-1,
     "2^20, the first argument of the Payne-Hanek reduction (decimal)"},
    {1e22, -0.8522008497671888, 0.523214785395139, "1e22 (decimal)"},
    {-1e22, 0.8522008497671888, 0.523214785395139, "sin odd, cos even"},
    {0x1p1000, -0x1.460b8ae1c886ep-3, 0x1.f9785160c8815p-1, "2^1000 (decimal)"},
    {1e308, 0x1.d0472b6b4d936p-2, -0x1.c859a523ff229p-1, "1e308 (decimal)"},
    {1.7976931348623157e308, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1,
     "the largest double (decimal)"},
    {0x1.6ac5b262ca1ffp+849, 1.0, -0x1.14ae72e6ba22fp-61,
     "6381956970095103 * 2^797, the double closest to a multiple of pi/2: r = -4.7e-19 (decimal)"},
};

TEST(SinCosCr, KnownValuesAndSpecialCasesOfAnnexF)
{
    for (const TrigCase& c : known_values) {
        SCOPED_TRACE(c.source);
        EXPECT_TRUE(same_double(c.sin, sin_cr(c.x))) << std::hexfloat << "sin(" << c.x << ")";
        EXPECT_TRUE(same_double(c.cos, cos_cr(c.x))) << std::hexfloat << "cos(" << c.x << ")";
    }
}

// The multi-precision phase alone reaches the same results for the arguments
// it is meant for (finite |x| >= 2^-27).
TEST(SinCosMultiPrecision, KnownValues)
{
    for (const TrigCase& c : known_values) {
        if (std::isfinite(c.x) && std::fabs(c.x) >= 0x1p-27) {
            SCOPED_TRACE(c.source);
            EXPECT_TRUE(same_double(c.sin, detail::sin_or_cos_multiprecision(c.x, false)))
                << std::hexfloat << "sin(" << c.x << ")";
            EXPECT_TRUE(same_double(c.cos, detail::sin_or_cos_multiprecision(c.x, true)))
                << std::hexfloat << "cos(" << c.x << ")";
        }
    }
}

// The rows where the runtime's function is not correctly rounded, by group.
void print_runtime_differences(const char* function, const std::map<std::string, int>& differ,
                               const std::map<std::string, int>& rows)
{
    for (const auto& [group, count] : rows) {
        const auto found = differ.find(group);
        std::printf("[ runtime  ] %s: %d of %d \"%s\" rows not correctly rounded\n", function,
                    found == differ.end() ? 0 : found->second, count, group.c_str());
    }
}

TEST(SinCosCr, MatchesIndependentReferenceValues)
{
    std::map<std::string, int> rows;
    std::map<std::string, int> sin_differs;
    std::map<std::string, int> cos_differs;
    int mismatches = 0;
    for (const auto& row : trig_reference_values::rows) {
        ++rows[row.group];
        const double s = sin_cr(row.x);
        const double c = cos_cr(row.x);
        if ((!same_double(row.sin, s) || !same_double(row.cos, c)) && ++mismatches <= 20) {
            ADD_FAILURE() << std::hexfloat << "x = " << row.x << ": sin " << s << ", cos " << c
                          << ", expected " << row.sin << " and " << row.cos << " (" << row.group
                          << ")";
        }
        if (!same_double(row.sin, std::sin(row.x))) {
            ++sin_differs[row.group];
        }
        if (!same_double(row.cos, std::cos(row.x))) {
            ++cos_differs[row.group];
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << trig_reference_values::rows.size() << " rows";
    print_runtime_differences("std::sin", sin_differs, rows);
    print_runtime_differences("std::cos", cos_differs, rows);
}

using portable_math_test::absolute_error;

// Each phase's observed error must stay below an eighth of the bound that
// the rounding test relies on.
constexpr double required_margin = 8.0;

// Moderate and large arguments, the doubles nearest multiples of pi/2 among
// them, and the hardest one known; both reductions, that of the quick phase
// (double arithmetic below 2^20) and that of the double-double phase.
TEST(TrigPhases, ReductionErrorsStayWellInsideTheirBound)
{
    random_arguments::Generator g(11);
    double worst_ratio = 0.0;
    double worst_quick_ratio = 0.0;
    double smallest_r = 1.0;
    int measured = 0;
    for (int i = 0; i < 4000; ++i) {
        double x = std::fabs(random_arguments::trig_argument(g, i));
        if (i % 8 == 5) {
            x = 0x1.6ac5b262ca1ffp+849;
        } else if (i % 8 == 7) {
            x = std::ldexp(1.0 + g.unit(),
                           20 + static_cast<int>(g.next() % 1004));  // Payne-Hanek only
        }
        if (x <= 0.7853981633974483) {
            continue;  // not reduced
        }
        const detail::ReducedArgument dd = detail::reduce_half_pi(x);
        bool as_reduce_half_pi = false;
        const detail::ReducedArgument quick = detail::reduce_half_pi_quick(x, as_reduce_half_pi);
        EXPECT_FALSE(as_reduce_half_pi) << std::hexfloat << "x = " << x;
        EXPECT_EQ(quick.quadrant, dd.quadrant) << std::hexfloat << "x = " << x;
        int quadrant = 0;
        const std::array<double, 3> r = detail::reduction_reference(x, quadrant);
        if (dd.quadrant != quadrant) {
            // Both pick k nearest x 2/pi; they may differ only at a half-integer.
            EXPECT_GT(std::fabs(r[0]), 0.785) << std::hexfloat << "x = " << x;
            continue;
        }
        worst_ratio = std::max(worst_ratio, absolute_error(dd.r.hi, dd.r.lo, r) / dd.error);
        worst_quick_ratio =
            std::max(worst_quick_ratio, absolute_error(quick.r.hi, quick.r.lo, r) / quick.error);
        smallest_r = std::min(smallest_r, std::fabs(r[0]));
        ++measured;
    }
    std::printf(
        "[ observed ] reduction: at most %.3g of the bound (%.3g for the quick phase's) over %d "
        "arguments, smallest |r| 2^%.1f\n",
        worst_ratio, worst_quick_ratio, measured, std::log2(smallest_r));
    EXPECT_GT(measured, 3000);
    EXPECT_LT(worst_ratio * required_margin, 1.0);
    EXPECT_LT(worst_quick_ratio * required_margin, 1.0);
}

TEST(TrigPhases, SinCosErrorsStayWellInsideTheirBound)
{
    random_arguments::Generator g(12);
    double worst_sin = 0.0;
    double worst_cos = 0.0;
    for (int i = 0; i < 4000; ++i) {
        // r in [-0.79, 0.79], every table row; one in four below 2^-7, one in
        // eight in any binade from 2^-27 to 2^-2.
        double r = g.uniform(-0.79, 0.79);
        if (i % 4 == 1) {
            r = g.uniform(-0x1p-7, 0x1p-7);
        } else if (i % 8 == 3) {
            r = std::ldexp(1.0 + g.unit(), -27 + static_cast<int>(g.next() % 26));
        }
        if (std::fabs(r) < 0x1p-27) {
            continue;
        }
        const detail::SinCos v = detail::sin_cos_dd({r, 0.0});
        const std::array<double, 3> s = detail::sin_reference(r);
        const std::array<double, 3> c = detail::cos_reference(r);
        worst_sin = std::max(worst_sin, absolute_error(v.sin.hi, v.sin.lo, s) / std::fabs(s[0]));
        worst_cos = std::max(worst_cos, absolute_error(v.cos.hi, v.cos.lo, c) / std::fabs(c[0]));
    }
    std::printf("[ observed ] sin r: 2^%.1f, cos r: 2^%.1f (bound 2^%.0f)\n", std::log2(worst_sin),
                std::log2(worst_cos), std::log2(detail::sin_cos_dd_error_bound));
    EXPECT_LT(worst_sin * required_margin, detail::sin_cos_dd_error_bound);
    EXPECT_LT(worst_cos * required_margin, detail::sin_cos_dd_error_bound);
}

// sin x or cos x through the reduction and the series of the quick or the
// double-double phase, with the error bound that phase hands to its
// rounding test.
struct PhaseValue {
    detail::DoubleDouble y;
    double bound;
};

// The quick phase in `arithmetic` (quick_phase true) or the double-double
// phase.
PhaseValue phase_value(double x, bool cosine, bool quick_phase,
                       detail::Arithmetic arithmetic = detail::Arithmetic::automatic)
{
    bool as_reduce_half_pi = false;
    const detail::ReducedArgument reduced = quick_phase
                                                ? detail::reduce_half_pi_quick(x, as_reduce_half_pi)
                                                : detail::reduce_half_pi(x);
    // sin x = sin r, cos r, -sin r, -cos r by k mod 4, cos x = sin(x + pi/2).
    const int quadrant = (reduced.quadrant + (cosine ? 1 : 0)) & 3;
    const bool cos_r = (quadrant & 1) != 0;
    PhaseValue v{};
    if (quick_phase) {
        double error = 0.0;
        v.y = detail::sin_or_cos_quick(arithmetic, reduced.r, cos_r, error);
        v.bound = error + reduced.error;
    } else {
        const detail::SinCos both = detail::sin_cos_dd(reduced.r);
        v.y = cos_r ? both.cos : both.sin;
        v.bound = std::fabs(v.y.hi) * detail::sin_cos_dd_error_bound + reduced.error;
    }
    if ((quadrant & 2) != 0) {
        v.y = {-v.y.hi, -v.y.lo};
    }
    return v;
}

// Reduction and either phase together, r.lo != 0 included; one argument in
// eight below 2^-6, where the series take r as it is; the quick phase in
// both arithmetics (the fused one where the processor has it).
TEST(TrigPhases, WholeErrorsStayWellInsideTheirBounds)
{
    random_arguments::Generator g(13);
    double worst_quick = 0.0;
    double worst_dd = 0.0;
    for (int i = 0; i < 8000; ++i) {
        const bool fused = i % 2 == 1;
        if (fused && !detail::fma_supported()) {
            continue;
        }
        const detail::Arithmetic arithmetic =
            fused ? detail::Arithmetic::with_fma : detail::Arithmetic::without_fma;
        double x = std::fabs(random_arguments::trig_argument(g, i));
        if (i % 8 == 7) {
            x = std::ldexp(1.0 + g.unit(), -27 + static_cast<int>(g.next() % 21));
        }
        if (x < 0x1p-27) {
            continue;
        }
        const std::array<double, 3> s = detail::sin_reference(x);
        const std::array<double, 3> c = detail::cos_reference(x);
        for (const bool quick : {true, false}) {
            const PhaseValue sin_x = phase_value(x, false, quick, arithmetic);
            const PhaseValue cos_x = phase_value(x, true, quick, arithmetic);
            double& worst = quick ? worst_quick : worst_dd;
            worst = std::max(worst, absolute_error(sin_x.y.hi, sin_x.y.lo, s) / sin_x.bound);
            worst = std::max(worst, absolute_error(cos_x.y.hi, cos_x.y.lo, c) / cos_x.bound);
        }
    }
    std::printf(
        "[ observed ] sin x and cos x: at most %.3g of the bound (quick phase), %.3g "
        "(double-double)\n",
        worst_quick, worst_dd);
    EXPECT_LT(worst_quick * required_margin, 1.0);
    EXPECT_LT(worst_dd * required_margin, 1.0);
}

// sin_cr and cos_cr decide most roundings in the quick and double-double
// phases; the multi-precision phase alone must give the same double, also
// where the quick phase leaves the rounding to the double-double one
// (counted: at least one such argument must be among them).  The runtime's
// functions are compared as well.
TEST(SinCosCr, AgreesWithTheMultiPrecisionPhase)
{
    random_arguments::Generator g(14);
    int sin_differs = 0;
    int cos_differs = 0;
    int double_double_phase = 0;
    constexpr int count = 4000;
    for (int i = 0; i < count; ++i) {
        const double x = random_arguments::trig_argument(g, i);
        const double s = sin_cr(x);
        const double c = cos_cr(x);
        ASSERT_TRUE(same_double(detail::sin_or_cos_multiprecision(x, false), s))
            << std::hexfloat << "sin(" << x << ")";
        ASSERT_TRUE(same_double(detail::sin_or_cos_multiprecision(x, true), c))
            << std::hexfloat << "cos(" << x << ")";
        sin_differs += std::sin(x) != s ? 1 : 0;
        cos_differs += std::cos(x) != c ? 1 : 0;
        for (const bool cosine : {false, true}) {
            const PhaseValue quick = phase_value(std::fabs(x), cosine, true);
            double rounded = 0.0;
            double_double_phase +=
                detail::round_dd(quick.y.hi, quick.y.lo, quick.bound, rounded) ? 0 : 1;
        }
    }
    std::printf(
        "[ runtime  ] std::sin differs from sin_cr in %d, std::cos from cos_cr in %d of %d random "
        "arguments\n",
        sin_differs, cos_differs, count);
    std::printf("[ observed ] the quick phase left %d of %d roundings to the double-double phase\n",
                double_double_phase, 2 * count);
    EXPECT_GT(double_double_phase, 0);
}

// Near 2^-26.5, 1 - x^2/2 lies within 2^-106 of the midpoint 1 - 2^-54:
// neither the quick nor the double-double phase can decide, and the
// multi-precision phase must (the results are in the known values).
TEST(TrigPhases, NearMidpointCosinesAreLeftUndecided)
{
    for (const double x : {0x1.6a09e667f3bccp-27, 0x1.6a09e667f3bcdp-27}) {
        for (const bool quick : {true, false}) {
            const PhaseValue v = phase_value(x, true, quick);
            double rounded = 0.0;
            EXPECT_FALSE(detail::round_dd(v.y.hi, v.y.lo, v.bound, rounded))
                << std::hexfloat << "cos(" << x << ")"
                << (quick ? ", quick phase" : ", double-double phase");
        }
    }
}

}  // namespace
