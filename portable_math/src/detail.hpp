// The three phases of the functions one by one, for the library, its tests
// and the benchmark (not installed; programs call the functions of
// portable_math.hpp only):
//   quick            double arithmetic around exact products
//                    (log_quick.cpp, exp_pow_quick.cpp, trig_quick.cpp);
//   double-double    (exp_log_double_double.cpp, trig_double_double.cpp);
//   multi-precision  fixed point, its precision raised until the rounding
//                    is decided (exp_log_multiprecision.cpp,
//                    trig_multiprecision.cpp).
// The `..._rounded` functions of the quick and double-double phases return
// the correctly rounded value, or `undecided` where their error bound
// allows two roundings and the next phase takes over; the multi-precision
// phase (`..._multiprecision`) always decides.
#pragma once

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "error_bounds.hpp"

// For the steps of a phase, whose values must stay in registers from one
// step to the next.
#define PM_ALWAYS_INLINE inline __attribute__((always_inline))

// For a table that the quick phase indexes: hidden from other modules, so
// that position-independent code addresses it directly, not through the
// global offset table (ELF only; elsewhere there is none to avoid).
#if defined(__ELF__)
#define PM_HIDDEN_DATA __attribute__((visibility("hidden")))
#else
#define PM_HIDDEN_DATA
#endif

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

// What a phase's rounded value is where the phase does not decide: no
// argument of theirs has a NaN value, and the value comes back in a
// register.
inline constexpr double undecided = std::numeric_limits<double>::quiet_NaN();

// The arithmetic of the quick phase: the products are Dekker's or, on
// processors that have it, fused multiply-adds; both give the same exact
// products, so the paths differ only in speed.  Every entry point of the
// quick phase below takes the processor's choice (fused where
// fma_supported(), fixed before main), and has a twin with an Arithmetic
// first for the tests and the benchmark, which may name either one
// (with_fma only where fma_supported()).
enum class Arithmetic { automatic, without_fma, with_fma };
bool fma_supported();

// Quick phase of ln, log10, exp and pow: double arithmetic around exact
// products, hi + lo within `error` of the exact value (an absolute bound;
// for exp and pow the value is scaled by 2^exponent, and hi lies in
// [0.99, 2)).
struct QuickValue {
    double hi;
    double lo;
    double error;
    int exponent;
};
// ln x for finite x > 0 (subnormal x included); error below
// 2^-65 |z| + 2^-83 |ln x|, z the reduced argument (|z| < 2^-7.5).
QuickValue log_quick(double x);
QuickValue log_quick(Arithmetic arithmetic, double x);
// log10 x for finite x > 0.
QuickValue log10_quick(double x);
QuickValue log10_quick(Arithmetic arithmetic, double x);
// The fine form of the quick phase of ln and log10, which rounds them
// first: error below 2^-50 z^2 for ln x in [1 - 2^-11, 1 + 2^-10)
// (|z| <= 2^-10), 2^-70 elsewhere, and 0.435 times that plus 2^-84
// |log10 x| for log10 x.  The full form above follows when it does not
// decide.
QuickValue log_quick_fine(double x);
QuickValue log_quick_fine(Arithmetic arithmetic, double x);
QuickValue log10_quick_fine(double x);
QuickValue log10_quick_fine(Arithmetic arithmetic, double x);
// The short form, pow's for |y| <= 4: error below 2^-50 z^2 + 2^-80 |ln x|
// for ln x (|z| < 2^-7.5), and 0.435 times that plus 2^-84 |log10 x| for
// log10 x.
QuickValue log_quick_short(double x);
QuickValue log_quick_short(Arithmetic arithmetic, double x);
QuickValue log10_quick_short(double x);
QuickValue log10_quick_short(Arithmetic arithmetic, double x);
// exp x for |x| <= 746.
QuickValue exp_quick(double x);
QuickValue exp_quick(Arithmetic arithmetic, double x);
// x^y = exp(y ln x) for finite x > 0, x != 1, 0 < |y| < 2^64; `t` receives
// y ln x; the value is meaningful for t in [-746, 746].
QuickValue pow_quick(double x, double y, double& t);
QuickValue pow_quick(Arithmetic arithmetic, double x, double y, double& t);
// The same from the short form of ln, which pow takes first for |y| <= 4.
QuickValue pow_quick_short(double x, double y, double& t);
QuickValue pow_quick_short(Arithmetic arithmetic, double x, double y, double& t);

