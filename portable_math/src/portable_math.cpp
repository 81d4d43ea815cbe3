// pow_cr, exp_cr, log_cr, log10_cr, sin_cr and cos_cr: the special cases,
// then the fast path, and the multi-precision path when the fast path
// cannot decide the rounding.

#include "portable_math.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decompose.hpp"
#include "double_double.hpp"
#include "detail.hpp"

namespace portable_math {

namespace {

using detail::DoubleDouble;
using detail::ScaledDoubleDouble;

constexpr double infinity = std::numeric_limits<double>::infinity();

// x^y for finite x > 0 and 0 < |y| < 2^64 when the first phase has not
// decided the rounding: the double-double phase, then the multi-precision
// path.
double pow_after_first_phase(double x, double y)
{
    const DoubleDouble t = detail::dd_mul(detail::log_dd(x), y);
    const ScaledDoubleDouble r = detail::exp_dd(t);
    double rounded = 0.0;
    // r.hi lies in [0.99, 2): the result is normal for exponents >= -1021;
    // ldexp turns a rounded value >= 2^1024 into +inf, as rounding should.
    if (r.exponent >= -1021 &&
        detail::round_dd(r.hi, r.lo, r.hi * detail::pow_dd_error_bound(t.hi), rounded)) {
        return std::ldexp(rounded, r.exponent);
    }
    return detail::pow_accurate(x, y);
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
    const double rounded = detail::pow_quick_rounded(x, y);
    if (!std::isnan(rounded)) {
        return rounded;
    }
    return pow_after_first_phase(x, y);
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

// sin x (cosine false) or cos x for finite x >= 0 on the fast path: true
// and the correctly rounded value in `rounded` when an error bound allows
// only one rounding.  The first phase (error near 2^-63) decides all but
// about one rounding in two hundred, the second (relative error 2^-99) all
// but about one in 2^45.  The first phase reduces x on its own, in double
// arithmetic below 2^20 and with 192 bits of 2/pi above; the second anew,
// accurately, and takes the quadrant of its own reduction.
bool sin_or_cos_fast(double x, bool cosine, double& rounded)
{
    rounded = detail::sin_or_cos_first_phase(x, cosine);
    if (!std::isnan(rounded)) {
        return true;
    }
    const detail::ReducedArgument reduced = detail::reduce_half_pi(x);
    // sin(k pi/2 + r) = sin r, cos r, -sin r, -cos r for k = 0, 1, 2, 3
    // mod 4, and cos x = sin(x + pi/2).
    const int quadrant = (reduced.quadrant + (cosine ? 1 : 0)) & 3;
    const detail::SinCos v = detail::sin_cos_dd(reduced.r);
    DoubleDouble y = (quadrant & 1) != 0 ? v.cos : v.sin;
    if ((quadrant & 2) != 0) {
        y = {-y.hi, -y.lo};
    }
    const double error = std::fabs(y.hi) * detail::sin_cos_dd_error_bound + reduced.error;
    return detail::round_dd(y.hi, y.lo, error, rounded);
}

}  // namespace

double pow_cr(double x, double y)
{
    if (ordinary_power(x, y)) {
        const double rounded = detail::pow_quick_rounded(x, y);
        if (!std::isnan(rounded)) {
            return rounded;
        }
        return pow_after_first_phase(x, y);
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
    const double quick = detail::exp_quick_rounded(x);
    if (!std::isnan(quick)) {
        return quick;
    }
    double rounded = 0.0;
    const ScaledDoubleDouble r = detail::exp_dd({x, 0.0});
    if (r.exponent >= -1021 &&
        detail::round_dd(r.hi, r.lo, r.hi * detail::exp_dd_error_bound, rounded)) {
        return std::ldexp(rounded, r.exponent);
    }
    return detail::exp_accurate(x);
}

namespace {

// Whether x is finite and > 0, the arguments of the fast paths of ln and
// log10 (1 included: its first phase gives +0 exactly): positive doubles
// have the bits [1, infinity_bits).
bool ordinary_logarithm(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t infinity_bits = 0x7ff0000000000000ULL;
    return bits - 1 < infinity_bits - 1;
}

// The exact values of ln and log10 (C99 Annex F): NaN in, NaN out; NaN for
// x < 0; -inf for +-0; +inf for +inf; +0 for 1.  True, with the value in
// `result`, when x is one of these.
bool logarithm_special_case(double x, double& result)
{
    if (std::isnan(x)) {
        result = x + x;
    } else if (x < 0.0) {
        result = (x - x) / (x - x);  // NaN, raising the invalid exception (also for -inf)
    } else if (x == 0.0) {
        result = -1.0 / std::fabs(x);  // -inf, raising the divide-by-zero exception
    } else if (x == infinity || x == 1.0) {
        result = x == 1.0 ? 0.0 : x;
    } else {
        return false;
    }
    return true;
}

}  // namespace

double log_cr(double x)
{
    if (ordinary_logarithm(x)) {
        const double quick = detail::log_quick_rounded(x);
        if (!std::isnan(quick)) {
            return quick;
        }
    }
    double rounded = 0.0;
    if (logarithm_special_case(x, rounded)) {
        return rounded;
    }
    const DoubleDouble r = detail::log_dd(x);
    if (detail::round_dd(r.hi, r.lo, std::fabs(r.hi) * detail::log_dd_error_bound, rounded)) {
        return rounded;
    }
    return detail::log_accurate(x);
}

double log10_cr(double x)
{
    if (ordinary_logarithm(x)) {
        const double quick = detail::log10_quick_rounded(x);
        if (!std::isnan(quick)) {
            return quick;
        }
    }
    double rounded = 0.0;
    if (logarithm_special_case(x, rounded)) {
        return rounded;
    }
    const DoubleDouble r = detail::log10_dd(x);
    if (detail::round_dd(r.hi, r.lo, std::fabs(r.hi) * detail::log10_dd_error_bound, rounded)) {
        return rounded;
    }
    return detail::log10_accurate(x);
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
    double rounded = 0.0;
    if (!sin_or_cos_fast(magnitude, false, rounded)) {
        rounded = detail::sin_accurate(magnitude);
    }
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
    double rounded = 0.0;
    if (!sin_or_cos_fast(magnitude, true, rounded)) {
        rounded = detail::cos_accurate(magnitude);
    }
    return rounded;
}

}  // namespace portable_math
