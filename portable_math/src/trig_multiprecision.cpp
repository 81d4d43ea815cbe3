// The multi-precision phase of sin and cos: pi, 2/pi and the reduction in
// fixed point, sin and cos of the remainder by their Taylor series, and the
// correct rounding from there.  F fraction bits, 320 first, doubled while
// the rounding stays undecided, up to 2560; sin x and cos x of a double
// x != 0 are transcendental, so no value is ever a midpoint.
//
// Error bookkeeping in units u = 2^-F:
//   pi at G = F + ilogb(x) + 25 bits by Machin's formula: below 10 G units
//     of 2^-G, so k pi/2 for k < 2 |x| is off by below 2^-F-8.
//   r = x - k pi/2, truncated to F bits: below 2 u.
//   sin r and cos r, |r| < 0.8, by their series: below 2 u per term and the
//     error of r: below 4F u.
// The rounding test allows 2^26 u (error_bounds.hpp).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fixed_point.hpp"
#include "round_raising_precision.hpp"
#include "detail.hpp"

namespace portable_math::detail {

namespace {

// atan(1/n) = sum_k (-1)^k / ((2k + 1) n^(2k + 1)).
Fixed atan_inverse_fixed(std::uint32_t n, int F)
{
    Fixed sum;
    Fixed power = fixed_divide_small(fixed_one(F), n);
    for (std::uint32_t k = 0; !power.magnitude.is_zero(); ++k) {
        const Fixed term = fixed_divide_small(power, 2 * k + 1);
        sum = k % 2 == 0 ? fixed_add(sum, term) : fixed_subtract(sum, term);
        power = fixed_divide_small(power, n * n);
    }
    return sum;
}

// pi = 16 atan(1/5) - 4 atan(1/239) (Machin).
Fixed pi_fixed(int F)
{
    return fixed_subtract(fixed_multiply_small(atan_inverse_fixed(5, F), 16),
                          fixed_multiply_small(atan_inverse_fixed(239, F), 4));
}

// x = k pi/2 + r for finite x >= 2^-27: r with F fraction bits and k mod 4.
struct FixedReduction {
    Fixed r;
    int quadrant;
};

FixedReduction reduce_fixed(double x, int F)
{
    const int G = F + std::max(std::ilogb(x), 0) + 25;
    const Fixed half_pi{false, shift_right(pi_fixed(G).magnitude, 1)};
    // 2/pi by Newton's iteration z <- z (2 - z pi/2), only to pick k.
    const Fixed two = fixed_multiply_small(fixed_one(G), 2);
    Fixed z = fixed_from_double(0.6366197723675814, G);
    for (int correct_bits = 40; correct_bits < 2 * G; correct_bits *= 2) {
        z = fixed_multiply(z, fixed_subtract(two, fixed_multiply(z, half_pi, G)), G);
    }
    // x >= 2^-27 has no bits below 2^-80: fixed point holds it exactly.
    const Fixed x_fixed = fixed_from_double(x, G);
    const Fixed quarter_turns = fixed_multiply(x_fixed, z, G);
    const Nat k = shift_right(add(quarter_turns.magnitude, Nat::power_of_two(G - 1)), G);
    Fixed r = fixed_subtract(x_fixed, Fixed{false, multiply(k, half_pi.magnitude)});
    r.magnitude = shift_right(r.magnitude, G - F);
    if (r.magnitude.is_zero()) {
        r.negative = false;
    }
    return {r, static_cast<int>(k.low_u64() & 3)};
}

// sin r and cos r for |r| < 1 by their Taylor series.
void sin_cos_fixed(const Fixed& r, int F, Fixed& sin_r, Fixed& cos_r)
{
    const Fixed r2 = fixed_multiply(r, r, F);
    Fixed term = r;
    sin_r = r;
    for (std::uint32_t n = 1; !term.magnitude.is_zero(); ++n) {
        term = fixed_negate(fixed_divide_small(fixed_multiply(term, r2, F), (2 * n) * (2 * n + 1)));
        sin_r = fixed_add(sin_r, term);
    }
    term = fixed_one(F);
    cos_r = term;
    for (std::uint32_t n = 1; !term.magnitude.is_zero(); ++n) {
        term = fixed_negate(fixed_divide_small(fixed_multiply(term, r2, F), (2 * n - 1) * (2 * n)));
        cos_r = fixed_add(cos_r, term);
    }
}

// sin x (cosine false) or cos x in fixed point, for finite |x| >= 2^-27:
// cos x = sin(x + pi/2), and sin(k pi/2 + r) = sin r, cos r, -sin r, -cos r
// for k = 0, 1, 2, 3 modulo 4.
Fixed sin_or_cos_fixed(double x, bool cosine, int F)
{
    const FixedReduction reduced = reduce_fixed(std::fabs(x), F);
    Fixed sin_r;
    Fixed cos_r;
    sin_cos_fixed(reduced.r, F, sin_r, cos_r);
    const int quadrant = (reduced.quadrant + (cosine ? 1 : 0)) & 3;
    Fixed v = (quadrant & 1) != 0 ? cos_r : sin_r;
    if ((quadrant & 2) != 0) {
        v = fixed_negate(v);
    }
    if (!cosine && x < 0.0) {
        v = fixed_negate(v);  // sin is odd, cos even
    }
    return v;
}

}  // namespace

double sin_or_cos_multiprecision(double x, bool cosine)
{
    return round_raising_precision(
        error_bounds::sin_cos_bits,
        [x, cosine](int F) {
            return FixedResult{false, 0.0, sin_or_cos_fixed(x, cosine, F), 0};
        },
        never_a_midpoint);
}

namespace {

std::array<double, 3> to_array(const Fixed& v, int F)
{
    double parts[3];
    fixed_to_doubles(v, F, parts);
    return {parts[0], parts[1], parts[2]};
}

constexpr int reference_fraction_bits = 640;

}  // namespace

std::array<double, 3> sin_reference(double x)
{
    return to_array(sin_or_cos_fixed(x, false, reference_fraction_bits), reference_fraction_bits);
}

std::array<double, 3> cos_reference(double x)
{
    return to_array(sin_or_cos_fixed(x, true, reference_fraction_bits), reference_fraction_bits);
}

std::array<double, 3> reduction_reference(double x, int& quadrant)
{
    const FixedReduction reduced = reduce_fixed(x, reference_fraction_bits);
    quadrant = reduced.quadrant;
    return to_array(reduced.r, reference_fraction_bits);
}

}  // namespace portable_math::detail
