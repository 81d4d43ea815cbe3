// The two arithmetics of the quick phase: exact products a * b = hi + lo
// and a * b + c, either in plain IEEE double arithmetic (Dekker's product,
// two roundings for a * b + c) or with fused multiply-adds (one rounding).
// The fused policy is only inlined into functions compiled for processors
// with FMA (PM_FMA) and taken only when the processor reports it; the build
// keeps -ffp-contract=off, so these are the only fused operations.
#pragma once

#include "double_double.hpp"
#include "detail.hpp"

#define PM_FMA __attribute__((target("fma")))

namespace portable_math::detail {

struct DekkerProduct {
    static PM_ALWAYS_INLINE DoubleDouble product(double a, double b) { return two_prod(a, b); }
    static PM_ALWAYS_INLINE double mul_add(double a, double b, double c) { return a * b + c; }
    // a * b + c rounded once, given p = product(a, b) with p.hi + c exact.
    static PM_ALWAYS_INLINE double product_plus(double, double, DoubleDouble p, double c)
    {
        return (p.hi + c) + p.lo;
    }
};

struct FusedProduct {
    static PM_ALWAYS_INLINE DoubleDouble product(double a, double b)
    {
        const double hi = a * b;
        return {hi, __builtin_fma(a, b, -hi)};  // a * b - hi is exact
    }
    static PM_ALWAYS_INLINE double mul_add(double a, double b, double c)
    {
        return __builtin_fma(a, b, c);
    }
    static PM_ALWAYS_INLINE double product_plus(double a, double b, DoubleDouble, double c)
    {
        return __builtin_fma(a, b, c);  // the same value, without waiting for p
    }
};

// Whether the quick phase uses FusedProduct: set before main from the
// processor's flag (until then the plain arithmetic runs, with the same
// results), and by use_arithmetic.
extern bool fused_chosen;

}  // namespace portable_math::detail

// The entry point `name` of the quick phase (declared in detail.hpp), made
// from its template name##_with<Exact>: instanced with Dekker's products,
// and with fused multiply-adds compiled for processors with FMA, and the
// one that fused_chosen names called.  Everything the instances call is
// inlined into them, so no other code is built for that processor.
#define PM_QUICK_ENTRY_POINT(type, name, parameters, arguments)                         \
    namespace {                                                                         \
    type name##_plain parameters { return name##_with<DekkerProduct> arguments; }       \
    PM_FMA type name##_fused parameters { return name##_with<FusedProduct> arguments; } \
    }                                                                                   \
    type name parameters { return fused_chosen ? name##_fused arguments : name##_plain arguments; }
