// Which arithmetic the quick phase's entry points take (exact_products.hpp):
// fused multiply-adds where the processor has them; and whether it has
// AVX2, for every array form that takes four lanes a vector.

#include "detail.hpp"
#include "exact_products.hpp"
#include "portable_math.hpp"

namespace portable_math::detail {

bool fma_supported()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        // The runtime's check counts FMA only where the system saves the AVX
        // registers.
        return __builtin_cpu_supports("fma") != 0;
    }();
    return supported;
}

const bool fused_by_processor = fma_supported();

}  // namespace portable_math::detail

bool portable_math::processor_has_avx2()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}
