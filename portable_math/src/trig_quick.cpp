// The quick phase of sin and cos: x reduced modulo pi/2 in double
// arithmetic around exact products (below 2^20) or with 192 bits of 2/pi in
// 64-bit integer arithmetic (above), and sin and cos of the remainder from
// a table and two short series, each a * b + c an Exact::mul_add
// (exact_products.hpp).

#include <cmath>
#include <cstdint>
#include <cstring>

#include "decompose.hpp"
#include "detail.hpp"
#include "double_double.hpp"
#include "exact_products.hpp"
#include "nearest_multiple_of_half_pi.hpp"
#include "trig_tables.hpp"

namespace portable_math::detail {

namespace {

// pi/4 < x < 2^20, for the quick phase: k and the exact t - k pio2_2 as in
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

// The quick reductions are for the quick phase only: where their bounds
// leave the rounding undecided, the double-double phase reduces x anew with
// reduce_half_pi.

// x >= 2^20 for the quick phase: as reduce_payne_hanek, with 6 words of 2/pi
// (192 bits) and 64-bit integer arithmetic.  The words left out below are
// worth less than 2^53 2^(e - 32 (j0 + 6)) <= 2^-106 quarter turns; the
// fraction is kept to 128 bits (2^-128) and turned into f_hi + f_lo with
// one rounding of 2^-42 units of 2^-64 (2^-106); pi/2 as a double-double
// (2^-107 relative) and dd_mul (2^-103 relative).  In all below
// 2^-104.3 + 2^-102.9 |r|: the bounds used are payne_hanek_quick_absolute
// (2^-100) and payne_hanek_quick_relative (2^-100) |r|, far below what the
// quick phase can use.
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

// The quick phase's reduction: none up to pi/4 (as in reduce_half_pi),
// then the two quick ones.
PM_ALWAYS_INLINE ReducedArgument reduce_quick(double x)
{
    if (x <= tables::pi_over_4_below) {
        return {{x, 0.0}, 0, 0.0};
    }
    return x < 0x1p20 ? reduce_cody_waite_quick(x) : reduce_payne_hanek_quick(x);
}

}  // namespace

ReducedArgument reduce_half_pi_quick(double x, bool& as_reduce_half_pi)
{
    as_reduce_half_pi = x <= tables::pi_over_4_below;
    return reduce_quick(x);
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

// The whole quick phase in one piece: the quick reduction x = k pi/2 + r,
// sin r or cos r, and the rounding test; sin(k pi/2 + r) = sin r, cos r,
// -sin r, -cos r for k = 0, 1, 2, 3 mod 4, and cos x = sin(x + pi/2).
// Rounding to nearest is symmetric, so the sign comes after it.
// `undecided` where the test does not decide.
template <typename Exact>
PM_ALWAYS_INLINE double sin_or_cos_quick_rounded_with(double x, bool cosine)
{
    const ReducedArgument reduced = reduce_quick(x);
    const int quadrant = (reduced.quadrant + (cosine ? 1 : 0)) & 3;
    double error = 0.0;
    const DoubleDouble y = sin_or_cos_quick_with<Exact>(reduced.r, (quadrant & 1) != 0, error);
    // The bounds of the quick phase leave room for the test's own roundings
    // (2^-53 (|lo| + error), with |lo| <= 2^-53 |hi|); the error of r moves
    // sin r and cos r by at most as much.
    double rounded = 0.0;
    if (!round_quick(y.hi, y.lo, error + reduced.error, rounded)) {
        return undecided;
    }
    return (quadrant & 2) != 0 ? -rounded : rounded;
}

}  // namespace

// The entry points, each with Dekker's products and with fused
// multiply-adds (exact_products.hpp).
PM_QUICK_ENTRY_POINT(DoubleDouble, sin_or_cos_quick, (r, cosine, error), DoubleDouble r,
                     bool cosine, double& error)
PM_QUICK_ENTRY_POINT(double, sin_or_cos_quick_rounded, (x, cosine), double x, bool cosine)

}  // namespace portable_math::detail
