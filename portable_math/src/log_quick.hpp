// The quick phase of ln, shared by ln, log10 and pow (exp_pow_quick.cpp):
// a table lookup and a short polynomial in double arithmetic around a few
// exact products, in three forms.  The fine form (a table of 1024 rows, z
// the reduced argument exact, |z| <= 2^-10; error below 2^-70, and below
// 2^-50 z^2 next to 1) is the one that rounds ln x and log10 x; where it
// does not decide (one argument in 250 within 2^-7 of 1, one in 16,000 in
// [0.3, 3], one in a million in [1, 30000]) the full form (error near
// 2^-65 |z|, |z| < 2^-7.5) follows.  The short form (error near 2^-50 z^2
// with the full form's reduction) is pow's for |y| <= 4, which does not
// magnify that error much.
//
// Each function is written once, over an `Exact` policy
// (exact_products.hpp) that supplies the exact product a * b = hi + lo and
// a * b + c: Dekker's product (Veltkamp's splitting) and two roundings, or
// fused multiply-adds.  The fused instances are compiled for processors
// with FMA (target attribute) and taken only when the processor reports
// it (PM_QUICK_ENTRY_POINT); everything they call is inlined into them,
// so no other code is built for that processor.  The build keeps
// -ffp-contract=off: the only fused operations are the explicit ones of
// the policy.
//
// Error bounds, with d = 2^-53 (the rounding of one operation).  Each
// a * b + c below is Exact::mul_add: two roundings with Dekker's policy,
// one when fused.  The bounds count two; where a step is exact (r0 in exp)
// it is exact either way, and k in exp is an integer nearest to t 64/ln 2
// either way.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "decompose.hpp"
#include "detail.hpp"
#include "double_double.hpp"
#include "exp_log_tables.hpp"

