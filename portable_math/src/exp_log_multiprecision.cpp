// The multi-precision phase: x^y, exp x, ln x and log10 x in fixed point
// with F fraction bits (F = 320 first, doubled while the rounding stays
// undecided, up to 2560), the correct rounding from there, and the test of
// x^y for being exactly the midpoint between two doubles.
//
// Error bookkeeping, in units u = 2^-F (every truncation costs below 1 u;
// sums are exact):
//   ln 2 by its series: below 2F u.
//   exp r, |r| <= 0.36, by its series: below 2F u, plus 1.5 times the
//     error of r.
//   ln m = u0 + ln(1 + w), w = m exp(-u0) - 1 (u0 = std::log m, a
//     double, only a starting point): below 4F u.
//   ln x = e ln 2 + ln m, |e| <= 1074: below 2200F u.
//   t = y ln x: below (|y| + 1) 2200F u (t = x exactly for exp x).
//   exp t = 2^k v, v = exp(t - k ln 2) in [0.7, 1.42]: v is off by below
//     1.5 (|t error| + 1080 * 2F u) + 2F u.
//   log10 x = ln x * (1/ln 10), 1/ln 10 by Newton's iteration: below
//     2^24 u.
// For F <= 2^12 the error of v stays below 2^25 (|y| + 2) u; the rounding
// test allows 2^(27 + max(ilogb y + 2, 1)) u, at least 2^28 (|y| + 2) u
// (y = 1 for exp x), and 2^26 u for ln x and log10 x (error_bounds.hpp).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "decompose.hpp"
#include "double_double.hpp"
#include "fixed_point.hpp"
#include "round_raising_precision.hpp"
#include "detail.hpp"