// The same, rounded: the correctly rounded value when the quick phase
// decides it (for pow also overflow, t > 710, and underflow, t < -746; for
// exp and pow never a subnormal result), `undecided` when it does not.
double log_quick_rounded(double x);
double log_quick_rounded(Arithmetic arithmetic, double x);
double log10_quick_rounded(double x);
double log10_quick_rounded(Arithmetic arithmetic, double x);
double exp_quick_rounded(double x);
double exp_quick_rounded(Arithmetic arithmetic, double x);
double pow_quick_rounded(double x, double y);
double pow_quick_rounded(Arithmetic arithmetic, double x, double y);
// x^3 for x > 0, by exact products (pow_cr's path for y = 3).
double cube_quick_rounded(double x);
double cube_quick_rounded(Arithmetic arithmetic, double x);

// pow_cr, exp_cr, log_cr, log10_cr, sin_cr and cos_cr (portable_math.hpp)
// with the quick phase in the given arithmetic; `automatic` is the public
// functions' own path.
double pow_cr(Arithmetic arithmetic, double x, double y);
double exp_cr(Arithmetic arithmetic, double x);
double log_cr(Arithmetic arithmetic, double x);
double log10_cr(Arithmetic arithmetic, double x);
double sin_cr(Arithmetic arithmetic, double x);
double cos_cr(Arithmetic arithmetic, double x);

// exp_cr_array (portable_math.hpp) on a named path: `scalar` exp_cr element
// by element, `four_lanes` four arguments side by side (only where
// exp_cr_array_four_lanes_supported(): the processor has AVX2 and FMA and
// the quick phase takes the fused arithmetic); `automatic` is the public
// function's choice between the two.  Returns how many of the values the
// four lanes decided (0 on the scalar path); the rest came from exp_cr.
enum class ArrayPath { automatic, scalar, four_lanes };
bool exp_cr_array_four_lanes_supported();
std::size_t exp_cr_array(ArrayPath path, const double* x, std::size_t n, double* out);

// exp_cr, log_cr and log10_cr are each one function per arithmetic, their
// special cases, quick phase and rounding test inlined together (in
// exp_pow_quick.cpp and log_quick.cpp); what they leave they hand to these,
// out of line (portable_math.cpp).
//   exp x for finite |x| >= 2^-54, x in [-746, 710]: the double-double
//   phase, then the multi-precision one;
double exp_after_quick(double x);
//   exp x for every other x: NaN, +inf above 710, +0 below -746, 1 + x near 0;
double exp_special_case(double x);
//   ln x and log10 x for ordinary_logarithm(x): the double-double phase,
//   then the multi-precision one;
double log_after_quick(double x);
double log10_after_quick(double x);
//   ln x and log10 x for every other x (C99 Annex F): NaN in, NaN out; NaN
//   for x < 0; -inf for +-0; +inf for +inf.
double logarithm_special_case(double x);

// Whether x is finite and > 0, the arguments of the phases of ln and log10
// (1 included: its quick phase gives +0 exactly): positive doubles have the
// bits [1, infinity_bits).
inline bool ordinary_logarithm(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    constexpr std::uint64_t infinity_bits = 0x7ff0000000000000ULL;
    return bits - 1 < infinity_bits - 1;
}

// Whether x is a positive normal double: the sign and the exponent field,
// the top 12 bits, in [1, 0x7fe].
inline bool positive_normal(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits >> 52) - 1 < 0x7fe;
}

