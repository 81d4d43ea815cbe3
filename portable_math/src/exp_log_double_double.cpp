// The double-double phase of ln, exp, x^y and log10 x: double-double
// arithmetic with a relative error far below half an ulp of a double (below
// 2^-98), for the arguments whose rounding the quick phase leaves
// undecided.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "decompose.hpp"
#include "double_double.hpp"
#include "detail.hpp"
#include "exp_log_tables.hpp"

namespace portable_math::detail {

namespace {

// ln(1 + z) for a double |z| < 2^-7.4 by its series: the terms n = 8..15
// in double (their sum is below 2^-54.8 |z|), n = 1..7 by Horner's rule in
// double-double; the first omitted term is below 2^-106 |z|.
DoubleDouble log1p_series(double z)
{
    const auto& tail = tables::log1p_tail;
    double q = tail[7];
    for (int n = 6; n >= 0; --n) {
        q = tail[n] + z * q;
    }
    DoubleDouble p{q, 0.0};
    for (int n = 6; n >= 0; --n) {
        p = dd_add_smaller(tables::log1p_head[n], dd_mul(p, z));
    }
    return dd_mul(p, z);
}

// exp(r) for a double |r| < 2^-7.5 by its series: the terms n = 6..10 in
// double (their sum is below 2^-54.5), n = 0..5 by Horner's rule in
// double-double; the first omitted term is below 2^-108.
DoubleDouble exp_series(double r)
{
    const auto& tail = tables::exp_tail;
    double q = tail[4];
    for (int n = 3; n >= 0; --n) {
        q = tail[n] + r * q;
    }
    DoubleDouble p{q, 0.0};
    for (int n = 3; n >= 0; --n) {
        p = dd_add_smaller(tables::exp_head[n], dd_mul(p, r));
    }
    p = dd_add_smaller({1.0, 0.0}, dd_mul(p, r));
    return dd_add_smaller({1.0, 0.0}, dd_mul(p, r));
}

}  // namespace

DoubleDouble log_dd(double x)
{
    // ln x = e ln 2 + ln m, m in [sqrt(1/2), sqrt(2)), and
    // ln m = -ln(inv_c) + ln(1 + z) with z = m * inv_c - 1 exactly.
    const LogArgument a = reduce_log_argument(x);
    const int i = static_cast<int>(std::floor((a.m - 1.0) * 128.0 + 0.5));
    const tables::LogRow& row =
        tables::log_table[static_cast<std::size_t>(i - tables::log_first_index)];
    const DoubleDouble p = two_prod(a.m, row.inv_c);
    const DoubleDouble z = fast_two_sum(p.hi - 1.0, p.lo);  // p.hi - 1 is exact (Sterbenz)
    // ln(1 + z.hi + z.lo) = ln(1 + z.hi) + z.lo / (1 + z.hi) + O(z.lo^2), and
    // |z.lo| <= 2^-53 |z.hi|.
    DoubleDouble ln_1pz = log1p_series(z.hi);
    ln_1pz.lo += z.lo / (1.0 + z.hi);
    const DoubleDouble ln_m = dd_add({row.neg_log_inv_c_hi, row.neg_log_inv_c_lo}, ln_1pz);

    // e ln 2 = e ln2_hi (exact) + e ln2_mid (exact product) + e ln2_lo.
    const double e = a.e;
    DoubleDouble e_ln2_mid = two_prod(e, tables::ln2_mid);
    e_ln2_mid = fast_two_sum(e_ln2_mid.hi, e_ln2_mid.lo + e * tables::ln2_lo);
    return dd_add({e * tables::ln2_hi, 0.0}, dd_add(e_ln2_mid, ln_m));
}

ScaledDoubleDouble exp_dd(DoubleDouble t)
{
    // t = k ln2/64 + r, |r| <= ln2/128 (+ rounding), k = 64 q + j:
    // exp(t) = 2^q * 2^(j/64) * exp(r).
    const double k = std::floor(t.hi * tables::inv_ln2_64 + 0.5);
    const double r0 =
        t.hi - k * tables::ln2_64_hi;  // k ln2_64_hi is exact, and so is the difference
    const DoubleDouble k_mid = two_prod(k, tables::ln2_64_mid);
    DoubleDouble r = dd_add({r0, 0.0}, {-k_mid.hi, -k_mid.lo});
    r = dd_add(r, {t.lo, -(k * tables::ln2_64_lo)});

    const int ki = static_cast<int>(k);
    const int j = ki & 63;
    const int q = (ki - j) / 64;
    // exp(r.hi + r.lo) = exp(r.hi) (1 + r.lo) + O(r.lo^2), |r.lo| <= 2^-53 |r.hi|.
    DoubleDouble exp_r = exp_series(r.hi);
    exp_r.lo += exp_r.hi * r.lo;
    const DoubleDouble v = dd_mul(tables::exp2_table[static_cast<std::size_t>(j)], exp_r);
    return {v.hi, v.lo, q};
}

ScaledDoubleDouble pow_dd(double x, double y, DoubleDouble& t)
{
    t = dd_mul(log_dd(x), y);
    return exp_dd(t);
}

DoubleDouble log10_dd(double x) { return dd_mul(log_dd(x), tables::inv_ln10); }

namespace {

// hi + lo (relative error below `relative`) rounded, or undecided.
double round_dd_or_undecided(const DoubleDouble& v, double relative)
{
    double rounded = 0.0;
    return round_dd(v.hi, v.lo, std::fabs(v.hi) * relative, rounded) ? rounded : undecided;
}

// (hi + lo) 2^exponent rounded, or undecided: hi lies in [0.99, 2), so the
// result is normal for exponents >= -1021; ldexp turns a rounded value
// >= 2^1024 into +inf, as rounding should.
double round_scaled_dd(const ScaledDoubleDouble& v, double relative)
{
    double rounded = 0.0;
    if (v.exponent >= -1021 && round_dd(v.hi, v.lo, v.hi * relative, rounded)) {
        return std::ldexp(rounded, v.exponent);
    }
    return undecided;
}

}  // namespace

double log_dd_rounded(double x) { return round_dd_or_undecided(log_dd(x), log_dd_error_bound); }

double log10_dd_rounded(double x)
{
    return round_dd_or_undecided(log10_dd(x), log10_dd_error_bound);
}

double exp_dd_rounded(double x) { return round_scaled_dd(exp_dd({x, 0.0}), exp_dd_error_bound); }

double pow_dd_rounded(double x, double y)
{
    DoubleDouble t{};
    const ScaledDoubleDouble v = pow_dd(x, y, t);
    return round_scaled_dd(v, pow_dd_error_bound(t.hi));
}

}  // namespace portable_math::detail
