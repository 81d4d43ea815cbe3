// The two arithmetics of the quick phase: exact products a * b = hi + lo
// and a * b + c, either in plain IEEE double arithmetic (Dekker's product,
// two roundings for a * b + c) or with fused multiply-adds (one rounding).
// The fused policy is only inlined into functions compiled for processors
// with FMA (PM_FMA) and taken only when the processor reports it; the build
// keeps -ffp-contract=off, so these are the only fused operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "double_double.hpp"
#include "detail.hpp"

#define PM_FMA __attribute__((target("fma")))

namespace portable_math::detail {

struct DekkerProduct {
    static PM_ALWAYS_INLINE DoubleDouble product(double a, double b) { return two_prod(a, b); }
    // The same, with a's split (split(a), from a table) given.
    static PM_ALWAYS_INLINE DoubleDouble product_with_split(double a, DoubleDouble a_split,
                                                            double b)
    {
        const double p = a * b;
        const DoubleDouble bs = split(b);
        const double e = (((a_split.hi * bs.hi - p) + a_split.hi * bs.lo) + a_split.lo * bs.hi) +
                         a_split.lo * bs.lo;
        return {p, e};
    }
    static PM_ALWAYS_INLINE double mul_add(double a, double b, double c) { return a * b + c; }
    // a * b + c rounded once, given p = product(a, b) with p.hi + c exact.
    static PM_ALWAYS_INLINE double product_plus(double, double, DoubleDouble p, double c)
    {
        return (p.hi + c) + p.lo;
    }
    // m b - 1 rounded once, for b of at most 11 significant bits and
    // m b in [1/2, 2]: m = m_hi + m_lo with m_hi of 42 significant bits (m's
    // low 11 fraction bits cleared), so m_hi b and m_lo b are exact, and so
    // is m_hi b - 1 (Sterbenz); their sum is the one rounding.
    static PM_ALWAYS_INLINE double short_product_minus_one(double m, double b)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &m, sizeof bits);
        bits &= ~std::uint64_t{0x7ff};
        double m_hi = 0.0;
        std::memcpy(&m_hi, &bits, sizeof m_hi);
        return (m_hi * b - 1.0) + (m - m_hi) * b;
    }
};

struct FusedProduct {
    static PM_ALWAYS_INLINE DoubleDouble product(double a, double b)
    {
        const double hi = a * b;
        return {hi, __builtin_fma(a, b, -hi)};  // a * b - hi is exact
    }
    static PM_ALWAYS_INLINE DoubleDouble product_with_split(double a, DoubleDouble, double b)
    {
        return product(a, b);
    }
    static PM_ALWAYS_INLINE double mul_add(double a, double b, double c)
    {
        return __builtin_fma(a, b, c);
    }
    static PM_ALWAYS_INLINE double product_plus(double a, double b, DoubleDouble, double c)
    {
        return __builtin_fma(a, b, c);  // the same value, without waiting for p
    }
    static PM_ALWAYS_INLINE double short_product_minus_one(double m, double b)
    {
        return __builtin_fma(m, b, -1.0);
    }
};

// Whether the entry points take FusedProduct: fma_supported(), fixed
// before main (until then the plain arithmetic runs, with the same
// results) and never changed after.
extern const bool fused_by_processor;

// Whether an entry point called with `arithmetic` takes FusedProduct.
inline bool takes_fused(Arithmetic arithmetic)
{
    return arithmetic == Arithmetic::automatic ? fused_by_processor
                                               : arithmetic == Arithmetic::with_fma;
}

}  // namespace portable_math::detail

// The two instances of the template name##_with<Exact>, in an unnamed
// namespace: name##_plain with Dekker's products, and name##_fused with
// fused multiply-adds, compiled for processors with FMA.  Everything the
// instances call is inlined into them, so no other code is built for that
// processor.
//   PM_QUICK_INSTANCES(type, name, (arguments), parameters...)
#define PM_QUICK_INSTANCES(type, name, arguments, ...)                                    \
    namespace {                                                                           \
    type name##_plain(__VA_ARGS__) { return name##_with<DekkerProduct> arguments; }       \
    PM_FMA type name##_fused(__VA_ARGS__) { return name##_with<FusedProduct> arguments; } \
    }

// The entry point `name` of the quick phase (declared in detail.hpp), made
// from its template name##_with<Exact> (PM_QUICK_INSTANCES).  `name` with
// the function's parameters (the library's path) takes the instance the
// processor chose; `name` with an Arithmetic first (the tests' and the
// benchmark's) the one it names.
//   PM_QUICK_ENTRY_POINT(type, name, (arguments), parameters...)
#define PM_QUICK_ENTRY_POINT(type, name, arguments, ...)                                  \
    PM_QUICK_INSTANCES(type, name, arguments, __VA_ARGS__)                                \
    type name(__VA_ARGS__)                                                                \
    {                                                                                     \
        return fused_by_processor ? name##_fused arguments : name##_plain arguments;      \
    }                                                                                     \
    type name(Arithmetic arithmetic, __VA_ARGS__)                                         \
    {                                                                                     \
        return takes_fused(arithmetic) ? name##_fused arguments : name##_plain arguments; \
    }

// A public function of one double (portable_math.hpp) made whole from
// detail::name##_with<Exact>: the processor's instance for
// portable_math::name, the named one for its twin detail::name(Arithmetic,
// x) (detail.hpp).  At namespace scope outside portable_math.
#define PM_PUBLIC_FUNCTION(name)                                                               \
    namespace portable_math {                                                                  \
    namespace detail {                                                                         \
    PM_QUICK_INSTANCES(double, name, (x), double x)                                            \
    double name(Arithmetic arithmetic, double x)                                               \
    {                                                                                          \
        return takes_fused(arithmetic) ? name##_fused(x) : name##_plain(x);                    \
    }                                                                                          \
    }                                                                                          \
    double name(double x)                                                                      \
    {                                                                                          \
        return detail::fused_by_processor ? detail::name##_fused(x) : detail::name##_plain(x); \
    }                                                                                          \
    }
