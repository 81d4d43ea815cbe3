// The quick phase of ln, log10, exp and pow: table lookups and short
// polynomials in double arithmetic around a few exact products, with an
// error near 2^-64 that decides the rounding for all but about one argument
// in a thousand.  The undecided ones go on to the double-double phase.
// ln and log10 first try a short form of ln, whose error (near 2^-50 z^2,
// z the reduced argument below) leaves the full form about one argument in
// a hundred within 2^-9 of 1, one in three thousand in [0.3, 3] and one in
// a hundred thousand in [1, 30000]; so does pow for |y| <= 4, which does
// not magnify that error much.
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
//
// The reduction (reduce_log_quick): x = 2^e m, m in [0x1.6ap-1, 0x1.6ap0),
// c = 1 + i/128 nearest to m, ln x = e ln 2 - ln(inv_c) + ln(1 + z),
// z = m inv_c - 1 = z_hi + p_lo exactly, |z| < 2^-7.5; |ln c| <= 0.347,
// so |ln x| >= 0.346 |e|; and |ln x| >= 2^-8 unless i = 0 (|ln c| >=
// 0.0077 for i != 0 against |z| <= 0.0039 for |i| = 1, 0.0055 beyond).
//
// The short form of ln (log_quick_short_with), for rounding ln x and log10 x:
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
// 2^-86 |hi| more; log10 (below) multiplies lo, up to 0.51 z^2, by
// 1/ln 10 with three more roundings, 0.67 d z^2, inside the room of
// 0.435 (8 - 4.21 - 0.51) d z^2.
//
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
// exp t = 2^q 2^(j/64) exp(r), k = 64 q + j nearest to t 64/ln 2,
// r = t - k ln2/64 = r_hi + r_lo, |r_hi| < 2^-7.5, |r_lo| < 2^-43
// (t.lo included), r off by below 2^-82.  exp(r) = 1 + r_hi + p_lo with
// p_lo = q(r_hi) + r_lo (1 + r_hi + q), q(r) = r^2 (1/2 + r/6 + ... + r^5/7!):
//   - the terms from r^8 on: below 2^-75.3; r_lo^2 / 2: below 2^-87;
//   - q (below 2^-16.0) with a relative error below 4 d: 2^-67;
//   - p_lo = q (1 + r_lo) + r_lo (1 + r_hi), three roundings: 2^-68.4;
//     T_hi p_lo (below 2^-15) in the last step, which rounds lo: 2^-68;
//   - the other low parts (head.lo, product.lo, T_lo (1 + r_hi), below
//     2^-51) added with two roundings: 2^-103; T_lo p_lo, left out: 2^-68.9;
//     all relative to the result (at least 0.99 T_hi);
//   - the table's 2^(j/64): 2^-106.
// In all below 2^-65.8 relative; the bound used is 2^-64 |hi|.  An error
// dt of t adds |dt| (1 + |dt|) relatively.
//
// x^y: t = y ln x = p_hi + s, y hi = p_hi + p_lo exactly and s = p_lo + y lo
// (fast_two_sum(p_hi, s) is exact), off by |y| times the error of ln x and
// by the roundings of s: below 2^-52 (|y lo| + |p_lo|) <= 2^-68.3 |y| |z| +
// 2^-94 |t|, with |lo| bounded as above and |p_lo| <= 2^-53 |t|.  The first
// part lies inside the margin of the ln bound (2^-65.6 |z| proven, 2^-65 |z|
// used), the second (below 2^-84.4 for |t| <= 746) inside that of exp
// (2^-65.8 proven, 2^-64 used); pow_t_relative |t| is added on top.  Then
// exp(p_hi + s), taken apart so that its polynomial need not wait for s
// (exp_split_with): k and r0 = p_hi - k ln2_64_hi come from p_hi alone
// (exact, |r0| < 2^-7.5 as above), v = s - k ln2_64_mid rounded, and
// exp(p_hi + s) = 2^(k/64) exp(r0) exp(v + dv), dv the rounding of v
// (d |v|, and d |k ln2_64_mid| < 2^-82 more with two roundings) and
// -k ln2_64_lo (below 2^-82.9).  For |v| <= 2^-12,
// u = v + v^2 (1/2 + v (1/6 + v/24)) lies within |v|^5/120 (1.01) < 2^-66.9
// of exp(v) - 1, plus its roundings, d |u| + d v^2 (1.01 d |v| in all).
// exp(r0) (1 + u) = 1 + r0 + q (1 + u) + u (1 + r0) is exp's formula with
// r_lo = u, but u reaches 2^-12: its roundings in p_lo (2.02 d |u|), in the
// last step of lo (1.01 d |u|), the omitted T_lo u (d |u|) and the rounding
// test's own (d |u|) come to 7.1 d |v| with dv and u's own; the rest stays
// within exp's margin (2^-66.9 + 2^-81 against 2^-64.7 of room).  The bound
// adds exp_split_per_v |v| = 2^-49 |v|.  Past |v| = 2^-12, p_hi + s is
// normalized (fast_two_sum, exact as |s| < 2^-8 |p_hi|) and goes to exp as
// above.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decompose.hpp"
#include "double_double.hpp"
#include "exact_products.hpp"
#include "exp_log_tables.hpp"
#include "detail.hpp"

