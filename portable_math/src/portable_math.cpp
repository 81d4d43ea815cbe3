// pow_cr, sin_cr and cos_cr: the special cases, then the three phases
// (detail.hpp), each taken where the one before cannot decide the
// rounding.  Each is written once over the quick phase's arithmetic: the
// processor's for the public functions, a named one for their twins in
// detail (the tests and the benchmark).  Also what exp_cr, log_cr and
// log10_cr (exp_pow_quick.cpp, log_quick.cpp) leave to the later phases.

#include "portable_math.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decompose.hpp"
#include "detail.hpp"
#include "double_double.hpp"

namespace portable_math {

namespace {

using detail::DoubleDouble;

constexpr double infinity = std::numeric_limits<double>::infinity();

// The quick phase's rounded functions in the processor's arithmetic.
struct QuickByProcessor {
    double pow(double x, double y) const { return detail::pow_quick_rounded(x, y); }
    double cube(double x) const { return detail::cube_quick_rounded(x); }
    double sin_or_cos(double x, bool cosine) const
    {
        return detail::sin_or_cos_quick_rounded(x, cosine);
    }
};

// The same in a named arithmetic.
struct QuickIn {
    detail::Arithmetic arithmetic;
    double pow(double x, double y) const { return detail::pow_quick_rounded(arithmetic, x, y); }
    double cube(double x) const { return detail::cube_quick_rounded(arithmetic, x); }
    double sin_or_cos(double x, bool cosine) const
    {
        return detail::sin_or_cos_quick_rounded(arithmetic, x, cosine);
    }
};

// The correctly rounded value of a function at `arguments` from its three
// phases: the quick one (its answer, `rounded`), where it leaves the
// rounding undecided the double-double one, and where that does too the
// multi-precision one, which always decides.  Inlined, so that the quick
// phase's call and test stay where the function's own code is.
template <auto double_double, auto multiprecision, typename... Arguments>
PM_ALWAYS_INLINE double round_in_phases(double rounded, Arguments... arguments)
{
    if (!std::isnan(rounded)) {
        return rounded;
    }
    const double closer = double_double(arguments...);
    if (!std::isnan(closer)) {
        return closer;
    }
    return multiprecision(arguments...);
}

// x^y for finite x > 0, x != 1 and 0 < |y| < 2^64.
template <typename Quick>
PM_ALWAYS_INLINE double power_in_phases(Quick quick, double x, double y)
{
    return round_in_phases<detail::pow_dd_rounded, detail::pow_multiprecision>(quick.pow(x, y), x,
                                                                               y);
}

// x^y for finite x > 0 and finite y != 0.
template <typename Quick>
double pow_positive(Quick quick, double x, double y)
{
    if (x == 1.0) {
        return 1.0;
    }
    // |y ln x| >= 2^64 * 2^-53 > 746 when |y| >= 2^64, since |ln x| >= 2^-53
    // for x != 1: the result overflows or underflows.
    if (std::fabs(y) >= 0x1p64) {
        return (x > 1.0) == (y > 0.0) ? infinity : 0.0;
    }
    // x = 2^e: x^y = 2^(e y) is exact when e y is an integer (2^-1075, the
    // midpoint between 0 and the smallest subnormal, rounds to even: 0).
    const std::uint64_t mantissa = detail::decompose(x).mantissa;
    if ((mantissa & (mantissa - 1)) == 0) {
        const int e = detail::decompose_odd(x).exponent;
        const DoubleDouble e_y = detail::two_prod(static_cast<double>(e), y);
        if (e_y.lo == 0.0 && e_y.hi == std::floor(e_y.hi)) {
            if (e_y.hi >= 1024.0) {
                return infinity;
            }
            return e_y.hi < -1100.0 ? 0.0 : std::ldexp(1.0, static_cast<int>(e_y.hi));
        }
    }

    if (y == 3.0) {
        const double cube = quick.cube(x);
        if (!std::isnan(cube)) {
            return cube;
        }
    }
    return power_in_phases(quick, x, y);
}

// Whether x^y needs none of the special cases of pow_positive: x > 0
// normal, finite and not a power of two (so not 1), 0 < |y| < 2^64 and
// y != 3.  Most calls are such.
bool ordinary_power(double x, double y)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t smallest_normal = std::uint64_t{1} << 52;
    constexpr std::uint64_t infinity_bits = 0x7ff0000000000000ULL;
    constexpr std::uint64_t fraction_mask = smallest_normal - 1;
    // Positive normal doubles have the bits [smallest_normal, infinity_bits).
    const bool x_ordinary =
        bits - smallest_normal < infinity_bits - smallest_normal && (bits & fraction_mask) != 0;
    return x_ordinary && std::fabs(y) < 0x1p64 && y != 0.0 && y != 3.0;
}

// sin x (cosine false) or cos x for finite x >= 2^-27.  The quick phase
// reduces x on its own, in double arithmetic below 2^20 and with 192 bits
// of 2/pi above; the double-double phase anew, accurately, and takes the
// quadrant of its own reduction.
template <typename Quick>
PM_ALWAYS_INLINE double round_sin_or_cos(Quick quick, double x, bool cosine)
{
    return round_in_phases<detail::sin_or_cos_dd_rounded, detail::sin_or_cos_multiprecision>(
        quick.sin_or_cos(x, cosine), x, cosine);
}

template <typename Quick>
PM_ALWAYS_INLINE double pow_cr_with(Quick quick, double x, double y)
{
    if (ordinary_power(x, y)) {
        return power_in_phases(quick, x, y);
    }
    if (y == 3.0) {
        // NaN outside [2^-300, 2^300] (negative, zero, infinite and NaN x
        // included) and where undecided: then the general path below.
        const double cube = quick.cube(x);
        if (!std::isnan(cube)) {
            return cube;
        }
    }
    if (!std::isfinite(x) || !std::isfinite(y) || x == 0.0 || y == 0.0 || x == 1.0) {
        return std::pow(x, y);
    }
    if (x < 0.0) {
        if (y != std::floor(y)) {
            return std::pow(x, y);  // NaN
        }
        const double magnitude = pow_positive(quick, -x, y);
        const bool odd = std::fabs(y) < 0x1p53 && std::fmod(y, 2.0) != 0.0;
        return odd ? -magnitude : magnitude;
    }
    return pow_positive(quick, x, y);
}

template <typename Quick>
PM_ALWAYS_INLINE double sin_cr_with(Quick quick, double x)
{
    if (!std::isfinite(x)) {
        return x - x;  // NaN, raising the invalid exception for +-inf
    }
    const double magnitude = std::fabs(x);
    if (magnitude < 0x1p-26) {
        // sin x = x (1 - x^2/6 + ...) lies within x^2/6 < 2^-54.5 of x,
        // relatively, closer than half the gap to either neighbour of x
        // (at least 2^-54 relatively, below a power of two): x itself,
        // zeros with their sign and subnormals included.
        return x;
    }
    const double rounded = round_sin_or_cos(quick, magnitude, false);
    return x < 0.0 ? -rounded : rounded;
}

template <typename Quick>
PM_ALWAYS_INLINE double cos_cr_with(Quick quick, double x)
{
    if (!std::isfinite(x)) {
        return x - x;  // NaN, raising the invalid exception for +-inf
    }
    const double magnitude = std::fabs(x);
    if (magnitude < 0x1p-27) {
        // cos x lies within x^2/2 < 2^-55 below 1, closer than 2^-54, the
        // midpoint between 1 and the double below it: 1.
        return 1.0;
    }
    return round_sin_or_cos(quick, magnitude, true);
}

}  // namespace

