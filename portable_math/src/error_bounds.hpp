// The error bounds that the rounding tests of portable_math rely on, named
// in one place.  Each is proven beside the code it bounds (the file named
// with it); the tests measure the errors against the multi-precision values
// and check that they stay well inside.
#pragma once

#include <algorithm>
#include <cmath>

namespace portable_math::detail::error_bounds {

// Quick phase of ln, log10, exp and pow (log_quick.hpp, exp_pow_quick.cpp), absolute:
//   ln x: log_per_z |z| + log_relative |ln x|, z the reduced argument;
inline constexpr double log_per_z = 0x1p-65;
inline constexpr double log_relative = 0x1p-83;
//   ln x alone, the short form: log_short_per_z2 z^2 + log_short_relative |ln x|;
inline constexpr double log_short_per_z2 = 0x1p-50;
inline constexpr double log_short_relative = 0x1p-80;
//   ln x, the fine form: log_fine_near_one_per_z2 z^2 for x in
//   [1 - 2^-11, 1 + 2^-10), log_fine_absolute elsewhere;
inline constexpr double log_fine_near_one_per_z2 = 0x1p-50;
inline constexpr double log_fine_absolute = 0x1p-70;
//   log10 x: log10_per_ln times the bound of ln x, plus log10_relative |log10 x|;
inline constexpr double log10_per_ln = 0.435;
inline constexpr double log10_relative = 0x1p-84;
//   exp t: exp_relative |exp t|, plus |dt| (1 + 2^-40) relatively for an
//   error dt of t;
inline constexpr double exp_relative = 0x1p-64;
//   exp(t + s) taken apart as exp(t - k ln2/64) exp(v) (for pow): add
//   exp_split_per_v |v| relatively;
inline constexpr double exp_split_per_v = 0x1p-49;
//   x^y: t = y ln x is off by |y| (the bound of ln x) + pow_t_relative |t|.
inline constexpr double pow_t_relative = 0x1p-102;

// Quick phase of sin and cos (trig_quick.cpp): below trig_quick, or
// trig_quick |r| for sin r with |r| < 1/128; and the reductions
// x = k pi/2 + r (trig_double_double.cpp): reduction_relative |r| plus an
// absolute part, and for the quick phase's own reduction below 2^20
// cody_waite_quick_absolute + cody_waite_quick_relative |r|.
inline constexpr double trig_quick = 0x1p-63;
inline constexpr double reduction_relative = 0x1p-101;
inline constexpr double cody_waite_absolute = 0x1p-180;
inline constexpr double cody_waite_quick_absolute = 0x1p-98;
inline constexpr double cody_waite_quick_relative = 0x1p-105;
inline constexpr double payne_hanek_absolute = 0x1p-198;
// and for the quick phase's own reduction from 2^20 on
// payne_hanek_quick_absolute + payne_hanek_quick_relative |r|.
inline constexpr double payne_hanek_quick_absolute = 0x1p-100;
inline constexpr double payne_hanek_quick_relative = 0x1p-100;

// Double-double phase (exp_log_double_double.cpp and
// trig_double_double.cpp), relative.
inline constexpr double log_dd = 0x1p-100;
inline constexpr double exp_dd = 0x1p-100;
inline constexpr double log10_dd = 0x1p-98;
inline constexpr double sin_cos_dd = 0x1p-99;
// x^y = exp(t), t = y ln x: the relative error of ln x and of the product
// with y becomes an absolute error |t| (2^-100 + 2^-103) of t, to which
// exp adds its own.
inline double pow_dd(double t) { return exp_dd + std::fabs(t) * 0x1.2p-100; }

// Multi-precision phase (exp_log_multiprecision.cpp, trig_multiprecision.cpp):
// the value lies within 2^bits units of its last fraction bit.
inline constexpr int logarithm_bits = 26;
inline constexpr int sin_cos_bits = 26;
// x^y (and exp x, as y = 1): 2^(27 + max(ilogb y + 2, 1)) units, at least
// 2^28 (|y| + 2).
inline int power_bits(double y) { return 27 + std::max(std::ilogb(y) + 2, 1); }

}  // namespace portable_math::detail::error_bounds