namespace portable_math::detail {

// The reduction (reduce_log_quick): x = 2^e m, m in [0x1.6ap-1, 0x1.6ap0),
// c = 1 + i/128 nearest to m, ln x = e ln 2 - ln(inv_c) + ln(1 + z),
// z = m inv_c - 1 = z_hi + p_lo exactly, |z| < 2^-7.5; |ln c| <= 0.347,
// so |ln x| >= 0.346 |e|; and |ln x| >= 2^-8 unless i = 0 (|ln c| >=
// 0.0077 for i != 0 against |z| <= 0.0039 for |i| = 1, 0.0055 beyond).
//
// x = 2^e m for the quick phase, with m in [0x1.6ap-1, 0x1.6ap0) (the
// split of reduce_log_argument moved down to a multiple of 2^-8, from
// sqrt(1/2) = 0x1.6a09e...p-1, so that 8 fraction bits choose the row),
// and the row of c = 1 + i/128, i = floor((m - 1) 128 + 1/2) in [-37, 53]:
// |z| = |m inv_c - 1| < 2^-7.5 still, and |ln c| <= 0.347 < ln 2 / 2.
//
// The row from the top 8 fraction bits j of x (those of m): (m - 1) 128 =
// f 2^-45 for m >= 1 (j < 0x6a), so i = (j + 1) >> 1; for m < 1,
// m = (1 + f 2^-52) / 2 gives f 2^-46 - 64, so i = (((j >> 1) + 1) >> 1) - 64.
// The rows are copied out by j, 256 of them (6 KiB): one load instead of a
// comparison, which the compiler turns into a branch that would go either
// way at random, and a second lookup.
//
// Each row also splits -ln(inv_c) = neg_log_hi + neg_log_mid (exactly,
// neg_log_hi a multiple of 2^-42 like e ln2_hi, so that e ln2_hi +
// neg_log_hi is exact below 2^10) besides its low part neg_log_lo, and
// keeps neg_log_mid + neg_log_lo rounded (neg_log_rest), the one sum of the
// two that the quick phase takes.
struct QuickLogRow {
    double inv_c;
    double neg_log_hi;
    double neg_log_rest;
};

constexpr QuickLogRow quick_row(const tables::LogRow& row)
{
    // Truncated to 2^-42: |-ln inv_c| 2^42 < 2^41 converts exactly.
    const double hi =
        static_cast<double>(static_cast<std::int64_t>(row.neg_log_inv_c_hi * 0x1p42)) * 0x1p-42;
    const double mid = row.neg_log_inv_c_hi - hi;
    return {row.inv_c, hi, mid + row.neg_log_inv_c_lo};
}

constexpr std::array<QuickLogRow, 256> rows_of_top_bits()
{
    std::array<QuickLogRow, 256> rows{};
    for (int j = 0; j < 256; ++j) {
        const int i = j < 0x6a ? (j + 1) >> 1 : (((j >> 1) + 1) >> 1) - 64;
        rows[static_cast<std::size_t>(j)] =
            quick_row(tables::log_table[static_cast<std::size_t>(i - tables::log_first_index)]);
    }
    return rows;
}
inline constexpr std::array<QuickLogRow, 256> log_row_of_top_bits = rows_of_top_bits();

// x = 2^e m and z = m inv_c - 1 = z_hi + p.lo exactly, p = m inv_c exactly,
// z_hi = p.hi - 1 exact (Sterbenz) and z rounded: the start of both forms.
struct QuickLogArgument {
    double m;
    double e;
    const QuickLogRow* row;
    DoubleDouble p;
    double z_hi;
    double z;
};

template <typename Exact>
PM_ALWAYS_INLINE QuickLogArgument reduce_log_quick(double x)
{
    const SplitArgument a = split_exponent(x, 0x3fe6a00000000000ULL);  // 0x1.6ap-1
    const QuickLogRow& row = log_row_of_top_bits[(a.bits >> 44) & 0xff];
    const DoubleDouble p = Exact::product(a.m, row.inv_c);
    return {a.m,        static_cast<double>(a.e),
            &row,       p,
            p.hi - 1.0, Exact::product_plus(a.m, row.inv_c, p, -1.0)};
}

// e ln 2 - ln(inv_c) = high + low (+ the errors counted above): high =
// e ln2_hi + neg_log_hi exact (both multiples of 2^-42, below 2^10), low =
// e (ln2_mid + ln2_lo) + neg_log_rest rounded.
struct LogOffset {
    double high;
    double low;
};

template <typename Exact>
PM_ALWAYS_INLINE LogOffset log_offset(const QuickLogArgument& a)
{
    constexpr double ln2_rest = tables::ln2_mid + tables::ln2_lo;
    const QuickLogRow& row = *a.row;
    return {Exact::mul_add(a.e, tables::ln2_hi, row.neg_log_hi),
            Exact::mul_add(a.e, ln2_rest, row.neg_log_rest)};
}

// The fine form of ln (log_quick_fine_with), for rounding ln x and log10 x.
// x = 2^e m, m in [0x1.6ap-1, 0x1.6ap0) (split_exponent), and the row j of
// tables::log_fine_table is the top 10 fraction bits of x (those of m).
// Its inv_c has 11 significant bits at most and z = m inv_c - 1 is a
// double for every m of the row (make_tables.py checks both), so
// Exact::short_product_minus_one gives z exactly, with one fused
// multiply-add or four exact steps and their sum; |z| <= 2^-10 (2^-10.44
// outside the row j = 0).  ln x = e ln 2 - ln(inv_c) + ln(1 + z) with
//   t = e ln2_hi + neg_log_hi, exact (multiples of 2^-42 below 2^10),
//   low = e ln2_rest + neg_log_rest, rounded,
//   ln(1 + z) = z + z^2 Q(z), Q(z) = -1/2 + z/3 - z^2/4 + z^3/5 - z^4/6
//   = q01 + z^2 q23 + z^4 (-1/6) (by Estrin's scheme), and
//   hi + lo = (t + z by Fast2Sum) + (low + z^2 Q): exact, as t = 0 or
//   |t| >= 0.34 when e != 0, and |neg_log_hi| >= |z| over each row (checked
//   by make_tables.py) when e = 0.
// Errors, in units of d z^2 (d = 2^-53), each mul_add counted as two
// roundings (Dekker's policy; fused, one):
//   - the terms from z^7 on: below |z|^5 / 7 / (1 - |z|) <= 2^-52.8, 1.15;
//   - z^2 q01: q01 rounded, within half an ulp of 1/2 (2^-54), 1/3 within
//     2^-55.6 times |z| <= 2^-10, z q01 rounded (2^-65.6), and z^2 rounded
//     times |q01| <= 0.5004: 1.01; the product rounded (Dekker's policy),
//     0.51;
//   - z^4 (q23 + z^2 (-1/6)), below z^2 2^-22: its roundings, 0.01;
//   - the sums z^2 q01 + low, z^4 (...) + that and the Fast2Sum's lo + that
//     rounded, 0.51 each.
// That is 4.3 d z^2; the rounding test's own roundings, 2^-53 (|lo| +
// error), add 0.51 and parts of the others below.  The other parts are
// absolute: the table, |-ln inv_c - neg_log_hi - neg_log_rest| <= 2^-97;
// e (ln 2 - ln2_hi - ln2_rest), |e| 2^-102; low rounded, at most twice
// 2^-53 (|e| 2^-44 + 2^-43); low in the three sums above and the
// Fast2Sum's lo (2^-53 |hi|) in the last, 2^-53 (2^-53 |hi| + 3 |low|),
// and in the rounding test 2^-53 of both again; with |e| <= 1074 and
// |hi| < 745, below 2^-84 in all.  Around 1 (e = 0 and inv_c = 1: x in
// [1 - 2^-11, 1 + 2^-10)) t, low and the Fast2Sum's lo are 0, and hi + lo
// is z + z^2 Q alone.  The bound used is log_fine_near_one_per_z2 z^2 =
// 2^-50 z^2 (8 d z^2) there and log_fine_absolute = 2^-70 (8 d 2^-20, at
// least 8 d z^2) elsewhere, where |ln x| >= 2^-11 and its ulp is at least
// 2^-63.  log10 (log10_from_ln, log_quick.cpp) takes 0.435 of it (3.48 d
// z^2) against 0.435 (4.3) for ln's errors, 0.66 for the three roundings
// of lo times 1/ln 10 (1.31 d |lo|, |lo| <= 0.51 z^2 plus the parts
// above) and 0.22 for its rounding test: 2.75 d z^2.
template <typename Exact>
PM_ALWAYS_INLINE QuickValue log_quick_fine_with(double x)
{
    const SplitArgument a = split_exponent(x, 0x3fe6a00000000000ULL);  // 0x1.6ap-1
    const std::size_t j = (a.bits >> 42) & 0x3ff;
    const double* const row = tables::log_fine_table.data() + j;
    constexpr std::size_t rows = tables::log_fine_rows;
    const double z = Exact::short_product_minus_one(a.m, row[0]);  // inv_c

    // low + z^2 Q = (low + z^2 q01) + z^4 (q23 + z^2 (-1/6)).
    constexpr double ln2_rest = tables::ln2_mid + tables::ln2_lo;
    const double e = static_cast<double>(a.e);
    const double low = Exact::mul_add(e, ln2_rest, row[2 * rows]);  // neg_log_rest
    const double z2 = z * z;
    const double q01 = Exact::mul_add(z, tables::log1p_head[2].hi, tables::log1p_head[1].hi);
    const double q23 = Exact::mul_add(z, tables::log1p_head[4].hi, tables::log1p_head[3].hi);
    const double z4 = z2 * z2;
    const double tail = Exact::mul_add(z4, Exact::mul_add(z2, tables::log1p_head[5].hi, q23),
                                       Exact::mul_add(z2, q01, low));

    const double t = Exact::mul_add(e, tables::ln2_hi, row[rows]);  // neg_log_hi
    const DoubleDouble sum = fast_two_sum(t, z);

    // x in [1 - 2^-11, 1 + 2^-10), from its bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t below_one = 0x3feffc0000000000ULL;  // 1 - 2^-11
    constexpr std::uint64_t above_one = 0x3ff0040000000000ULL;  // 1 + 2^-10
    const bool near_one = bits - below_one < above_one - below_one;
    return {
        sum.hi, sum.lo + tail,
        near_one ? error_bounds::log_fine_near_one_per_z2 * z2 : error_bounds::log_fine_absolute,
        0};
}

// The short form of ln (log_quick_short_with), for pow with |y| <= 4:
// ln(1 + z) = z_hi + p_lo + z^2 Q(z), Q(z) = -1/2 + z/3 - ... - z^6/8,
// evaluated at z rounded.  In units of d z^2:
//   - the terms from z^9 on: below z^2 |z|^7 / 9 / (1 - |z|), 0.16;
//   - z rounded (only when inv_c != 1, p_lo != 0): z^2 Q moves by at most
//     |z| / (1 - |z|) times d |z|: 1.01;
//   - Q, near -1/2: three roundings of half an ulp of 1/2 (q01, the inner
//     and the outer step) and the coefficients' and small terms' own, below
//     0.01 in all: 1.51 absolute; z^2 and z^2 Q rounded (|Q| <= 0.502):
//     1.01; in all 2.53;
//   - adding z^2 Q last: 0.51.
// That is 4.21 d z^2.  The high part e ln2_hi + neg_log_hi is exact (both
// multiples of 2^-42, below 2^10), and so is its fast_two_sum with z_hi:
// it is 0 or above 0.34 when e != 0, and |ln c| - 2^-42 > |z_hi| unless
// i = 0.  The other low parts (sum.lo, e ln2_rest + neg_log_mid +
// neg_log_lo, p_lo) are below 2^-52 |hi| + |e| 2^-44 + 2^-41.9; their
// four roundings (2^-93 + |e| 2^-96), e (ln2_mid + ln2_lo) rounded to one
// double (|e| 2^-97) and the table (2^-106 |ln c|) stay below 2^-85 |ln x|
// (for i = e = 0 all of them are zero and exact).  The bound used is
// 2^-50 z^2 + 2^-80 |hi|, of which the rounding test takes 0.51 d z^2 and
// 2^-86 |hi| more; log10 (log10_from_ln, log_quick.cpp) multiplies lo, up to 0.51 z^2, by
// 1/ln 10 with three more roundings, 0.67 d z^2, inside the room of
// 0.435 (8 - 4.21 - 0.51) d z^2.
//
// ln x alone: ln(1 + z) = z_hi + p_lo +
// z^2 Q(z) with Q(z) = -1/2 + z/3 - ... - z^6/8 in double arithmetic, with
// an error below log_short_per_z2 z^2 + log_short_relative |ln x|.
template <typename Exact>
PM_ALWAYS_INLINE QuickValue log_quick_short_with(double x)
{
    const QuickLogArgument a = reduce_log_quick<Exact>(x);
    const double z = a.z;

    // Q by Estrin's scheme.
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double q01 = Exact::mul_add(z, tables::log1p_head[2].hi, tables::log1p_head[1].hi);
    const double q23 = Exact::mul_add(z, tables::log1p_head[4].hi, tables::log1p_head[3].hi);
    const double q45 = Exact::mul_add(z, tables::log1p_head[6].hi, tables::log1p_head[5].hi);
    const double q = Exact::mul_add(z4, Exact::mul_add(z2, tables::log1p_tail[0], q45),
                                    Exact::mul_add(z2, q23, q01));
    const double tail = z2 * q;

    // |offset.high| >= 0.69 - 0.35 unless e = 0, and |-ln inv_c| > |z_hi|
    // unless inv_c = 1: the fast_two_sum is exact.
    const LogOffset offset = log_offset<Exact>(a);
    const DoubleDouble sum = fast_two_sum(offset.high, a.z_hi);
    const double lo = (sum.lo + (offset.low + a.p.lo)) + tail;
    return {sum.hi, lo,
            Exact::mul_add(error_bounds::log_short_per_z2, z2,
                           error_bounds::log_short_relative * std::fabs(sum.hi)),
            0};
}

// The full form of ln (log_quick_with), for pow, whose y can magnify any
// error: z + z_lo = z_hi + p_lo exactly (Fast2Sum, |z_lo| <= 2^-53 |z|),
// and ln(1 + z + z_lo) = z - z^2/2 + z^3 P(z) + z_lo / (1 + z) + ...,
// P(z) = 1/3 - z/4 + ... + z^6/9:
//   - the terms from z^10 on: below |z|^10 / 10 / (1 - |z|) < 2^-69.9 |z|;
//   - z^3 P(z) is below 2^-16.38 |z| and is computed with a relative error
//     below 6 d (z^2, z^3, the coefficients, the steps; z is exact here):
//     2^-66.8 |z|;
//   - z - z^2/2 = head.hi + head.lo + square.lo exactly (-z/2 and its
//     product with z are exact, and |z| > z^2/2);
//   - z_lo / (1 + z) = z_lo - z z_lo + ...: the rest is below 2^-68 |z|,
//     the rounding of z z_lo and the omitted z_lo^2 / 2 below 2^-110 |z|;
//   - the low parts, at most 2^-16.3 |z| + |e| 2^-43.9 + 2^-41.9 +
//     2^-52 |ln x| (neg_log_mid below 2^-42), are added with four
//     roundings: 2^-67.4 |z| + 2^-93 + |e| 2^-95;
//   - e ln2_rest costs |e| 2^-97, the table 2^-106 |ln x|; |ln x| >= 0.346
//     |e| for e != 0 and >= 2^-8 for e = 0 and i != 0, and for e = i = 0
//     the parts from e and the table are all 0.
// In all: below 2^-65.6 |z| + 2^-84.9 |ln x|; the bound used is
// 2^-65 |z| + 2^-83 |hi|.
//
template <typename Exact>
PM_ALWAYS_INLINE QuickValue log_quick_with(double x)
{
    const QuickLogArgument a = reduce_log_quick<Exact>(x);
    const DoubleDouble p = a.p;
    const double z = a.z;
    const double z_lo = p.lo - (z - a.z_hi);  // z + z_lo = z_hi + p.lo exactly (Fast2Sum)
    // -z/2 exactly, as early as z: -m/2 is exact, and m inv_c (-1/2) + 1/2 =
    // -(z_hi + p.lo)/2, rounded once like z.
    const double minus_half_z =
        Exact::product_plus(-0.5 * a.m, a.row->inv_c, {-0.5 * p.hi, -0.5 * p.lo}, 0.5);

    // ln(1 + z + z_lo) = z - z^2/2 + z_lo - z z_lo + z^3 P(z), P by Estrin's
    // scheme.
    const DoubleDouble square = Exact::product(z, minus_half_z);  // -z^2/2
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p01 = Exact::mul_add(z, tables::log1p_head[3].hi, tables::log1p_head[2].hi);
    const double p23 = Exact::mul_add(z, tables::log1p_head[5].hi, tables::log1p_head[4].hi);
    const double p45 = Exact::mul_add(z, tables::log1p_tail[0], tables::log1p_head[6].hi);
    const double p47 = Exact::mul_add(z2, tables::log1p_tail[1], p45);
    const double poly = (z2 * z) * (p01 + Exact::mul_add(z4, p47, z2 * p23));
    const DoubleDouble head = fast_two_sum(z, square.hi);
    const double ln1p_lo = (head.lo + (square.lo + Exact::mul_add(-z, z_lo, z_lo))) + poly;

    // |offset.high| >= 0.69 - 0.35 unless e = 0, and |-ln inv_c| > |head.hi|
    // (at most 1.004 |z|) unless inv_c = 1: the fast_two_sum is exact.
    const LogOffset offset = log_offset<Exact>(a);
    const DoubleDouble sum = fast_two_sum(offset.high, head.hi);
    const double lo = sum.lo + (offset.low + ln1p_lo);
    return {sum.hi, lo,
            error_bounds::log_per_z * std::fabs(z) + error_bounds::log_relative * std::fabs(sum.hi),
            0};
}

}  // namespace portable_math::detail