double pow_cr(double x, double y) { return pow_cr_with(QuickByProcessor{}, x, y); }
double sin_cr(double x) { return sin_cr_with(QuickByProcessor{}, x); }
double cos_cr(double x) { return cos_cr_with(QuickByProcessor{}, x); }

namespace detail {

double pow_cr(Arithmetic arithmetic, double x, double y)
{
    return pow_cr_with(QuickIn{arithmetic}, x, y);
}
double sin_cr(Arithmetic arithmetic, double x) { return sin_cr_with(QuickIn{arithmetic}, x); }
double cos_cr(Arithmetic arithmetic, double x) { return cos_cr_with(QuickIn{arithmetic}, x); }

double exp_after_quick(double x)
{
    const double closer = exp_dd_rounded(x);
    return std::isnan(closer) ? exp_multiprecision(x) : closer;
}

double exp_special_case(double x)
{
    if (std::isnan(x)) {
        return x + x;
    }
    if (x > 710.0) {
        return infinity;  // exp(710) > 2^1024; also +inf itself
    }
    if (x < -746.0) {
        return 0.0;  // exp(-746) < 2^-1076; also -inf
    }
    return 1.0 + x;  // |x| < 2^-54: exp(x) lies within 2^-54 of 1 and rounds to 1, as 1 + x does
}

double log_after_quick(double x)
{
    const double closer = log_dd_rounded(x);
    return std::isnan(closer) ? log_multiprecision(x) : closer;
}

double log10_after_quick(double x)
{
    const double closer = log10_dd_rounded(x);
    return std::isnan(closer) ? log10_multiprecision(x) : closer;
}

double logarithm_special_case(double x)
{
    if (std::isnan(x)) {
        return x + x;
    }
    if (x < 0.0) {
        return (x - x) / (x - x);  // NaN, raising the invalid exception (also for -inf)
    }
    if (x == 0.0) {
        return -1.0 / std::fabs(x);  // -inf, raising the divide-by-zero exception
    }
    return x;  // +inf
}

}  // namespace detail

}  // namespace portable_math