namespace portable_math::detail {

namespace {

// x = 2^e m for the quick phase, with m in [0x1.6ap-1, 0x1.6ap0) (the
// split of reduce_log_argument moved down to a multiple of 2^-8, from
// sqrt(1/2) = 0x1.6a09e...p-1, so that 8 fraction bits choose the row),
// and the row of c = 1 + i/128, i = floor((m - 1) 128 + 1/2) in [-37, 53]:
// |z| = |m inv_c - 1| < 2^-7.5 still, and |ln c| <= 0.347 < ln 2 / 2.
//
// The row from the top 8 fraction bits j of x (those of m): (m - 1) 128 =
// f 2^-45 for m >= 1 (j < 0x6a), so i = (j + 1) >> 1; for m < 1,
// m = (1 + f 2^-52) / 2 gives f 2^-46 - 64, so i = (((j >> 1) + 1) >> 1) - 64.
// The rows are copied out by j, 256 of them (8 KiB): one load instead of a
// comparison, which the compiler turns into a branch that would go either
// way at random, and a second lookup.
//
// Each row also splits -ln(inv_c) = neg_log_hi + neg_log_mid (exactly,
// neg_log_hi a multiple of 2^-42 like e ln2_hi, so that e ln2_hi +
// neg_log_hi is exact below 2^10) besides its low part neg_log_lo.
struct QuickLogRow {
    double inv_c;
    double neg_log_hi;
    double neg_log_mid;
    double neg_log_lo;
};

constexpr QuickLogRow quick_row(const tables::LogRow& row)
{
    // Truncated to 2^-42: |-ln inv_c| 2^42 < 2^41 converts exactly.
    const double hi =
        static_cast<double>(static_cast<std::int64_t>(row.neg_log_inv_c_hi * 0x1p42)) * 0x1p-42;
    return {row.inv_c, hi, row.neg_log_inv_c_hi - hi, row.neg_log_inv_c_lo};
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
constexpr std::array<QuickLogRow, 256> log_row_of_top_bits = rows_of_top_bits();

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
// e (ln2_mid + ln2_lo) + neg_log_mid + neg_log_lo rounded.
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
            Exact::mul_add(a.e, ln2_rest, row.neg_log_mid + row.neg_log_lo)};
}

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

// ln x alone, for rounding ln x and log10 x: ln(1 + z) = z_hi + p_lo +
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

// k nearest to t 64/ln 2 (ties to even) and r0 = t - k ln2_64_hi, exact
// (as in exp_dd), for |t| <= 747.
struct ExpReduction {
    double k;
    int ki;
    double r0;
};

template <typename Exact>
PM_ALWAYS_INLINE ExpReduction reduce_exp_quick(double t)
{
    // The shifter's ulp is 1, and the low 32 bits of the sum hold k in
    // two's complement.
    constexpr double shifter = 0x1.8p52;
    const double shifted = Exact::mul_add(t, tables::inv_ln2_64, shifter);
    const double k = shifted - shifter;
    std::uint64_t shifted_bits = 0;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
    const int ki = static_cast<std::int32_t>(shifted_bits & 0xffffffffu);
    return {k, ki, Exact::mul_add(-k, tables::ln2_64_hi, t)};
}

// 2^(k/64) exp(r_hi) (1 + r_lo) with k = ki, |r_hi| < 2^-7.5, within
// exp_relative of the result when |r_lo| < 2^-43 (the caller adds its own
// part for larger r_lo).
template <typename Exact>
PM_ALWAYS_INLINE QuickValue exp_of_reduced(double r_hi, double r_lo, int ki)
{
    // q = r^2 q01 + r^4 (q23 + r^2 q45), Estrin's scheme.
    const double r2 = r_hi * r_hi;
    const double r4 = r2 * r2;
    const double q01 = Exact::mul_add(r_hi, tables::exp_head[1].hi, 0.5);
    const double q23 = Exact::mul_add(r_hi, tables::exp_head[3].hi, tables::exp_head[2].hi);
    const double q45 = Exact::mul_add(r_hi, tables::exp_tail[1], tables::exp_tail[0]);
    const double q = Exact::mul_add(r4, Exact::mul_add(r2, q45, q23), r2 * q01);
    // (1 + r_hi + q) (1 + r_lo) - 1 - r_hi = q (1 + r_lo) + r_lo (1 + r_hi),
    // so that q comes in last, with one operation after it.
    const double p_lo = Exact::mul_add(q, 1.0 + r_lo, Exact::mul_add(r_lo, r_hi, r_lo));

    const int j = ki & 63;
    const DoubleDouble& table = tables::exp2_table[static_cast<std::size_t>(j)];
    // T (1 + r_hi + p_lo) = T_hi + T_hi r_hi + (T_hi p_lo + T_lo (1 + r_hi))
    // + T_lo p_lo, the last left out.
    const DoubleDouble product = Exact::product(table.hi, r_hi);
    const DoubleDouble head = fast_two_sum(table.hi, product.hi);
    const double early = (head.lo + product.lo) + Exact::mul_add(table.lo, r_hi, table.lo);
    const double lo = Exact::mul_add(table.hi, p_lo, early);
    return {head.hi, lo, error_bounds::exp_relative * head.hi, (ki - j) / 64};
}

// exp(t.hi + t.lo) for |t.hi| <= 746 and |t.lo| < 2^-43, with a relative
// error below 2^-64 (plus that of t).
template <typename Exact>
PM_ALWAYS_INLINE QuickValue exp_of_sum_with(DoubleDouble t)
{
    const ExpReduction k = reduce_exp_quick<Exact>(t.hi);
    const DoubleDouble r = two_sum(k.r0, -(k.k * tables::ln2_64_mid));
    const double r_lo = r.lo + Exact::mul_add(-k.k, tables::ln2_64_lo, t.lo);
    return exp_of_reduced<Exact>(r.hi, r_lo, k.ki);
}

// exp(t + s) for |t + s| <= 746 and |s| < 2^-8 |t|, with k taken from t
// alone, so that the polynomial of exp r0 need not wait for s: exp r0 times
// exp v = 1 + u, v = s - k ln2_64_mid, u by its own short series.  Relative
// error below exp_relative + exp_split_per_v |v|; for |v| > 2^-12 (for pow,
// x near 1 and |y| in the thousands) t + s is normalized and taken as
// exp_of_sum_with takes it.
template <typename Exact>
PM_ALWAYS_INLINE QuickValue exp_split_with(double t, double s)
{
    const ExpReduction k = reduce_exp_quick<Exact>(t);
    const double v = Exact::mul_add(-k.k, tables::ln2_64_mid, s);
    if (!(std::fabs(v) <= 0x1p-12)) {
        return exp_of_sum_with<Exact>(fast_two_sum(t, s));
    }
    // u = v + v^2 (1/2 + v (1/6 + v/24)).
    const double u23 = Exact::mul_add(v, tables::exp_head[2].hi, tables::exp_head[1].hi);
    const double u = Exact::mul_add(v * v, Exact::mul_add(v, u23, 0.5), v);
    QuickValue value = exp_of_reduced<Exact>(k.r0, u, k.ki);
    value.error =
        Exact::mul_add(value.hi, error_bounds::exp_split_per_v * std::fabs(v), value.error);
    return value;
}

// x^y from either form of ln x.
template <typename Exact>
PM_ALWAYS_INLINE QuickValue pow_from_ln(const QuickValue& ln_x, double y, double& t_out)
{
    const DoubleDouble p = Exact::product(y, ln_x.hi);
    const double s = Exact::mul_add(y, ln_x.lo, p.lo);
    const double t = p.hi + s;
    t_out = t;
    if (!(std::fabs(t) <= 746.0)) {
        return {t, 0.0, 0.0, 0};  // the caller decides overflow and underflow
    }
    const double t_error = std::fabs(y) * ln_x.error + error_bounds::pow_t_relative * std::fabs(t);
    QuickValue v = exp_split_with<Exact>(p.hi, s);
    v.error += v.hi * (t_error * (1.0 + 0x1p-40));
    return v;
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue exp_quick_with(double x)
{
    return exp_of_sum_with<Exact>({x, 0.0});
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue pow_quick_with(double x, double y, double& t_out)
{
    return pow_from_ln<Exact>(log_quick_with<Exact>(x), y, t_out);
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue pow_quick_short_with(double x, double y, double& t_out)
{
    return pow_from_ln<Exact>(log_quick_short_with<Exact>(x), y, t_out);
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue log10_from_ln(const QuickValue& ln_x)
{
    const DoubleDouble c = tables::inv_ln10;
    const DoubleDouble p = Exact::product(ln_x.hi, c.hi);
    const double lo = p.lo + Exact::mul_add(ln_x.hi, c.lo, ln_x.lo * c.hi);
    // 1/ln 10 < 0.435.  The three roundings of the low parts, below
    // 1.31 d |lo|, come to 2^-68.8 |z| + 2^-94.5 for the full form of ln:
    // inside the room of its bound (0.435 2^-66.6 |z|) and below
    // 2^-85.3 |log10 x|, as |ln x| >= 2^-8 whenever lo has the table's
    // 2^-42.  For the short form see above.
    return {
        p.hi, lo,
        error_bounds::log10_per_ln * ln_x.error + error_bounds::log10_relative * std::fabs(p.hi),
        0};
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue log10_quick_with(double x)
{
    return log10_from_ln<Exact>(log_quick_with<Exact>(x));
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue log10_quick_short_with(double x)
{
    return log10_from_ln<Exact>(log_quick_short_with<Exact>(x));
}

// ln x rounded: the short form, then the full one.
template <typename Exact>
PM_ALWAYS_INLINE double log_quick_rounded_with(double x)
{
    double rounded = 0.0;
    const QuickValue s = log_quick_short_with<Exact>(x);
    if (round_quick(s.hi, s.lo, s.error, rounded)) {
        return rounded;
    }
    const QuickValue v = log_quick_with<Exact>(x);
    return round_quick(v.hi, v.lo, v.error, rounded) ? rounded : undecided;
}

template <typename Exact>
PM_ALWAYS_INLINE double log10_quick_rounded_with(double x)
{
    double rounded = 0.0;
    const QuickValue s = log10_quick_short_with<Exact>(x);
    if (round_quick(s.hi, s.lo, s.error, rounded)) {
        return rounded;
    }
    const QuickValue v = log10_quick_with<Exact>(x);
    return round_quick(v.hi, v.lo, v.error, rounded) ? rounded : undecided;
}

// The rounding tests below are round_quick (detail.hpp).  Its own
// roundings, below 2^-53 (|lo| + error), stay inside the margins of the
// bounds above: for the full form of ln, |lo| <= 2^-16.3 |z| + 2^-41.9 +
// 2^-52 |hi| gives 2^-69.3 |z| + 2^-86.9 |hi| (|hi| >= 2^-8 where lo has
// the 2^-41.9) against 2^-66.6 |z| + 2^-83.6 |hi| of room;
// for exp, |lo| <= 2^-50 |hi| (for pow, the part from u is counted with
// exp_split_per_v).

// rounded * 2^exponent for rounded in [0.5, 2] and exponent >= -1021:
// exact, or +inf past the largest double.
PM_ALWAYS_INLINE double scale(double rounded, int exponent)
{
    if (exponent > 1023) {
        return rounded * 0x1p1023 * 2.0;  // exact below 2^1024, +inf from there
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(exponent + 1023) << 52;
    double power = 0.0;
    std::memcpy(&power, &bits, sizeof power);
    return rounded * power;
}

PM_ALWAYS_INLINE bool round_scaled(const QuickValue& v, double& rounded)
{
    if (v.exponent < -1021 || !round_quick(v.hi, v.lo, v.error, rounded)) {
        return false;  // subnormal results are rounded at their own precision elsewhere
    }
    rounded = scale(rounded, v.exponent);
    return true;
}

// x^y rounded from t = y ln x and exp t (either form of ln): overflow and
// underflow decided by t alone, whose relative error, below 2^-57 either
// way, moves it by far less than the margins of the two thresholds.
PM_ALWAYS_INLINE bool round_power(const QuickValue& v, double t, double& rounded)
{
    if (t > 710.0) {
        rounded = std::numeric_limits<double>::infinity();  // exp(710) > 2^1024
        return true;
    }
    if (t < -746.0) {
        rounded = 0.0;  // exp(-746) < 2^-1076
        return true;
    }
    return round_scaled(v, rounded);
}

// For |y| <= 4 the short form of ln is enough for most arguments, and
// saves the full form's exact square: its error times |y| stays below
// 2^-63, and |v| of the split exp below 2^-14 (so the whole bound below
// 2^-61.4 at worst, near z = 2^-7.5).  The roundings of s = y lo + p_lo,
// d (|y| 0.51 z^2 + 2^-94 |y| + ...), stay inside the room of the short
// bound (8 - 4.21 roundings of z^2, and 2^-80 against 2^-85 |ln x|).
// Otherwise, and where it does not decide, the full form.
template <typename Exact>
PM_ALWAYS_INLINE double pow_quick_rounded_with(double x, double y)
{
    double t = 0.0;
    double rounded = 0.0;
    if (std::fabs(y) <= 4.0) {
        const QuickValue v = pow_quick_short_with<Exact>(x, y, t);
        if (round_power(v, t, rounded)) {
            return rounded;
        }
    }
    const QuickValue v = pow_quick_with<Exact>(x, y, t);
    return round_power(v, t, rounded) ? rounded : undecided;
}

template <typename Exact>
PM_ALWAYS_INLINE double exp_quick_rounded_with(double x)
{
    double rounded = 0.0;
    return round_scaled(exp_quick_with<Exact>(x), rounded) ? rounded : undecided;
}

// x^3 for x in [2^-300, 2^300], when a quick rounding test decides it.
// x^2 = a + b and a x = c + d, b x = e + f exactly, so x^3 = c + d + e + f
// with |d|, |e| <= 2^-52.9 |c| and |f| <= 2^-105.9 |c|.  lo = (d + e) + f
// is off by at most 2^-103 |c|; the test allows 2^-80 |c|, so that the
// rounding of lo -+ 2^-80 |c| (below 2^-106 |c|) cannot turn an exact
// midpoint into a decided case: midpoints and the rare close cases go on
// to the general path.  The range keeps every partial product normal.
template <typename Exact>
PM_ALWAYS_INLINE double cube_quick_rounded_with(double x)
{
    if (!(x >= 0x1p-300 && x <= 0x1p300)) {
        return undecided;
    }
    const DoubleDouble square = Exact::product(x, x);
    const DoubleDouble high = Exact::product(square.hi, x);
    const DoubleDouble low = Exact::product(square.lo, x);
    const double lo = (high.lo + low.hi) + low.lo;
    const double error = high.hi * 0x1p-80;
    const double rounded = high.hi + (lo + error);
    return rounded == high.hi + (lo - error) ? rounded : undecided;
}

bool detect_fma()
{
    __builtin_cpu_init();
    // The runtime's check counts FMA only where the system saves the AVX
    // registers.
    return __builtin_cpu_supports("fma") != 0;
}

}  // namespace

bool fused_chosen = detect_fma();

bool fma_supported()
{
    static const bool supported = detect_fma();
    return supported;
}

bool use_arithmetic(Arithmetic arithmetic)
{
    if (arithmetic == Arithmetic::with_fma && !fma_supported()) {
        return false;
    }
    fused_chosen =
        arithmetic == Arithmetic::automatic ? fma_supported() : arithmetic == Arithmetic::with_fma;
    return true;
}

// The entry points, each with Dekker's products and with fused
// multiply-adds (exact_products.hpp).
PM_QUICK_ENTRY_POINT(QuickValue, log_quick, (double x), (x))
PM_QUICK_ENTRY_POINT(QuickValue, log10_quick, (double x), (x))
PM_QUICK_ENTRY_POINT(QuickValue, log_quick_short, (double x), (x))
PM_QUICK_ENTRY_POINT(QuickValue, log10_quick_short, (double x), (x))
PM_QUICK_ENTRY_POINT(QuickValue, exp_quick, (double x), (x))
PM_QUICK_ENTRY_POINT(QuickValue, pow_quick, (double x, double y, double& t), (x, y, t))
PM_QUICK_ENTRY_POINT(QuickValue, pow_quick_short, (double x, double y, double& t), (x, y, t))
PM_QUICK_ENTRY_POINT(double, log_quick_rounded, (double x), (x))
PM_QUICK_ENTRY_POINT(double, log10_quick_rounded, (double x), (x))
PM_QUICK_ENTRY_POINT(double, exp_quick_rounded, (double x), (x))
PM_QUICK_ENTRY_POINT(double, pow_quick_rounded, (double x, double y), (x, y))
PM_QUICK_ENTRY_POINT(double, cube_quick_rounded, (double x), (x))

}  // namespace portable_math::detail
