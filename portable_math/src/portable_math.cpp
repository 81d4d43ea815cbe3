// pow_cr, exp_cr, log_cr, log10_cr, sin_cr and cos_cr: the special cases,
// then the three phases (detail.hpp), each taken where the one before
// cannot decide the rounding.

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

// The correctly rounded value of a function at `arguments` from its three
// phases: the quick one, where it leaves the rounding undecided the
// double-double one, and where that does too the multi-precision one, which
// always decides.  Inlined, so that the quick phase's call and test stay
// where the function's own code is.
template <auto quick, auto double_double, auto multiprecision, typename... Arguments>
PM_ALWAYS_INLINE double round_in_phases(Arguments... arguments)
{
    const double rounded = quick(arguments...);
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
PM_ALWAYS_INLINE double round_power(double x, double y)
{
    return round_in_phases<detail::pow_quick_rounded, detail::pow_dd_rounded,
                           detail::pow_multiprecision>(x, y);
}

// x^y for finite x > 0 and finite y != 0.
double pow_positive(double x, double y)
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
        const double cube = detail::cube_quick_rounded(x);
        if (!std::isnan(cube)) {
            return cube;
        }
    }
    return round_power(x, y);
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
PM_ALWAYS_INLINE double round_sin_or_cos(double x, bool cosine)
{
    return round_in_phases<detail::sin_or_cos_quick_rounded, detail::sin_or_cos_dd_rounded,
                           detail::sin_or_cos_multiprecision>(x, cosine);
}

}  // namespace

double pow_cr(double x, double y)
{
    if (ordinary_power(x, y)) {
        return round_power(x, y);
    }
    if (y == 3.0) {
        // NaN outside [2^-300, 2^300] (negative, zero, infinite and NaN x
        // included) and where undecided: then the general path below.
        const double cube = detail::cube_quick_rounded(x);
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
        const double magnitude = pow_positive(-x, y);
        const bool odd = std::fabs(y) < 0x1p53 && std::fmod(y, 2.0) != 0.0;
        return odd ? -magnitude : magnitude;
    }
    return pow_positive(x, y);
}

double exp_cr(double x)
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
    if (std::fabs(x) < 0x1p-54) {
        return 1.0 + x;  // exp(x) lies within 2^-54 of 1 and rounds to 1, as 1 + x does
    }
    return round_in_phases<detail::exp_quick_rounded, detail::exp_dd_rounded,
                           detail::exp_multiprecision>(x);
}

namespace {

// Whether x is finite and > 0, the arguments of the phases of ln and log10
// (1 included: its quick phase gives +0 exactly): positive doubles have the
// bits [1, infinity_bits).
bool ordinary_logarithm(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t infinity_bits = 0x7ff0000000000000ULL;
    return bits - 1 < infinity_bits - 1;
}

// The exact values of ln and log10 (C99 Annex F) where x is not ordinary:
// NaN in, NaN out; NaN for x < 0; -inf for +-0; +inf for +inf.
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

}  // namespace

double log_cr(double x)
{
    if (!ordinary_logarithm(x)) {
        return logarithm_special_case(x);
    }
    return round_in_phases<detail::log_quick_rounded, detail::log_dd_rounded,
                           detail::log_multiprecision>(x);
}

double log10_cr(double x)
{
    if (!ordinary_logarithm(x)) {
        return logarithm_special_case(x);
    }
    return round_in_phases<detail::log10_quick_rounded, detail::log10_dd_rounded,
                           detail::log10_multiprecision>(x);
}

double sin_cr(double x)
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
    const double rounded = round_sin_or_cos(magnitude, false);
    return x < 0.0 ? -rounded : rounded;
}

double cos_cr(double x)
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
    return round_sin_or_cos(magnitude, true);
}

}  // namespace portable_math