// The arguments for which exp x needs none of exp_special_case: x in
// [-746, 710] and |x| >= 2^-54.
inline constexpr double ordinary_exponent_most = 710.0;
inline constexpr double ordinary_exponent_least = -746.0;
inline constexpr double ordinary_exponent_smallest = 0x1p-54;

// Whether x is such an argument (false for NaN).
inline bool ordinary_exponent(double x)
{
    return x <= ordinary_exponent_most && x >= ordinary_exponent_least &&
           std::fabs(x) >= ordinary_exponent_smallest;
}

// Double-double phase: ln x for finite x > 0 (subnormal x included),
// relative error below log_dd_error_bound.
DoubleDouble log_dd(double x);
inline constexpr double log_dd_error_bound = error_bounds::log_dd;

// Double-double phase: exp(t) for |t.hi| <= 746, relative error below
// exp_dd_error_bound; hi lies in [0.99, 2).
ScaledDoubleDouble exp_dd(DoubleDouble t);
inline constexpr double exp_dd_error_bound = error_bounds::exp_dd;

// Double-double phase: x^y = exp(y ln x) for finite x > 0, x != 1,
// 0 < |y| < 2^64 and |y ln x| <= 746; relative error below
// pow_dd_error_bound(y ln x).
ScaledDoubleDouble pow_dd(double x, double y, DoubleDouble& t);
inline double pow_dd_error_bound(double t) { return error_bounds::pow_dd(t); }

// Double-double phase: log10 x for finite x > 0, x != 1, relative error
// below log10_dd_error_bound.
DoubleDouble log10_dd(double x);
inline constexpr double log10_dd_error_bound = error_bounds::log10_dd;

// The same, rounded, for the arguments of the quick phase: the correctly
// rounded value where the error bound allows one rounding (for exp and pow
// never a subnormal result), `undecided` otherwise.
double log_dd_rounded(double x);
double log10_dd_rounded(double x);
double exp_dd_rounded(double x);
double pow_dd_rounded(double x, double y);

// The value hi + lo (normalised: hi == hi + lo in double) rounded to nearest
// when every value within err of it rounds to the same double: true and the
// double in `rounded`; false when the bound straddles a rounding boundary.
// The rounding test of the double-double phase.
inline bool round_dd(double hi, double lo, double err, double& rounded)
{
    // hi is the double nearest hi + lo; every value within err of hi + lo
    // rounds to hi when |lo| + err stays below half the gap between hi and
    // its neighbour on the side of lo.  The gap below a power of two is half
    // the gap above it.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &hi, sizeof bits);
    bits &= ~(std::uint64_t{1} << 63);
    const std::uint64_t biased = bits >> 52;
    // Zero, subnormal, infinite or NaN: not for this test; below 2^-969
    // (where half the gap is subnormal) the test declines too, leaving the
    // rounding to the multi-precision phase.
    if (biased <= 53 || biased == 0x7ff) {
        return false;
    }
    const bool power_of_two = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
    const bool towards_zero = (lo < 0.0) != (hi < 0.0) && lo != 0.0;
    // 2^(biased - 1023 - 53), or half of it, from its bits.
    const std::uint64_t gap_bits = (biased - 53 - ((towards_zero && power_of_two) ? 1 : 0)) << 52;
    double half_gap = 0.0;
    std::memcpy(&half_gap, &gap_bits, sizeof half_gap);
    if (std::fabs(lo) + err < half_gap) {
        rounded = hi;
        return true;
    }
    return false;
}

// Whether every value within `error` of hi + lo rounds to the same double,
// `rounded`: the two ends of the interval round alike, and rounding is
// monotonic.  hi + lo need not be normalised.  The ends lo +- error are
// computed with a rounding of their own, below 2^-53 (|lo| + error): the
// caller's bound must leave room for it.  The rounding test of the quick
// phase.
inline bool round_quick(double hi, double lo, double error, double& rounded)
{
    rounded = hi + (lo + error);
    return rounded == hi + (lo - error);
}