namespace portable_math::detail {

namespace {

// ln 2 = 2 atanh(1/3) = 2 sum_k 1 / ((2k + 1) 3^(2k + 1)).
Fixed ln2_fixed(int F)
{
    Fixed sum;
    Fixed power = fixed_divide_small(fixed_one(F), 3);
    for (std::uint32_t k = 0; !power.magnitude.is_zero(); ++k) {
        sum = fixed_add(sum, fixed_divide_small(power, 2 * k + 1));
        power = fixed_divide_small(power, 9);
    }
    return fixed_add(sum, sum);
}

// exp r = sum r^n / n! for |r| <= 0.36.
Fixed exp_fixed(const Fixed& r, int F)
{
    Fixed sum = fixed_one(F);
    Fixed term = sum;
    for (std::uint32_t n = 1; !term.magnitude.is_zero(); ++n) {
        term = fixed_divide_small(fixed_multiply(term, r, F), n);
        sum = fixed_add(sum, term);
    }
    return sum;
}

// ln m for m in [sqrt(1/2), sqrt(2)): one Newton step from a double
// u0 near ln m, ln m = u0 + ln(1 + w), w = m exp(-u0) - 1, and the series
// ln(1 + w) = w - w^2/2 + w^3/3 - ...
Fixed log_mantissa_fixed(double m, int F)
{
    const Fixed u0 = fixed_from_double(std::log(m), F);
    const Fixed w = fixed_subtract(
        fixed_multiply(fixed_from_double(m, F), exp_fixed(fixed_negate(u0), F), F), fixed_one(F));
    Fixed sum;
    Fixed power = w;
    for (std::uint32_t n = 1; !power.magnitude.is_zero(); ++n) {
        const Fixed term = fixed_divide_small(power, n);
        sum = n % 2 == 1 ? fixed_add(sum, term) : fixed_subtract(sum, term);
        power = fixed_multiply(power, w, F);
    }
    return fixed_add(u0, sum);
}

// ln x = e ln 2 + ln m for finite x > 0.
Fixed log_fixed(double x, const Fixed& ln2, int F)
{
    const LogArgument a = reduce_log_argument(x);
    Fixed e_ln2 = fixed_multiply_small(ln2, static_cast<std::uint64_t>(a.e < 0 ? -a.e : a.e));
    if (a.e < 0) {
        e_ln2 = fixed_negate(e_ln2);
    }
    return fixed_add(e_ln2, log_mantissa_fixed(a.m, F));
}

// 1 / ln 10 by Newton's iteration z <- z (2 - z ln 10), ln 10 = 3 ln 2 + ln 1.25.
Fixed inv_ln10_fixed(const Fixed& ln2, int F)
{
    const Fixed ln10 = fixed_add(fixed_multiply_small(ln2, 3), log_mantissa_fixed(1.25, F));
    const Fixed two = fixed_multiply_small(fixed_one(F), 2);
    Fixed z = fixed_from_double(1.0 / 2.302585092994046, F);
    for (int correct_bits = 40; correct_bits < 2 * F; correct_bits *= 2) {
        z = fixed_multiply(z, fixed_subtract(two, fixed_multiply(z, ln10, F)), F);
    }
    return z;
}

// exp t = 2^k exp(t - k ln 2), |t - k ln 2| <= ln 2 / 2 + 2^-40.
FixedResult exp_scaled_fixed(const Fixed& t, const Fixed& ln2, int F)
{
    double t_parts[3];
    fixed_to_doubles(t, F, t_parts);
    if (t_parts[0] > 710.0) {
        return {true, std::numeric_limits<double>::infinity(), {}, 0};  // exp(710) > 2^1024
    }
    if (t_parts[0] < -746.0) {
        return {true, 0.0, {}, 0};  // exp(-746) < 2^-1076
    }
    const double k = std::floor(t_parts[0] * 1.4426950408889634 + 0.5);
    Fixed k_ln2 = fixed_multiply_small(ln2, static_cast<std::uint64_t>(std::fabs(k)));
    if (k < 0.0) {
        k_ln2 = fixed_negate(k_ln2);
    }
    return {false, 0.0, exp_fixed(fixed_subtract(t, k_ln2), F), static_cast<int>(k)};
}

FixedResult pow_fixed(double x, double y, int F)
{
    const Fixed ln2 = ln2_fixed(F);
    const Fixed ln_x = log_fixed(x, ln2, F);
    // t = y ln x with y = my 2^ey: ln x * my exactly, then the power of two.
    const Decomposed yd = decompose(y);
    Fixed t = fixed_multiply_small(ln_x, yd.mantissa);
    t.magnitude = yd.exponent >= 0 ? shift_left(t.magnitude, yd.exponent)
                                   : shift_right(t.magnitude, -yd.exponent);
    t.negative = (ln_x.negative != (y < 0.0)) && !t.magnitude.is_zero();
    return exp_scaled_fixed(t, ln2, F);
}

Nat power(const Nat& base, std::uint64_t n)
{
    Nat result = Nat::from_u64(1);
    Nat square = base;
    for (; n != 0; n >>= 1) {
        if (n & 1) {
            result = multiply(result, square);
        }
        if (n > 1) {
            square = multiply(square, square);
        }
    }
    return result;
}

// Whether x^y equals b * 2^eb exactly (b odd), for finite x > 0, x != 1
// and finite y != 0.  With x = a 2^ea (a odd) and y = n / 2^j (n odd, or
// j = 0): x^y = b 2^eb if and only if a^n = b^(2^j) and ea n = eb 2^j.
// A power of two x gives only powers of two; otherwise a >= 3, so n > 0,
// a = c^(2^j) for an odd c >= 3 < 2^53 gives j <= 5, and b < 2^55 bounds
// a^n, hence n.
bool pow_equals(double x, double y, std::uint64_t b, int eb)
{
    const Decomposed xd = decompose_odd(x);
    if (xd.mantissa == 1 || b == 1) {
        if (xd.mantissa != 1 || b != 1) {
            return false;
        }
        const DoubleDouble e_y = two_prod(static_cast<double>(xd.exponent), y);  // ea y exactly
        return e_y.hi == static_cast<double>(eb) && e_y.lo == 0.0;
    }
    if (y < 0.0) {
        return false;
    }
    const Decomposed yd = decompose_odd(y);
    const int j = yd.exponent < 0 ? -yd.exponent : 0;
    if (j > 5 || yd.exponent > 11) {
        return false;
    }
    const std::uint64_t n = yd.mantissa << (yd.exponent > 0 ? yd.exponent : 0);
    const Nat a = Nat::from_u64(xd.mantissa);
    const Nat bn = Nat::from_u64(b);
    // Compare sizes before powering: a^n >= 2^(n (bits(a) - 1)), b^(2^j) < 2^(2^j bits(b)).
    if (n > 4096 || n * static_cast<std::uint64_t>(a.bit_length() - 1) >
                        (std::uint64_t{1} << j) * static_cast<std::uint64_t>(bn.bit_length())) {
        return false;
    }
    if (static_cast<std::int64_t>(xd.exponent) * static_cast<std::int64_t>(n) !=
        static_cast<std::int64_t>(eb) * (std::int64_t{1} << j)) {
        return false;
    }
    return compare(power(a, n), power(bn, std::uint64_t{1} << j)) == 0;
}

Fixed log10_fixed(double x, int F)
{
    const Fixed ln2 = ln2_fixed(F);
    return fixed_multiply(log_fixed(x, ln2, F), inv_ln10_fixed(ln2, F), F);
}

// A logarithm in fixed point, as the rounding driver takes it.
FixedResult logarithm_result(const Fixed& v) { return {false, 0.0, v, 0}; }

}  // namespace

double pow_multiprecision(double x, double y)
{
    return round_raising_precision(
        error_bounds::power_bits(y), [x, y](int F) { return pow_fixed(x, y, F); },
        [x, y](std::uint64_t odd, int exponent) { return pow_equals(x, y, odd, exponent); });
}

double log10_multiprecision(double x)
{
    return round_raising_precision(
        error_bounds::logarithm_bits, [x](int F) { return logarithm_result(log10_fixed(x, F)); },
        never_a_midpoint);
}

double log_multiprecision(double x)
{
    return round_raising_precision(
        error_bounds::logarithm_bits,
        [x](int F) { return logarithm_result(log_fixed(x, ln2_fixed(F), F)); }, never_a_midpoint);
}

double exp_multiprecision(double x)
{
    // x >= 2^-54 in magnitude has no bits below 2^-106: fixed point holds it exactly.
    return round_raising_precision(
        error_bounds::power_bits(1.0),
        [x](int F) { return exp_scaled_fixed(fixed_from_double(x, F), ln2_fixed(F), F); },
        never_a_midpoint);
}

std::array<double, 3> log_reference(double x)
{
    constexpr int F = 640;
    double parts[3];
    fixed_to_doubles(log_fixed(x, ln2_fixed(F), F), F, parts);
    return {parts[0], parts[1], parts[2]};
}

std::array<double, 3> log10_reference(double x)
{
    constexpr int F = 640;
    double parts[3];
    fixed_to_doubles(log10_fixed(x, F), F, parts);
    return {parts[0], parts[1], parts[2]};
}

namespace {

// A power's FixedResult with F fraction bits as three doubles times
// 2^exponent: the decided value itself (overflow, underflow, exact), or
// the fixed-point value in parts.
std::array<double, 3> reference_parts(const FixedResult& p, int F, int& exponent)
{
    double parts[3] = {p.value, 0.0, 0.0};
    exponent = 0;
    if (!p.decided) {
        fixed_to_doubles(p.v, F, parts);
        exponent = p.exponent;
    }
    return {parts[0], parts[1], parts[2]};
}

}  // namespace

std::array<double, 3> pow_reference(double x, double y, int& exponent)
{
    constexpr int F = 640;
    return reference_parts(pow_fixed(x, y, F), F, exponent);
}

std::array<double, 3> exp_reference(double x, int& exponent)
{
    constexpr int F = 640;
    return reference_parts(exp_scaled_fixed(fixed_from_double(x, F), ln2_fixed(F), F), F, exponent);
}

}  // namespace portable_math::detail
