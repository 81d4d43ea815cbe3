// ln and log10 in the quick phase: log10 from any form of ln
// (log_quick.hpp, with their error bounds), the rounding of both and their
// entry points, each with Dekker's products and with fused multiply-adds
// (exact_products.hpp).

#include <cmath>
#include <type_traits>

#include "detail.hpp"
#include "double_double.hpp"
#include "exact_products.hpp"
#include "exp_log_tables.hpp"
#include "log_quick.hpp"
#include "portable_math.hpp"

namespace portable_math::detail {

namespace {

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

template <typename Exact>
PM_ALWAYS_INLINE QuickValue log10_quick_fine_with(double x)
{
    return log10_from_ln<Exact>(log_quick_fine_with<Exact>(x));
}

// ln x (base10 false) or log10 x in base `base10`, from a form of ln.
template <typename Exact, bool base10>
PM_ALWAYS_INLINE QuickValue in_base(const QuickValue& ln_x)
{
    if constexpr (base10) {
        return log10_from_ln<Exact>(ln_x);
    } else {
        return ln_x;
    }
}

// The rounding tests below are round_quick (detail.hpp).  Its own
// roundings, below 2^-53 (|lo| + error), stay inside the margins of the
// bounds of log_quick.hpp: for the full form of ln, |lo| <= 2^-16.3 |z| +
// 2^-41.9 + 2^-52 |hi| gives 2^-69.3 |z| + 2^-86.9 |hi| (|hi| >= 2^-8 where
// lo has the 2^-41.9) against 2^-66.6 |z| + 2^-83.6 |hi| of room.
//
// ln x (base10 false) or log10 x rounded: from the fine form of ln, then
// from the full one.
template <typename Exact, bool base10>
PM_ALWAYS_INLINE double logarithm_rounded_with(double x)
{
    double rounded = 0.0;
    const QuickValue f = in_base<Exact, base10>(log_quick_fine_with<Exact>(x));
    if (round_quick(f.hi, f.lo, f.error, rounded)) {
        return rounded;
    }
    const QuickValue v = in_base<Exact, base10>(log_quick_with<Exact>(x));
    return round_quick(v.hi, v.lo, v.error, rounded) ? rounded : undecided;
}

template <typename Exact>
PM_ALWAYS_INLINE double log_quick_rounded_with(double x)
{
    return logarithm_rounded_with<Exact, false>(x);
}

template <typename Exact>
PM_ALWAYS_INLINE double log10_quick_rounded_with(double x)
{
    return logarithm_rounded_with<Exact, true>(x);
}

// What the fine form of ln leaves: the full form, then the later phases;
// out of line, so that the constants of the fine form stay operands of
// its own instructions.
template <typename Exact, bool base10>
PM_ALWAYS_INLINE double logarithm_after_fine_with(double x)
{
    double rounded = 0.0;
    const QuickValue v = in_base<Exact, base10>(log_quick_with<Exact>(x));
    if (round_quick(v.hi, v.lo, v.error, rounded)) {
        return rounded;
    }
    return base10 ? log10_after_quick(x) : log_after_quick(x);
}

__attribute__((noinline)) double log_after_fine_plain(double x)
{
    return logarithm_after_fine_with<DekkerProduct, false>(x);
}
__attribute__((noinline)) PM_FMA double log_after_fine_fused(double x)
{
    return logarithm_after_fine_with<FusedProduct, false>(x);
}
__attribute__((noinline)) double log10_after_fine_plain(double x)
{
    return logarithm_after_fine_with<DekkerProduct, true>(x);
}
__attribute__((noinline)) PM_FMA double log10_after_fine_fused(double x)
{
    return logarithm_after_fine_with<FusedProduct, true>(x);
}

// The one of the four above for Exact and the base.
template <typename Exact, bool base10>
PM_ALWAYS_INLINE double logarithm_after_fine(double x)
{
    constexpr bool fused = std::is_same_v<Exact, FusedProduct>;
    if constexpr (base10) {
        return fused ? log10_after_fine_fused(x) : log10_after_fine_plain(x);
    } else {
        return fused ? log_after_fine_fused(x) : log_after_fine_plain(x);
    }
}

// log_cr (base10 false) and log10_cr whole: the special cases, the fine
// form of the quick phase and its rounding test in one function, the rest
// out of line.
template <typename Exact, bool base10>
PM_ALWAYS_INLINE double logarithm_cr_with(double x)
{
    // Subnormal x, rare, go straight to the double-double phase.
    if (!positive_normal(x)) {
        if (!ordinary_logarithm(x)) {
            return logarithm_special_case(x);
        }
        return base10 ? log10_after_quick(x) : log_after_quick(x);
    }
    double rounded = 0.0;
    const QuickValue f = in_base<Exact, base10>(log_quick_fine_with<Exact>(x));
    if (round_quick(f.hi, f.lo, f.error, rounded)) {
        return rounded;
    }
    return logarithm_after_fine<Exact, base10>(x);
}

template <typename Exact>
PM_ALWAYS_INLINE double log_cr_with(double x)
{
    return logarithm_cr_with<Exact, false>(x);
}

template <typename Exact>
PM_ALWAYS_INLINE double log10_cr_with(double x)
{
    return logarithm_cr_with<Exact, true>(x);
}

}  // namespace

PM_QUICK_ENTRY_POINT(QuickValue, log_quick, (x), double x)
PM_QUICK_ENTRY_POINT(QuickValue, log10_quick, (x), double x)
PM_QUICK_ENTRY_POINT(QuickValue, log_quick_short, (x), double x)
PM_QUICK_ENTRY_POINT(QuickValue, log10_quick_short, (x), double x)
PM_QUICK_ENTRY_POINT(QuickValue, log_quick_fine, (x), double x)
PM_QUICK_ENTRY_POINT(QuickValue, log10_quick_fine, (x), double x)
PM_QUICK_ENTRY_POINT(double, log_quick_rounded, (x), double x)
PM_QUICK_ENTRY_POINT(double, log10_quick_rounded, (x), double x)

}  // namespace portable_math::detail

PM_PUBLIC_FUNCTION(log_cr)
PM_PUBLIC_FUNCTION(log10_cr)
