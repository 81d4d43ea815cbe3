// The fast path of sin and cos: the reduction of x modulo pi/2, and sin and
// cos of the remainder from a table and two short series, first in double
// arithmetic around exact products, then in double-double.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "decompose.hpp"
#include "double_double.hpp"
#include "exact_products.hpp"
#include "detail.hpp"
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

// k nearest to x 2/pi for pi/4 < x < 2^20, ties to even: the shifter's
// ulp is 1, and the low bits of the sum hold k (k < 2^20).  Both reductions
// below take it, so they agree on k.
struct NearestInteger {
    double k;
    int quadrant;  // k mod 4
};

NearestInteger nearest_multiple_of_half_pi(double x)
{
    constexpr double shifter = 0x1.8p52;
    const double shifted = x * tables::two_over_pi + shifter;
    std::uint64_t shifted_bits = 0;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
    return {shifted - shifter, static_cast<int>(shifted_bits & 3)};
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

// pi/4 < x < 2^20, for the first phase: k and the exact t - k pio2_2 as in
// reduce_cody_waite, the rest in double arithmetic.  k pio2_3 is exact
// (below 2^-48.7), k pio2_4 (below 2^-83) is rounded by 2^-136, their sum
// s by 2^-101.7; lo = r_lo - s (|r_lo| <= 2^-53 |r_hi|) by
// 2^-106 |r_hi| + 2^-101.7; k pio2_5 and the rest of pi/2 are below
// 2^-139.  The final two_sum is exact.  In all below 2^-100.6 + 2^-106 |r|
// (+ 2^-106 for r_hi against r): the bounds used are 2^-98 and 2^-105 |r|.
PM_ALWAYS_INLINE ReducedArgument reduce_cody_waite_quick(double x)
{
    const auto [k, quadrant] = nearest_multiple_of_half_pi(x);
    const double t = x - k * tables::pio2_1;
    const DoubleDouble head = two_sum(t, -(k * tables::pio2_2));
    const double lo = head.lo - (k * tables::pio2_3 + k * tables::pio2_4);
    const DoubleDouble r = two_sum(head.hi, lo);
    return {r, quadrant,
            error_bounds::cody_waite_quick_absolute +
                error_bounds::cody_waite_quick_relative * std::fabs(r.hi)};
}

// The quick reductions below are for the first phase only: where their
// bounds leave the rounding undecided, the second phase reduces x anew with
// reduce_half_pi.

// x >= 2^20 for the first phase: as reduce_payne_hanek, with 6 words of 2/pi
// (192 bits) and 64-bit integer arithmetic.  The words left out below are
// worth less than 2^53 2^(e - 32 (j0 + 6)) <= 2^-106 quarter turns; the
// fraction is kept to 128 bits (2^-128) and turned into f_hi + f_lo with
// one rounding of 2^-42 units of 2^-64 (2^-106); pi/2 as a double-double
// (2^-107 relative) and dd_mul (2^-103 relative).  In all below
// 2^-104.3 + 2^-102.9 |r|: the bounds used are payne_hanek_quick_absolute
// (2^-100) and payne_hanek_quick_relative (2^-100) |r|, far below what the
// first phase can use.
__extension__ typedef unsigned __int128 Unsigned128;

// 64 bits of the little-endian number `limbs` (5 limbs, the last 0) from
// bit `low` up, 0 <= low <= 256.
std::uint64_t bits64_at(const std::uint64_t* limbs, int low)
{
    const int limb = low / 64;
    const int offset = low % 64;
    return offset == 0 ? limbs[limb] : (limbs[limb] >> offset) | (limbs[limb + 1] << (64 - offset));
}

ReducedArgument reduce_payne_hanek_quick(double x)
{
    const Decomposed d = decompose(x);
    const int e = d.exponent;
    const int j0 = e <= 1 ? 0 : (e + 30) / 32 - 1;
    const auto word64 = [j0](int j) {
        const auto& w = tables::two_over_pi_words;
        return (std::uint64_t{w[static_cast<std::size_t>(j0 + j)]} << 32) |
               w[static_cast<std::size_t>(j0 + j + 1)];
    };
    // m (words j0 .. j0 + 5) = p0 2^128 + p1 2^64 + p2, below 2^245.
    const Unsigned128 p0 = Unsigned128{d.mantissa} * word64(0);
    const Unsigned128 p1 = Unsigned128{d.mantissa} * word64(2);
    const Unsigned128 p2 = Unsigned128{d.mantissa} * word64(4);
    std::uint64_t limbs[5] = {};
    limbs[0] = static_cast<std::uint64_t>(p2);
    Unsigned128 sum = (p2 >> 64) + static_cast<std::uint64_t>(p1);
    limbs[1] = static_cast<std::uint64_t>(sum);
    sum = (sum >> 64) + (p1 >> 64) + static_cast<std::uint64_t>(p0);
    limbs[2] = static_cast<std::uint64_t>(sum);
    sum = (sum >> 64) + (p0 >> 64);
    limbs[3] = static_cast<std::uint64_t>(sum);

    // 192 + 32 j0 - e fraction bits, 159 .. 224; the two bits above them
    // are k mod 4, and the 128 below them the fraction f in [0, 1).  From
    // 1/2 on, k rounds up and r = (f - 1) pi/2: f becomes 1 - f.
    const int point = 192 - (e - 32 * j0);
    int quadrant = static_cast<int>(bits64_at(limbs, point) & 3);
    std::uint64_t f_high = bits64_at(limbs, point - 64);
    std::uint64_t f_low = bits64_at(limbs, point - 128);
    const bool round_up = (f_high >> 63) != 0;
    if (round_up) {
        quadrant = (quadrant + 1) & 3;
        f_low = 0 - f_low;
        f_high = ~f_high + (f_low == 0 ? 1 : 0);
    }
    // f_high <= 2^63 now: its rounding to a double leaves a remainder below
    // 2^10, exact as an integer and as a double.
    const double a = static_cast<double>(f_high);
    const auto remainder = static_cast<std::int64_t>(f_high - static_cast<std::uint64_t>(a));
    const double f_lo =
        (static_cast<double>(remainder) + static_cast<double>(f_low) * 0x1p-64) * 0x1p-64;
    const DoubleDouble f = fast_two_sum(a * 0x1p-64, f_lo);
    DoubleDouble r = dd_mul(f, tables::pio2);
    if (round_up) {
        r = {-r.hi, -r.lo};
    }
    return {r, quadrant,
            error_bounds::payne_hanek_quick_absolute +
                error_bounds::payne_hanek_quick_relative * std::fabs(r.hi)};
}

// The first phase's reduction: none up to pi/4 (as in reduce_half_pi),
// then the two quick ones.
PM_ALWAYS_INLINE ReducedArgument reduce_for_first_phase(double x)
{
    if (x <= tables::pi_over_4_below) {
        return {{x, 0.0}, 0, 0.0};
    }
    return x < 0x1p20 ? reduce_cody_waite_quick(x) : reduce_payne_hanek_quick(x);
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

ReducedArgument reduce_half_pi_quick(double x, bool& accurate)
{
    accurate = x <= tables::pi_over_4_below;
    return reduce_for_first_phase(x);
}

namespace {

// sin_or_cos_quick over an arithmetic policy (exact_products.hpp): each
// a * b + c is Exact::mul_add, and the bounds below count two roundings for
// it, so they hold for the fused instance too.
template <typename Exact>
PM_ALWAYS_INLINE DoubleDouble sin_or_cos_quick_with(DoubleDouble r, bool cosine, double& error)
{
    // r = a + t + rl as in sin_cos_dd; the series in plain double.
    const bool negative = r.hi < 0.0;
    const double rh = negative ? -r.hi : r.hi;
    const double rl = negative ? -r.lo : r.lo;
    // i nearest to rh 64 (ties to even: |t| <= 1/128 either way), from the
    // low bits of a shifted sum as in exp.
    constexpr double shifter = 0x1.8p52;
    const double shifted = rh * tables::sin_cos_step_inverse + shifter;
    std::uint64_t shifted_bits = 0;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
    const int i = static_cast<int>(shifted_bits & 0xff);
    const double t = rh - (shifted - shifter) / tables::sin_cos_step_inverse;
    const double z = t * t;
    // sin t - t = t z P(z), |t z P| <= 2^-16.5 |t|, cos t - 1 = z Q(z) <= 2^-15,
    // each with a relative error below 2^-50.5 (the rounding of z and of
    // Horner's steps); the first omitted terms are below 2^-95 |t| and 2^-110.
    const double sin_p = Exact::mul_add(z, tables::sin_tail[1], tables::sin_tail[0]);
    const double sin_t_t =
        t * (z * Exact::mul_add(z, Exact::mul_add(z, sin_p, tables::sin_head[1].hi),
                                tables::sin_head[0].hi));
    const double cos_q = Exact::mul_add(
        z, Exact::mul_add(z, tables::cos_tail[2], tables::cos_tail[1]), tables::cos_tail[0]);
    const double cos_t_1 =
        z * Exact::mul_add(z, Exact::mul_add(z, cos_q, tables::cos_head.hi), -0.5);

    DoubleDouble y{};
    if (i == 0) {
        if (cosine) {
            // cos(t + rl) = 1 + (cos t - 1) - rl t, up to rl t^3/6 + rl^2/2:
            // below 2^-65.5 + 2^-68 (rounding of the sum) + 2^-74.
            y = fast_two_sum(1.0, Exact::mul_add(-rl, t, cos_t_1));
            error = error_bounds::trig_quick;
        } else {
            // sin(t + rl) = t + (rl + (sin t - t)), up to rl (cos t - 1):
            // below (2^-67 + 2^-68 + 2^-69.5) |t|.
            y = fast_two_sum(t, rl + sin_t_t);
            error = error_bounds::trig_quick * t;
        }
    } else {
        const tables::SinCosRow& row = tables::sin_cos_table[static_cast<std::size_t>(i)];
        // With u = t + rl, up to C_a t^2 rl / 2 <= 2^-69 and smaller terms:
        //   sin(a + u) = S_a + C_a t + (C_a rl - S_a t rl + S_a (cos t - 1) + C_a (sin t - t)),
        //   cos(a + u) = C_a - S_a t + (-S_a rl - C_a t rl + C_a (cos t - 1) - S_a (sin t - t)).
        // C_a t (S_a t) is exact as two_prod, its sum with S_a.hi (C_a.hi) exact
        // as fast_two_sum, as |C_a t|, |S_a t| <= 2^-7 stay below
        // S_a >= sin(1/64) and C_a >= 0.7; the small terms add up from the
        // smallest, with rounding errors below 2^-68 and 2^-68 at the last two
        // additions, and the error of cos t - 1 (2^-66) dominates: below 2^-65
        // in all.
        const double sin_a = row.sin_hi;
        const double cos_a = row.cos_hi;
        if (cosine) {
            const DoubleDouble p = Exact::product(sin_a, t);
            const DoubleDouble h = fast_two_sum(cos_a, -p.hi);
            double small = Exact::mul_add(-(cos_a * t), rl, Exact::mul_add(-row.sin_lo, t, -p.lo)) +
                           Exact::mul_add(-sin_a, rl, row.cos_lo);
            small = Exact::mul_add(cos_a, cos_t_1, Exact::mul_add(-sin_a, sin_t_t, small));
            y = fast_two_sum(h.hi, h.lo + small);
        } else {
            const DoubleDouble p = Exact::product(cos_a, t);
            const DoubleDouble h = fast_two_sum(sin_a, p.hi);
            double small = Exact::mul_add(-(sin_a * t), rl, Exact::mul_add(row.cos_lo, t, p.lo)) +
                           Exact::mul_add(cos_a, rl, row.sin_lo);
            small = Exact::mul_add(sin_a, cos_t_1, Exact::mul_add(cos_a, sin_t_t, small));
            y = fast_two_sum(h.hi, h.lo + small);
        }
        error = error_bounds::trig_quick;
    }
    if (negative && !cosine) {
        y = {-y.hi, -y.lo};
    }
    return y;
}

DoubleDouble sin_or_cos_quick_plain(DoubleDouble r, bool cosine, double& error)
{
    return sin_or_cos_quick_with<DekkerProduct>(r, cosine, error);
}

PM_FMA DoubleDouble sin_or_cos_quick_fused(DoubleDouble r, bool cosine, double& error)
{
    return sin_or_cos_quick_with<FusedProduct>(r, cosine, error);
}

// The whole first phase in one piece: the quick reduction x = k pi/2 + r,
// sin r or cos r, and the rounding test; sin(k pi/2 + r) = sin r, cos r,
// -sin r, -cos r for k = 0, 1, 2, 3 mod 4, and cos x = sin(x + pi/2).
// Rounding to nearest is symmetric, so the sign comes after it.  NaN where
// the test does not decide.
template <typename Exact>
PM_ALWAYS_INLINE double sin_or_cos_first_phase_with(double x, bool cosine)
{
    const ReducedArgument reduced = reduce_for_first_phase(x);
    const int quadrant = (reduced.quadrant + (cosine ? 1 : 0)) & 3;
    double error = 0.0;
    const DoubleDouble y = sin_or_cos_quick_with<Exact>(reduced.r, (quadrant & 1) != 0, error);
    // The bounds of the first phase leave room for the test's own roundings
    // (2^-53 (|lo| + error), with |lo| <= 2^-53 |hi|); the error of r moves
    // sin r and cos r by at most as much.
    double rounded = 0.0;
    if (!round_quick(y.hi, y.lo, error + reduced.error, rounded)) {
        return undecided;
    }
    return (quadrant & 2) != 0 ? -rounded : rounded;
}

double sin_or_cos_first_phase_plain(double x, bool cosine)
{
    return sin_or_cos_first_phase_with<DekkerProduct>(x, cosine);
}

PM_FMA double sin_or_cos_first_phase_fused(double x, bool cosine)
{
    return sin_or_cos_first_phase_with<FusedProduct>(x, cosine);
}

}  // namespace

DoubleDouble sin_or_cos_quick(DoubleDouble r, bool cosine, double& error)
{
    return fused_chosen ? sin_or_cos_quick_fused(r, cosine, error)
                        : sin_or_cos_quick_plain(r, cosine, error);
}

double sin_or_cos_first_phase(double x, bool cosine)
{
    return fused_chosen ? sin_or_cos_first_phase_fused(x, cosine)
                        : sin_or_cos_first_phase_plain(x, cosine);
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

}  // namespace portable_math::detail
