// The first phase of ln, log10, exp and pow: table lookups and short
// polynomials in double arithmetic around a few exact products, with an
// error near 2^-64 that decides the rounding for all but about one argument
// in a thousand.  The undecided ones go on to the double-double phase.
//
// Each function is written once, over an `Exact` policy
// (exact_products.hpp) that supplies the exact product a * b = hi + lo and
// a * b + c: Dekker's product (Veltkamp's splitting) and two roundings, or
// fused multiply-adds.  The fused instances are compiled for processors
// with FMA (target attribute) and taken only when the processor reports
// it; everything they call is inlined into them, so no other code is built
// for that processor.  The build keeps -ffp-contract=off: the only fused
// operations are the explicit ones of the policy.
//
// Error bounds, with d = 2^-53 (the rounding of one operation).  Each
// a * b + c below is Exact::mul_add: two roundings with Dekker's policy,
// one when fused.  The bounds count two; where a step is exact (r0 in exp)
// it is exact either way, and k in exp is an integer nearest to t 64/ln 2
// either way.
//
// ln x = e ln 2 - ln(inv_c) + ln(1 + z), z = m inv_c - 1 = z_hi + p_lo
// exactly, |z| < 2^-7.4 (see log_dd).  ln(1 + z) = z - z^2/2 + z^3 P(z),
// P(z) = 1/3 - z/4 + ... + z^6/9:
//   - the terms from z^10 on: below |z|^10 / 10 / (1 - |z|) < 2^-69.9 |z|;
//   - z^3 P(z) is below 2^-16.38 |z| and is computed with a relative error
//     below 9 d (z rounded, z^2, z^3, the coefficients, Horner's steps):
//     2^-66.2 |z|;
//   - z - z^2/2 is exact but for the rounding of z_hi p_lo and the omitted
//     p_lo^2 / 2 (2^-106 |z| and 2^-107; p_lo = 0 when inv_c = 1);
//   - the low parts, at most 2^-16.3 |z| + |e| 2^-43.9 + 2^-52 |ln x|, are
//     added with four roundings: 2^-67.4 |z| + 2^-93 |ln x|;
//   - e ln2_mid and e ln2_lo cost 2^-96 |e|, the table 2^-106 |ln x|; and
//     |ln x| >= 0.34 |e| for e != 0.
// In all: below 2^-65.6 |z| + 2^-92 |ln x|; the bound used is
// 2^-65 |z| + 2^-90 |hi|.
//
// exp t = 2^q 2^(j/64) exp(r), k = 64 q + j nearest to t 64/ln 2,
// r = t - k ln2/64 = r_hi + r_lo, |r_hi| < 2^-7.5, |r_lo| < 2^-43
// (t.lo included), r off by below 2^-82.  exp(r) = 1 + r_hi + p_lo with
// p_lo = q(r_hi) + r_lo (1 + r_hi + q), q(r) = r^2 (1/2 + r/6 + ... + r^5/7!):
//   - the terms from r^8 on: below 2^-75.3; r_lo^2 / 2: below 2^-87;
//   - q (below 2^-16.0) with a relative error below 4 d: 2^-67;
//   - p_lo's sum: 2^-69; T_hi p_lo (below 2^-15): 2^-68;
//   - the low parts (below 2^-15) added with three roundings: 2^-66.4,
//     relative to the result (at least 0.99 T_hi);
//   - the table's 2^(j/64): 2^-106.
// In all below 2^-65.1 relative; the bound used is 2^-64 |hi|.  An error
// dt of t adds |dt| (1 + |dt|) relatively.
//
// x^y: t = y ln x = p_hi + s, y hi = p_hi + p_lo exactly and s = p_lo + y lo
// (fast_two_sum(p_hi, s) is exact), off by |y| times the error of ln x and
// by the roundings of s: below 2^-52 (|y lo| + |p_lo|) <= 2^-68.3 |y| |z| +
// 2^-94 |t|, with |lo| bounded as above and |p_lo| <= 2^-53 |t|.  The first
// part lies inside the margin of the ln bound (2^-65.6 |z| proven, 2^-65 |z|
// used), the second (below 2^-84.4 for |t| <= 746) inside that of exp
// (2^-65.1 proven, 2^-64 used); pow_t_relative |t| is added on top.  Then
// exp t.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "decompose.hpp"
#include "double_double.hpp"
#include "exact_products.hpp"
#include "exp_log_tables.hpp"
#include "portable_math/detail.hpp"

