// exp and pow in the quick phase: table lookups and short polynomials in
// double arithmetic around a few exact products, with an error near 2^-64
// that decides the rounding for all but about one argument in a thousand;
// the undecided ones go on to the double-double phase.  pow takes ln x from
// log_quick.hpp (the short form first for |y| <= 4), and x^3 is rounded from
// exact products alone.  Each function is written once over an `Exact`
// policy, and the error bounds count roundings as log_quick.hpp describes
// (d = 2^-53).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "detail.hpp"
#include "double_double.hpp"
#include "exact_products.hpp"
#include "exp_log_tables.hpp"
#include "log_quick.hpp"
#include "portable_math.hpp"

namespace portable_math::detail {

namespace {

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
    const DoubleDouble product = Exact::product_with_split(
        table.hi, tables::exp2_high_split[static_cast<std::size_t>(j)], r_hi);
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
//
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

// The rounding tests below are round_quick (detail.hpp).  Its own
// roundings, below 2^-53 (|lo| + error), stay inside the margins of the
// bounds above: for exp, |lo| <= 2^-50 |hi| (for pow, the part from u is
// counted with exp_split_per_v); for the forms of ln see log_quick.cpp.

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
PM_ALWAYS_INLINE bool round_quick_power(const QuickValue& v, double t, double& rounded)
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
        if (round_quick_power(v, t, rounded)) {
            return rounded;
        }
    }
    const QuickValue v = pow_quick_with<Exact>(x, y, t);
    return round_quick_power(v, t, rounded) ? rounded : undecided;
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

// exp_cr whole: its special cases, the quick phase and its rounding test
// in one function, the rest out of line.
template <typename Exact>
PM_ALWAYS_INLINE double exp_cr_with(double x)
{
    if (!ordinary_exponent(x)) {
        return exp_special_case(x);
    }
    const double rounded = exp_quick_rounded_with<Exact>(x);
    return std::isnan(rounded) ? exp_after_quick(x) : rounded;
}

}  // namespace

PM_QUICK_ENTRY_POINT(QuickValue, exp_quick, (x), double x)
PM_QUICK_ENTRY_POINT(QuickValue, pow_quick, (x, y, t), double x, double y, double& t)
PM_QUICK_ENTRY_POINT(QuickValue, pow_quick_short, (x, y, t), double x, double y, double& t)
PM_QUICK_ENTRY_POINT(double, exp_quick_rounded, (x), double x)
PM_QUICK_ENTRY_POINT(double, pow_quick_rounded, (x, y), double x, double y)
PM_QUICK_ENTRY_POINT(double, cube_quick_rounded, (x), double x)

}  // namespace portable_math::detail

PM_PUBLIC_FUNCTION(exp_cr)
