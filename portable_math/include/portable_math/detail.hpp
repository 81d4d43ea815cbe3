// The stages of the functions, exposed for the tests and the benchmark.
// Programs call the functions of portable_math.hpp only.
#pragma once

#include <array>

namespace portable_math::detail {

// hi + lo, |lo| <= ulp(hi) / 2.
struct DoubleDouble {
    double hi;
    double lo;
};

// (hi + lo) * 2^exponent.
struct ScaledDoubleDouble {
    double hi;
    double lo;
    int exponent;
};

// Fast path: ln x for finite x > 0 (subnormal x included), relative error
// below log_dd_error_bound.
DoubleDouble log_dd(double x);
inline constexpr double log_dd_error_bound = 0x1p-100;

// Fast path: exp(t) for |t.hi| <= 746, relative error below
// exp_dd_error_bound; hi lies in [0.99, 2).
ScaledDoubleDouble exp_dd(DoubleDouble t);
inline constexpr double exp_dd_error_bound = 0x1p-100;

// Fast path: x^y = exp(y ln x) for finite x > 0, x != 1, 0 < |y| < 2^64 and
// |y ln x| <= 746; relative error below pow_dd_error_bound(y ln x).
ScaledDoubleDouble pow_dd(double x, double y, DoubleDouble& t);
double pow_dd_error_bound(double t);

// Fast path: log10 x for finite x > 0, x != 1, relative error below
// log10_dd_error_bound.
DoubleDouble log10_dd(double x);
inline constexpr double log10_dd_error_bound = 0x1p-98;

// The value hi + lo (normalised: hi == hi + lo in double) rounded to nearest
// when every value within err of it rounds to the same double: true and the
// double in `rounded`; false when the bound straddles a rounding boundary.
bool round_dd(double hi, double lo, double err, double& rounded);

// Multi-precision path alone: correctly rounded for the arguments of the
// fast paths (pow: finite x > 0, x != 1, 0 < |y| < 2^64; exp: finite x,
// |x| >= 2^-54; ln and log10: finite x > 0, x != 1).
double pow_accurate(double x, double y);
double exp_accurate(double x);
double log_accurate(double x);
double log10_accurate(double x);

// Multi-precision values as three non-overlapping doubles (relative error
// below 2^-150), to measure the errors of the fast path.
std::array<double, 3> log_reference(double x);
std::array<double, 3> log10_reference(double x);
// x^y = (r[0] + r[1] + r[2]) * 2^exponent; exponent may lie outside the
// range of doubles.
std::array<double, 3> pow_reference(double x, double y, int& exponent);
std::array<double, 3> exp_reference(double x, int& exponent);

// Fast path of sin and cos: x = k pi/2 + r for finite x >= 0, with
// |r| <= pi/4 + 2^-30; r.hi + r.lo lies within `error` of the exact r, and
// quadrant = k mod 4.  |x| <= pi/4 is taken as it is, |x| < 2^20 is
// reduced with a five-part pi/2 (Cody and Waite), larger |x| with 288 bits
// of 2/pi chosen by the exponent of x (Payne and Hanek).
struct ReducedArgument {
    DoubleDouble r;
    int quadrant;
    double error;
};
ReducedArgument reduce_half_pi(double x);

// Fast path, first phase: sin r (cosine false) or cos r for |r.hi| <= 0.8
// in double arithmetic around exact products, with an error below `error`
// (2^-63, or 2^-63 |r| for sin r with |r| < 1/128).
DoubleDouble sin_or_cos_quick(DoubleDouble r, bool cosine, double& error);

// Fast path, second phase: sin r and cos r for |r.hi| <= 0.8 in
// double-double, each with a relative error below sin_cos_dd_error_bound.
struct SinCos {
    DoubleDouble sin;
    DoubleDouble cos;
};
SinCos sin_cos_dd(DoubleDouble r);
inline constexpr double sin_cos_dd_error_bound = 0x1p-99;

// Multi-precision path alone: correctly rounded for finite |x| >= 2^-27.
double sin_accurate(double x);
double cos_accurate(double x);

// Multi-precision values as three non-overlapping doubles (relative error
// below 2^-150): sin x and cos x for finite |x| >= 2^-27, and the remainder
// r of x = k pi/2 + r, |r| <= pi/4, with quadrant = k mod 4 for finite
// x >= 2^-27.
std::array<double, 3> sin_reference(double x);
std::array<double, 3> cos_reference(double x);
std::array<double, 3> reduction_reference(double x, int& quadrant);

}  // namespace portable_math::detail