// Multi-precision phase alone: correctly rounded for the arguments of the
// other phases (pow: finite x > 0, x != 1, 0 < |y| < 2^64; exp: finite x,
// |x| >= 2^-54; ln and log10: finite x > 0, x != 1).
double pow_multiprecision(double x, double y);
double exp_multiprecision(double x);
double log_multiprecision(double x);
double log10_multiprecision(double x);

// Multi-precision values as three non-overlapping doubles (relative error
// below 2^-150), to measure the errors of the quick and double-double
// phases.
std::array<double, 3> log_reference(double x);
std::array<double, 3> log10_reference(double x);
// x^y = (r[0] + r[1] + r[2]) * 2^exponent; exponent may lie outside the
// range of doubles.
std::array<double, 3> pow_reference(double x, double y, int& exponent);
std::array<double, 3> exp_reference(double x, int& exponent);

// The reduction of the double-double phase of sin and cos: x = k pi/2 + r
// for finite x >= 0, with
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
// The same for the quick phase: pi/4 < x < 2^20 is reduced in double
// arithmetic around exact products, r within
// error_bounds::cody_waite_quick_absolute + cody_waite_quick_relative |r|,
// larger x with 192 bits of 2/pi in 64-bit integer arithmetic, r within
// payne_hanek_quick_absolute + payne_hanek_quick_relative |r|;
// `as_reduce_half_pi` tells whether the result is that of reduce_half_pi
// (x <= pi/4).
ReducedArgument reduce_half_pi_quick(double x, bool& as_reduce_half_pi);

// Quick phase: sin r (cosine false) or cos r for |r.hi| <= 0.8
// in double arithmetic around exact products (Dekker's, or fused
// multiply-adds where the processor has them, as for ln and exp), with an
// error below `error` (2^-63, or 2^-63 |r| for sin r with |r| < 1/128).
DoubleDouble sin_or_cos_quick(DoubleDouble r, bool cosine, double& error);
DoubleDouble sin_or_cos_quick(Arithmetic arithmetic, DoubleDouble r, bool cosine, double& error);
// The whole quick phase of sin x (cosine false) or cos x for finite
// x >= 0: the quick reduction, sin_or_cos_quick and the rounding test; the
// correctly rounded value, or `undecided` where the phase does not decide.
double sin_or_cos_quick_rounded(double x, bool cosine);
double sin_or_cos_quick_rounded(Arithmetic arithmetic, double x, bool cosine);

// Double-double phase: sin r and cos r for |r.hi| <= 0.8 in
// double-double, each with a relative error below sin_cos_dd_error_bound.
struct SinCos {
    DoubleDouble sin;
    DoubleDouble cos;
};
SinCos sin_cos_dd(DoubleDouble r);
inline constexpr double sin_cos_dd_error_bound = error_bounds::sin_cos_dd;
// The whole double-double phase of sin x (cosine false) or cos x for finite
// x >= 0: reduce_half_pi, sin_cos_dd and the rounding test; the correctly
// rounded value, or `undecided`.
double sin_or_cos_dd_rounded(double x, bool cosine);

// Multi-precision phase alone: sin x (cosine false) or cos x correctly
// rounded for finite |x| >= 2^-27.
double sin_or_cos_multiprecision(double x, bool cosine);

// Multi-precision values as three non-overlapping doubles (relative error
// below 2^-150): sin x and cos x for finite |x| >= 2^-27, and the remainder
// r of x = k pi/2 + r, |r| <= pi/4, with quadrant = k mod 4 for finite
// x >= 2^-27.
std::array<double, 3> sin_reference(double x);
std::array<double, 3> cos_reference(double x);
std::array<double, 3> reduction_reference(double x, int& quadrant);

}  // namespace portable_math::detail
