// Double-double arithmetic from error-free transformations.
//
// A double-double (hi, lo) stands for the unevaluated sum hi + lo with
// |lo| <= ulp(hi) / 2.  Only IEEE-754 addition, subtraction and
// multiplication in round-to-nearest are used, so every result is the same
// on every conforming platform.  The products are Dekker's, built on
// Veltkamp's splitting, not on a fused multiply-add: the build keeps the
// compiler from contracting a * b + c, and the Windows runtime's fma is not
// relied upon.
#pragma once

#include "detail.hpp"

namespace portable_math::detail {

// s + e = a + b exactly (Knuth), for any a, b without overflow.
inline DoubleDouble two_sum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// s + e = a + b exactly (Dekker), when a == 0 or |a| >= |b|.
inline DoubleDouble fast_two_sum(double a, double b)
{
    const double s = a + b;
    const double e = b - (s - a);
    return {s, e};
}

// hi + lo = a with hi and lo of at most 26 significant bits (Veltkamp),
// for |a| < 2^996.
inline DoubleDouble split(double a)
{
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double c = splitter * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// p + e = a * b exactly (Dekker), when no partial product overflows or
// underflows: |a|, |b| < 2^996 and the exponents of a and b add up to at
// least -969.
inline DoubleDouble two_prod(double a, double b)
{
    const double p = a * b;
    const DoubleDouble as = split(a);
    const DoubleDouble bs = split(b);
    const double e = (((as.hi * bs.hi - p) + as.hi * bs.lo) + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, e};
}

// a + b, relative error below 2^-104 even when the operands cancel.
inline DoubleDouble dd_add(DoubleDouble a, DoubleDouble b)
{
    DoubleDouble s = two_sum(a.hi, b.hi);
    const DoubleDouble t = two_sum(a.lo, b.lo);
    s = fast_two_sum(s.hi, s.lo + t.hi);
    return fast_two_sum(s.hi, s.lo + t.lo);
}

// a + b when |a.hi| >= |b.hi| and the two do not cancel (a Horner step
// c + z p with |z p| < |c| / 2): relative error below 2^-105.
inline DoubleDouble dd_add_smaller(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble s = fast_two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

// a * b, relative error below 2^-103.
inline DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b)
{
    const DoubleDouble p = two_prod(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a * b for a double b, relative error below 2^-104.
inline DoubleDouble dd_mul(DoubleDouble a, double b)
{
    const DoubleDouble p = two_prod(a.hi, b);
    return fast_two_sum(p.hi, p.lo + a.lo * b);
}

}  // namespace portable_math::detail
