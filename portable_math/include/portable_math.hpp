// portable_math: correctly rounded pow and log10, exp and ln, sin and cos.
//
// The functions return the double nearest to the exact mathematical value
// (round to nearest, ties to even), so they give the same bits with every
// C runtime, unlike std::pow, std::exp, std::log, std::log10, std::sin and
// std::cos, whose last bits differ between runtimes.  They use only
// IEEE-754 +, -, *, /, exact conversions, integer arithmetic and ldexp;
// fused multiply-adds only as explicit calls, and only in the quick phase,
// whose decisions do not depend on them (see step 1).
//
// How the value of pow is found (the other functions below):
//   1. The quick phase evaluates ln x from a 91-entry table (steps of 1/128)
//      and a short polynomial, y * ln x as a double-double, and exp of that
//      from a 64-entry table of 2^(j/64) and a polynomial, in double
//      arithmetic around exact products; its error, about 2^-64 relatively,
//      decides the rounding for all but about one argument in a thousand.
//      The exact products are Dekker's or, on processors that have FMA
//      (checked at run time), fused multiply-adds: the same products, so
//      the same results, only faster.
//   2. Otherwise the double-double phase evaluates the same formula with a
//      relative error below 2^-90 (ln x below 2^-100).
//   3. If that error bound still allows two different roundings (rarer
//      than once in 2^35 random arguments), or if the result is subnormal,
//      the multi-precision phase evaluates the formula in fixed point
//      with at least 220 correct bits and rounds from there.
//   4. If even that cannot decide, the exact value of x^y is tested for
//      being the midpoint between two doubles (as pow(3 * 2^-215, 5) =
//      243 * 2^-1075 is), which is then rounded to even; otherwise the
//      precision is doubled until the rounding is decided.
// So every result is correctly rounded, not only the realistic ones.
// exp, ln and log10 take steps 1 to 3 on their own parts, sin and cos the
// three phases of their own (below).  The quick phase of ln and log10 first
// takes a 1024-row table by the top 10 bits of x's mantissa m, whose
// entries inv_c (near 1/c) are short enough for m inv_c - 1 to come out
// exact, and a polynomial to
// the sixth power (error about 2^-70 absolutely, 2^-50 times the square of
// x - 1 near 1), and only where that does not decide the 91-entry one of
// pow with its longer polynomial.  Their values at doubles are never
// midpoints (exp 0 = 1, ln 1 = 0, log10 10^n = n, sin 0 = 0 and cos 0 = 1
// aside, they are irrational), so they need no step 4.
#pragma once

#include <cstddef>

namespace portable_math {

// x^y correctly rounded.
//
// Special cases are those of C99 Annex F (IEEE 754 pow):
//   pow(x, +-0) = 1 for any x, even NaN; pow(+1, y) = 1 for any y, even NaN;
//   pow(-1, +-inf) = 1; NaN in, NaN out otherwise;
//   pow(+-0, y) = +-inf for y < 0 an odd integer, +inf for other y < 0,
//   +-0 for y > 0 an odd integer, +0 for other y > 0;
//   pow(x, -inf) = +inf for |x| < 1, +0 for |x| > 1, and pow(x, +inf) the
//   other way round; pow(-inf, y) and pow(+inf, y) as the limits;
//   pow(x, y) = NaN for finite x < 0 and finite non-integer y;
//   pow(x, y) = -|x|^y for finite x < 0 and odd integer y, |x|^y for even y.
// These exact cases (every argument that is NaN, infinite or zero, y == 0,
// x == 1, and x < 0 with a non-integer y) are delegated to std::pow, which
// gets them exactly right in glibc and in the mingw-w64 runtime; a negative
// x with an integer y is computed here as +-|x|^y.  Overflow gives +inf,
// results below half the smallest subnormal give +0, and subnormal results
// are rounded once, at their own precision.
double pow_cr(double x, double y);

// log10(x) correctly rounded.
//
// Special cases (C99 Annex F): log10(+-0) = -inf, log10(x) = NaN for x < 0
// and for NaN, log10(+inf) = +inf, log10(1) = +0; log10(10^n) = n exactly
// for the powers of ten that are doubles (n = 0 .. 22), and the double
// nearest 10^n gives n for the other n as well, since no double lies closer
// to n than the rounding error of 10^n shifts it.
double log10_cr(double x);

// exp(x) correctly rounded.
//
// Special cases (C99 Annex F): exp(+-0) = 1, exp(-inf) = +0,
// exp(+inf) = +inf, NaN in, NaN out; overflow gives +inf, results below
// half the smallest subnormal give +0.
double exp_cr(double x);

// out[i] = exp_cr(x[i]) for i < n, the same bits, faster: on processors
// with AVX2 and FMA four arguments are evaluated side by side.  out may be
// x itself; otherwise the two must not overlap.
void exp_cr_array(const double* x, std::size_t n, double* out);

// ln(x) correctly rounded.
//
// Special cases (C99 Annex F): log(+-0) = -inf, log(x) = NaN for x < 0 and
// for NaN, log(+inf) = +inf, log(1) = +0.
double log_cr(double x);

// sin(x) and cos(x) (x in radians) correctly rounded, for every finite x.
//
// The argument is reduced to x = k pi/2 + r, |r| <= pi/4, with an error
// far below |r| 2^-100 for any double: |x| < 2^20 with pi/2 in five parts
// (Cody and Waite), larger |x| with 288 bits of 2/pi picked out of a
// 1280-bit table by the exponent of x (Payne and Hanek).  sin r and cos r
// come from a 52-entry table of sin(i/64) and cos(i/64) and short series:
// in the quick phase in double arithmetic around exact products (error
// below 2^-63, enough to decide the rounding for all but about one argument
// in two hundred; this phase reduces x on its own, in double arithmetic
// below 2^20 and with 192 bits of 2/pi above, within 2^-98 or so), then,
// when undecided, in the double-double phase from the reduction above
// (relative error below 2^-99).  When that cannot decide the rounding
// either, the multi-precision phase computes pi, the remainder and the
// series in fixed point with at least 320 bits and rounds from there
// (doubling the precision while needed).  sin x and cos x of a double x != 0 are never midpoints.
//
// Special cases (C99 Annex F): sin(+-0) = +-0, cos(+-0) = 1, sin and cos of
// +-inf are NaN, NaN in, NaN out.  For |x| < 2^-26 sin x rounds to x, and
// for |x| < 2^-27 cos x rounds to 1; from |x| = 2^-26.5 on, cos x can round
// to 1 - 2^-53, which the rounding decides as for any other argument.
double sin_cr(double x);
double cos_cr(double x);

// Whether the processor running this has AVX2.  exp_cr_array and the array
// forms of the libraries built on portable_math take four lanes a vector
// where it has, with the same bits as without.
bool processor_has_avx2();

}  // namespace portable_math
