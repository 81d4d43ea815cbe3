// Which arithmetic the quick phase's entry points take (exact_products.hpp):
// fused multiply-adds where the processor has them.

#include "detail.hpp"
#include "exact_products.hpp"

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