namespace portable_math::detail {

namespace {

// i = floor((m - 1) 128 + 1/2) for m in [sqrt(1/2), sqrt(2)), from the
// bits of m: with f its 52 fraction bits, (m - 1) 128 = f 2^-45 for m >= 1,
// and m = (1 + f 2^-52) / 2 gives f 2^-46 - 64 for m < 1.
PM_ALWAYS_INLINE int log_table_index(double m)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &m, sizeof bits);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int below_one = (bits >> 52) == 1022 ? 1 : 0;
    const int shift = 45 + below_one;
    return static_cast<int>((fraction + (std::uint64_t{1} << (shift - 1))) >> shift) -
           64 * below_one;
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue log_quick_with(double x, double& z_out)
{
    const LogArgument a = reduce_log_argument(x);
    const int i = log_table_index(a.m);
    const tables::LogRow& row =
        tables::log_table[static_cast<std::size_t>(i - tables::log_first_index)];
    const DoubleDouble p = Exact::product(a.m, row.inv_c);
    const double z_hi = p.hi - 1.0;  // exact (Sterbenz)
    const double z = z_hi + p.lo;
    z_out = z;

    // ln(1 + z_hi + p_lo) = z_hi - z_hi^2/2 + p_lo - z_hi p_lo + z^3 P(z),
    // P by Estrin's scheme.
    const DoubleDouble square = Exact::product(z_hi, z_hi);
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p01 = Exact::mul_add(z, tables::log1p_head[3].hi, tables::log1p_head[2].hi);
    const double p23 = Exact::mul_add(z, tables::log1p_head[5].hi, tables::log1p_head[4].hi);
    const double p45 = Exact::mul_add(z, tables::log1p_tail[0], tables::log1p_head[6].hi);
    const double p47 = Exact::mul_add(z2, tables::log1p_tail[1], p45);
    const double poly = (z2 * z) * (p01 + Exact::mul_add(z4, p47, z2 * p23));
    const DoubleDouble head = fast_two_sum(z_hi, -0.5 * square.hi);
    const double ln1p_lo = (head.lo + ((p.lo - 0.5 * square.lo) - z_hi * p.lo)) + poly;

    // e ln2_hi is exact; |e ln2_hi| >= 0.69 > |-ln inv_c| unless e = 0.
    const double e = a.e;
    const DoubleDouble big = fast_two_sum(e * tables::ln2_hi, row.neg_log_inv_c_hi);
    const DoubleDouble sum = two_sum(big.hi, head.hi);
    const double lo =
        (sum.lo + big.lo) +
        ((row.neg_log_inv_c_lo + (e * tables::ln2_mid + e * tables::ln2_lo)) + ln1p_lo);
    return {sum.hi, lo,
            error_bounds::log_per_z * std::fabs(z) + error_bounds::log_relative * std::fabs(sum.hi),
            0};
}

// exp(t.hi + t.lo) for |t.hi| <= 746 and |t.lo| < 2^-43, with a relative
// error below 2^-64 (plus that of t).
template <typename Exact>
PM_ALWAYS_INLINE QuickValue exp_quick_with(DoubleDouble t)
{
    // k nearest to t 64/ln 2 (ties to even): the shifter's ulp is 1, and
    // the low 32 bits of the sum hold k in two's complement.
    constexpr double shifter = 0x1.8p52;
    const double shifted = Exact::mul_add(t.hi, tables::inv_ln2_64, shifter);
    const double k = shifted - shifter;
    std::uint64_t shifted_bits = 0;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
    const int ki = static_cast<std::int32_t>(shifted_bits & 0xffffffffu);
    const double r0 = Exact::mul_add(-k, tables::ln2_64_hi, t.hi);  // exact, as in exp_dd
    const DoubleDouble r = two_sum(r0, -(k * tables::ln2_64_mid));
    const double r_lo = r.lo + Exact::mul_add(-k, tables::ln2_64_lo, t.lo);

    const double r_hi = r.hi;
    // q by Estrin's scheme.
    const double r2 = r_hi * r_hi;
    const double q01 = Exact::mul_add(r_hi, tables::exp_head[1].hi, 0.5);
    const double q23 = Exact::mul_add(r_hi, tables::exp_head[3].hi, tables::exp_head[2].hi);
    const double q45 = Exact::mul_add(r_hi, tables::exp_tail[1], tables::exp_tail[0]);
    const double q = r2 * Exact::mul_add(r2, Exact::mul_add(r2, q45, q23), q01);
    const double w = r_hi + q;
    const double p_lo = q + Exact::mul_add(r_lo, w, r_lo);

    const int j = ki & 63;
    const DoubleDouble& table = tables::exp2_table[static_cast<std::size_t>(j)];
    // T (1 + r_hi + p_lo) = T_hi + T_hi r_hi + (T_hi p_lo + T_lo + T_lo w).
    const DoubleDouble product = Exact::product(table.hi, r_hi);
    const DoubleDouble head = fast_two_sum(table.hi, product.hi);
    const double lo = (head.lo + product.lo) +
                      Exact::mul_add(table.hi, p_lo, Exact::mul_add(table.lo, w, table.lo));
    return {head.hi, lo, error_bounds::exp_relative * head.hi, (ki - j) / 64};
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue pow_quick_with(double x, double y, double& t_out)
{
    double z = 0.0;
    const QuickValue ln_x = log_quick_with<Exact>(x, z);
    const DoubleDouble p = Exact::product(y, ln_x.hi);
    const DoubleDouble t = fast_two_sum(p.hi, Exact::mul_add(y, ln_x.lo, p.lo));
    t_out = t.hi;
    if (!(std::fabs(t.hi) <= 746.0)) {
        return {t.hi, 0.0, 0.0, 0};  // the caller decides overflow and underflow
    }
    const double t_error =
        std::fabs(y) * ln_x.error + error_bounds::pow_t_relative * std::fabs(t.hi);
    QuickValue v = exp_quick_with<Exact>(t);
    v.error += v.hi * (t_error * (1.0 + 0x1p-40));
    return v;
}

template <typename Exact>
PM_ALWAYS_INLINE QuickValue log10_quick_with(double x)
{
    double z = 0.0;
    const QuickValue ln_x = log_quick_with<Exact>(x, z);
    const DoubleDouble c = tables::inv_ln10;
    const DoubleDouble p = Exact::product(ln_x.hi, c.hi);
    const double lo = p.lo + Exact::mul_add(ln_x.hi, c.lo, ln_x.lo * c.hi);
    // 1/ln 10 < 0.435; the roundings of the low parts stay below 2^-100 |p.hi|.
    return {
        p.hi, lo,
        error_bounds::log10_per_ln * ln_x.error + error_bounds::log10_relative * std::fabs(p.hi),
        0};
}

// The rounding tests below are round_quick (detail.hpp).  Its own
// roundings, below 2^-53 (|lo| + error), stay inside the margins of the
// bounds above: for ln, |lo| <= 2^-16.3 |z| + 2^-42.3 |hi| gives
// 2^-69.3 |z| + 2^-95.3 |hi| against 2^-66.6 |z| + 2^-90.4 |hi| of room;
// for exp and pow, |lo| <= 2^-50 |hi|.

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

template <typename Exact>
PM_ALWAYS_INLINE bool pow_rounded_with(double x, double y, double& rounded)
{
    double t = 0.0;
    const QuickValue v = pow_quick_with<Exact>(x, y, t);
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

// x^3 for x in [2^-300, 2^300], when a quick rounding test decides it.
// x^2 = a + b and a x = c + d, b x = e + f exactly, so x^3 = c + d + e + f
// with |d|, |e| <= 2^-52.9 |c| and |f| <= 2^-105.9 |c|.  lo = (d + e) + f
// is off by at most 2^-103 |c|; the test allows 2^-80 |c|, so that the
// rounding of lo -+ 2^-80 |c| (below 2^-106 |c|) cannot turn an exact
// midpoint into a decided case: midpoints and the rare close cases go on
// to the general path.  The range keeps every partial product normal.
template <typename Exact>
PM_ALWAYS_INLINE bool cube_rounded_with(double x, double& rounded)
{
    if (!(x >= 0x1p-300 && x <= 0x1p300)) {
        return false;
    }
    const DoubleDouble square = Exact::product(x, x);
    const DoubleDouble high = Exact::product(square.hi, x);
    const DoubleDouble low = Exact::product(square.lo, x);
    const double lo = (high.lo + low.hi) + low.lo;
    const double error = high.hi * 0x1p-80;
    rounded = high.hi + (lo + error);
    return rounded == high.hi + (lo - error);
}

// Every entry point twice: with Dekker's products, and compiled for
// processors with FMA.
struct Plain {
    static QuickValue log(double x)
    {
        double z = 0.0;
        return log_quick_with<DekkerProduct>(x, z);
    }
    static QuickValue log10(double x) { return log10_quick_with<DekkerProduct>(x); }
    static QuickValue exp(double x) { return exp_quick_with<DekkerProduct>({x, 0.0}); }
    static QuickValue pow(double x, double y, double& t)
    {
        return pow_quick_with<DekkerProduct>(x, y, t);
    }
    static bool log_rounded(double x, double& rounded)
    {
        double z = 0.0;
        const QuickValue v = log_quick_with<DekkerProduct>(x, z);
        return round_quick(v.hi, v.lo, v.error, rounded);
    }
    static bool log10_rounded(double x, double& rounded)
    {
        const QuickValue v = log10_quick_with<DekkerProduct>(x);
        return round_quick(v.hi, v.lo, v.error, rounded);
    }
    static bool exp_rounded(double x, double& rounded)
    {
        return round_scaled(exp_quick_with<DekkerProduct>({x, 0.0}), rounded);
    }
    static bool pow_rounded(double x, double y, double& rounded)
    {
        return pow_rounded_with<DekkerProduct>(x, y, rounded);
    }
    static bool cube_rounded(double x, double& rounded)
    {
        return cube_rounded_with<DekkerProduct>(x, rounded);
    }
};

struct Fused {
    PM_FMA static QuickValue log(double x)
    {
        double z = 0.0;
        return log_quick_with<FusedProduct>(x, z);
    }
    PM_FMA static QuickValue log10(double x) { return log10_quick_with<FusedProduct>(x); }
    PM_FMA static QuickValue exp(double x) { return exp_quick_with<FusedProduct>({x, 0.0}); }
    PM_FMA static QuickValue pow(double x, double y, double& t)
    {
        return pow_quick_with<FusedProduct>(x, y, t);
    }
    PM_FMA static bool log_rounded(double x, double& rounded)
    {
        double z = 0.0;
        const QuickValue v = log_quick_with<FusedProduct>(x, z);
        return round_quick(v.hi, v.lo, v.error, rounded);
    }
    PM_FMA static bool log10_rounded(double x, double& rounded)
    {
        const QuickValue v = log10_quick_with<FusedProduct>(x);
        return round_quick(v.hi, v.lo, v.error, rounded);
    }
    PM_FMA static bool exp_rounded(double x, double& rounded)
    {
        return round_scaled(exp_quick_with<FusedProduct>({x, 0.0}), rounded);
    }
    PM_FMA static bool pow_rounded(double x, double y, double& rounded)
    {
        return pow_rounded_with<FusedProduct>(x, y, rounded);
    }
    PM_FMA static bool cube_rounded(double x, double& rounded)
    {
        return cube_rounded_with<FusedProduct>(x, rounded);
    }
};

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

QuickValue log_quick(double x) { return fused_chosen ? Fused::log(x) : Plain::log(x); }
QuickValue log10_quick(double x) { return fused_chosen ? Fused::log10(x) : Plain::log10(x); }
QuickValue exp_quick(double x) { return fused_chosen ? Fused::exp(x) : Plain::exp(x); }
QuickValue pow_quick(double x, double y, double& t)
{
    return fused_chosen ? Fused::pow(x, y, t) : Plain::pow(x, y, t);
}

bool log_quick_rounded(double x, double& rounded)
{
    return fused_chosen ? Fused::log_rounded(x, rounded) : Plain::log_rounded(x, rounded);
}
bool log10_quick_rounded(double x, double& rounded)
{
    return fused_chosen ? Fused::log10_rounded(x, rounded) : Plain::log10_rounded(x, rounded);
}
bool exp_quick_rounded(double x, double& rounded)
{
    return fused_chosen ? Fused::exp_rounded(x, rounded) : Plain::exp_rounded(x, rounded);
}
bool pow_quick_rounded(double x, double y, double& rounded)
{
    return fused_chosen ? Fused::pow_rounded(x, y, rounded) : Plain::pow_rounded(x, y, rounded);
}

bool cube_quick_rounded(double x, double& rounded)
{
    return fused_chosen ? Fused::cube_rounded(x, rounded) : Plain::cube_rounded(x, rounded);
}

}  // namespace portable_math::detail
