// The double-double phase of sin and cos: the reduction of x modulo pi/2
// (Cody and Waite below 2^20, Payne and Hanek above), and sin and cos of
// the remainder from a table and two short series in double-double.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "decompose.hpp"
#include "detail.hpp"
#include "double_double.hpp"
#include "nearest_multiple_of_half_pi.hpp"
#include "trig_tables.hpp"

namespace portable_math::detail {

namespace {

// Words of 2/pi that enter the product with the mantissa of a large x.
constexpr int payne_hanek_words = 9;
constexpr int product_limbs = payne_hanek_words + 2;

// Error bounds of the reductions: a part relative to |r| and an absolute
// part (worked out at each reduction below).
constexpr double reduction_relative_error = error_bounds::reduction_relative;
constexpr double cody_waite_absolute_error = error_bounds::cody_waite_absolute;
constexpr double payne_hanek_absolute_error = error_bounds::payne_hanek_absolute;

// 32 bits of the little-endian number `limbs`, from bit `low` up; bits
// outside the number read as zero.
std::uint32_t word_at(const std::uint32_t* limbs, int low)
{
    const int q = low >= 0 ? low / 32 : -((31 - low) / 32);  // floor(low / 32)
    const int offset = low - 32 * q;
    const auto limb = [limbs](int i) -> std::uint64_t {
        return i >= 0 && i < product_limbs ? limbs[i] : 0;
    };
    return static_cast<std::uint32_t>((limb(q) | (limb(q + 1) << 32)) >> offset);
}

// 53 bits of the number from bit `low` up, as an exact double.
double bits53_at(const std::uint32_t* limbs, int low)
{
    const std::uint64_t v = (std::uint64_t{word_at(limbs, low + 32)} << 32) | word_at(limbs, low);
    return static_cast<double>(v & ((std::uint64_t{1} << 53) - 1));
}

// pi/4 < x < 2^20: k = nearest integer to x 2/pi, and
// r = x - k pio2_1 - k pio2_2 - k pio2_3 - k (pio2_4 + pio2_5).  The first
// difference is exact (k pio2_1 lies within a factor 2 of x), so are the
// products k pio2_1..3; the sums are double-double additions, exact or
// with a relative error of 2^-104 of their own results, which are no
// larger than |r| + k pio2_4 < |r| + 2^-83.
ReducedArgument reduce_cody_waite(double x)
{
    const auto [k, quadrant] = nearest_multiple_of_half_pi(x);
    const double t = x - k * tables::pio2_1;
    DoubleDouble r = two_sum(t, -(k * tables::pio2_2));
    r = dd_add(r, {-(k * tables::pio2_3), 0.0});
    const DoubleDouble k_pio2_45 = dd_mul(DoubleDouble{tables::pio2_4, tables::pio2_5}, k);
    r = dd_add(r, {-k_pio2_45.hi, -k_pio2_45.lo});
    return {r, quadrant, std::fabs(r.hi) * reduction_relative_error + cody_waite_absolute_error};
}

// x >= 2^20, x = m 2^e with m < 2^53 an integer: x 2/pi modulo 4 from the
// words of 2/pi that matter.  With 2/pi = sum_j w_j 2^(-32 (j + 1)), the
// words j with e - 32 (j + 1) >= 2 add multiples of 4 (m w_j is an
// integer) and are skipped: the product starts at word
// j0 = ceil((e - 1) / 32) - 1 and takes 9 words, leaving out less than
// 2^53 2^(e - 32 (j0 + 9)) <= 2^(86 - 288) = 2^-202 quarter turns.
// The product P = m * (words j0 .. j0 + 8 as one integer) has
// 32 (j0 + 9) - e fraction bits; the two bits above them are k mod 4.
ReducedArgument reduce_payne_hanek(double x)
{
    const Decomposed d = decompose(x);
    const int e = d.exponent;
    const int j0 = e <= 1 ? 0 : (e + 30) / 32 - 1;
    const std::uint64_t m_lo = d.mantissa & 0xffffffffu;
    const std::uint64_t m_hi = d.mantissa >> 32;

    std::uint32_t p[product_limbs] = {};
    for (int i = 0; i < payne_hanek_words; ++i) {
        const std::uint64_t w =
            tables::two_over_pi_words[static_cast<std::size_t>(j0 + payne_hanek_words - 1 - i)];
        const std::uint64_t lo = w * m_lo;  // below 2^64
        const std::uint64_t hi = w * m_hi;  // below 2^53
        std::uint64_t carry = std::uint64_t{p[i]} + (lo & 0xffffffffu);
        p[i] = static_cast<std::uint32_t>(carry);
        carry = (carry >> 32) + p[i + 1] + (lo >> 32) + (hi & 0xffffffffu);
        p[i + 1] = static_cast<std::uint32_t>(carry);
        carry = (carry >> 32) + p[i + 2] + (hi >> 32);
        p[i + 2] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
        for (int j = i + 3; carry != 0 && j < product_limbs; ++j) {
            carry += p[j];
            p[j] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }

    const int point = 32 * (j0 + payne_hanek_words) - e;  // fraction bits, 255 .. 320
    int quadrant = static_cast<int>(word_at(p, point) & 3);
    // The fraction f in [0, 1); from 1/2 on, k rounds up and r = (f - 1) pi/2:
    // the fraction bits become those of 1 - f (the two's complement).
    const bool round_up = ((word_at(p, point - 1) & 1) != 0);
    if (round_up) {
        quadrant = (quadrant + 1) & 3;
        std::uint64_t carry = 1;
        for (std::uint32_t& limb : p) {
            carry += static_cast<std::uint32_t>(~limb);
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
    }
    // Clear the bits from the point up, then find the leading fraction bit.
    const int point_limb = point / 32;
    p[point_limb] &= (std::uint32_t{1} << (point % 32)) - 1;
    for (int i = point_limb + 1; i < product_limbs; ++i) {
        p[i] = 0;
    }
    int lead = -1;
    for (int i = point_limb; i >= 0 && lead < 0; --i) {
        for (int b = 31; b >= 0; --b) {
            if ((p[i] >> b) & 1) {
                lead = 32 * i + b;
                break;
            }
        }
    }
    if (lead < 0) {
        return {{0.0, 0.0}, quadrant, payne_hanek_absolute_error};
    }
    // |f| (or 1 - f) from its 159 leading bits, relative error below 2^-158.
    const double f0 = std::ldexp(bits53_at(p, lead - 52), lead - 52 - point);
    const double f1 = std::ldexp(bits53_at(p, lead - 105), lead - 105 - point);
    const double f2 = std::ldexp(bits53_at(p, lead - 158), lead - 158 - point);
    DoubleDouble f = fast_two_sum(f0, f1);
    f = fast_two_sum(f.hi, f.lo + f2);
    DoubleDouble r = dd_mul(f, tables::pio2);
    if (round_up) {
        r = {-r.hi, -r.lo};
    }
    return {r, quadrant, std::fabs(r.hi) * reduction_relative_error + payne_hanek_absolute_error};
}

}  // namespace

ReducedArgument reduce_half_pi(double x)
{
    if (x <= tables::pi_over_4_below) {
        return {{x, 0.0}, 0, 0.0};
    }
    if (x < 0x1p20) {
        return reduce_cody_waite(x);
    }
    return reduce_payne_hanek(x);
}

SinCos sin_cos_dd(DoubleDouble r)
{
    // r = a + s + rl with a = i/64 from the table, s = r.hi - a exact
    // (|s| <= 1/128 + 2^-50) and rl = r.lo.
    const bool negative = r.hi < 0.0;
    const double rh = negative ? -r.hi : r.hi;
    const double rl = negative ? -r.lo : r.lo;
    const int i = static_cast<int>(rh * tables::sin_cos_step_inverse + 0.5);
    const double s = rh - static_cast<double>(i) / tables::sin_cos_step_inverse;
    const DoubleDouble z = two_prod(s, s);

    // sin s = s + s z P(z): the terms from s^7 on in double (below 2^-41 |s|),
    // the others by Horner's rule in double-double; the first omitted term
    // is below 2^-116 |s|.
    double q = tables::sin_tail[2];
    q = tables::sin_tail[1] + z.hi * q;
    q = tables::sin_tail[0] + z.hi * q;
    DoubleDouble p = fast_two_sum(tables::sin_head[1].hi, tables::sin_head[1].lo + z.hi * q);
    p = dd_add_smaller(tables::sin_head[0], dd_mul(z, p));
    DoubleDouble sin_s = dd_add_smaller({s, 0.0}, dd_mul(dd_mul(z, p), s));

    // cos s - 1 = z Q(z) the same way; the first omitted term is below 2^-120.
    double c = tables::cos_tail[3];
    c = tables::cos_tail[2] + z.hi * c;
    c = tables::cos_tail[1] + z.hi * c;
    c = tables::cos_tail[0] + z.hi * c;
    DoubleDouble u = fast_two_sum(tables::cos_head.hi, tables::cos_head.lo + z.hi * c);
    u = dd_add_smaller({-0.5, 0.0}, dd_mul(z, u));
    DoubleDouble cos_s_1 = dd_mul(z, u);

    // sin(s + rl) = sin s + rl cos s and cos(s + rl) = cos s - rl sin s, up
    // to rl^2 / 2 <= 2^-109 (|rl| <= 2^-54).
    sin_s = two_sum(sin_s.hi, sin_s.lo + (rl + rl * cos_s_1.hi));
    cos_s_1 = two_sum(cos_s_1.hi, cos_s_1.lo - rl * sin_s.hi);

    SinCos v{};
    if (i == 0) {
        v.sin = sin_s;
        v.cos = dd_add_smaller({1.0, 0.0}, cos_s_1);
    } else {
        // sin(a + t) = sin a + (cos a sin t + sin a (cos t - 1)),
        // cos(a + t) = cos a + (cos a (cos t - 1) - sin a sin t).
        const tables::SinCosRow& row = tables::sin_cos_table[static_cast<std::size_t>(i)];
        const DoubleDouble sin_a{row.sin_hi, row.sin_lo};
        const DoubleDouble cos_a{row.cos_hi, row.cos_lo};
        v.sin = dd_add(sin_a, dd_add(dd_mul(cos_a, sin_s), dd_mul(sin_a, cos_s_1)));
        const DoubleDouble sin_a_sin_s = dd_mul(sin_a, sin_s);
        v.cos = dd_add(cos_a, dd_add(dd_mul(cos_a, cos_s_1), {-sin_a_sin_s.hi, -sin_a_sin_s.lo}));
    }
    if (negative) {
        v.sin = {-v.sin.hi, -v.sin.lo};
    }
    return v;
}

double sin_or_cos_dd_rounded(double x, bool cosine)
{
    const ReducedArgument reduced = reduce_half_pi(x);
    // sin(k pi/2 + r) = sin r, cos r, -sin r, -cos r for k = 0, 1, 2, 3
    // mod 4, and cos x = sin(x + pi/2).
    const int quadrant = (reduced.quadrant + (cosine ? 1 : 0)) & 3;
    const SinCos v = sin_cos_dd(reduced.r);
    DoubleDouble y = (quadrant & 1) != 0 ? v.cos : v.sin;
    if ((quadrant & 2) != 0) {
        y = {-y.hi, -y.lo};
    }
    const double error = std::fabs(y.hi) * sin_cos_dd_error_bound + reduced.error;
    double rounded = 0.0;
    return round_dd(y.hi, y.lo, error, rounded) ? rounded : undecided;
}

}  // namespace portable_math::detail
