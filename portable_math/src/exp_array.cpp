// exp_cr over an array.  On processors with AVX2 and FMA, where exp_cr's
// quick phase takes the fused arithmetic, four arguments go side by side:
// each lane performs the operations of exp_cr_with<FusedProduct>
// (exp_pow_quick.cpp) in their order, one IEEE rounding each (a vector
// fused multiply-add is the scalar one, lane by lane), so a lane decided
// there has exp_cr's bits.  A lane whose argument is not ordinary, whose
// rounding the quick phase leaves undecided, or whose result would be
// subnormal or overflow, is redone by exp_cr itself.  Elsewhere the array
// is exp_cr element by element.

#include <cstddef>
#include <cstdint>

#include "detail.hpp"
#include "exact_products.hpp"
#include "exp_log_tables.hpp"
#include "portable_math.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace portable_math::detail {

namespace {

void exp_cr_each(const double* x, std::size_t n, double* out)
{
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = portable_math::exp_cr(x[i]);
    }
}

#if defined(__x86_64__)

#define PM_FOUR_LANES __attribute__((target("avx2,fma")))

PM_FOUR_LANES PM_ALWAYS_INLINE __m256d broadcast(double a) { return _mm256_set1_pd(a); }

PM_FOUR_LANES PM_ALWAYS_INLINE __m256d fma4(__m256d a, __m256d b, __m256d c)
{
    return _mm256_fmadd_pd(a, b, c);
}

// Which lanes of a comparison hold, one bit a lane.
PM_FOUR_LANES PM_ALWAYS_INLINE int lanes_where(__m256d comparison)
{
    return _mm256_movemask_pd(comparison);
}

// exp x of four arguments into out; returns the lanes decided (one bit
// each), the others hold no meaningful value.  The steps and their names
// are those of reduce_exp_quick, exp_of_sum_with, exp_of_reduced,
// round_quick and scale.
PM_FOUR_LANES PM_ALWAYS_INLINE int exp_quick_four(__m256d x, double* out)
{
    // ordinary_exponent(x)
    const __m256d magnitude = _mm256_andnot_pd(broadcast(-0.0), x);
    const int ordinary =
        lanes_where(_mm256_cmp_pd(x, broadcast(ordinary_exponent_most), _CMP_LE_OQ)) &
        lanes_where(_mm256_cmp_pd(x, broadcast(ordinary_exponent_least), _CMP_GE_OQ)) &
        lanes_where(_mm256_cmp_pd(magnitude, broadcast(ordinary_exponent_smallest), _CMP_GE_OQ));

    // reduce_exp_quick: k and r0 = t - k ln2_64_hi; k in the low bits of
    // the shifted sum, as a 64-bit integer.
    const __m256d shifter = broadcast(0x1.8p52);
    const __m256d shifted = fma4(x, broadcast(tables::inv_ln2_64), shifter);
    const __m256d k = shifted - shifter;
    const __m256i ki = _mm256_sub_epi64(_mm256_castpd_si256(shifted), _mm256_castpd_si256(shifter));
    const __m256d minus_k = -k;
    const __m256d r0 = fma4(minus_k, broadcast(tables::ln2_64_hi), x);

    // exp_of_sum_with({x, 0}): r = two_sum(r0, -(k ln2_64_mid)).
    const __m256d b = -(k * broadcast(tables::ln2_64_mid));
    const __m256d r_hi = r0 + b;
    const __m256d bb = r_hi - r0;
    const __m256d r_err = (r0 - (r_hi - bb)) + (b - bb);
    const __m256d r_lo = r_err + fma4(minus_k, broadcast(tables::ln2_64_lo), broadcast(0.0));

    // exp_of_reduced(r_hi, r_lo, ki).
    const __m256d r2 = r_hi * r_hi;
    const __m256d r4 = r2 * r2;
    const __m256d q01 = fma4(r_hi, broadcast(tables::exp_head[1].hi), broadcast(0.5));
    const __m256d q23 =
        fma4(r_hi, broadcast(tables::exp_head[3].hi), broadcast(tables::exp_head[2].hi));
    const __m256d q45 = fma4(r_hi, broadcast(tables::exp_tail[1]), broadcast(tables::exp_tail[0]));
    const __m256d q = fma4(r4, fma4(r2, q45, q23), r2 * q01);
    const __m256d p_lo = fma4(q, broadcast(1.0) + r_lo, fma4(r_lo, r_hi, r_lo));

    // The table's row j = ki & 63: its hi and lo, two doubles apart.
    const __m256i j = _mm256_and_si256(ki, _mm256_set1_epi64x(63));
    const __m256i row = _mm256_slli_epi64(j, 1);
    const double* table = &tables::exp2_table[0].hi;
    const __m256d t_hi = _mm256_i64gather_pd(table, row, 8);
    const __m256d t_lo = _mm256_i64gather_pd(table + 1, row, 8);

    // product = t_hi r_hi exactly, head = fast_two_sum(t_hi, product.hi).
    const __m256d product_hi = t_hi * r_hi;
    const __m256d product_lo = fma4(t_hi, r_hi, -product_hi);
    const __m256d head_hi = t_hi + product_hi;
    const __m256d head_lo = product_hi - (head_hi - t_hi);
    const __m256d early = (head_lo + product_lo) + fma4(t_lo, r_hi, t_lo);
    const __m256d lo = fma4(t_hi, p_lo, early);
    const __m256d error = broadcast(error_bounds::exp_relative) * head_hi;

    // round_quick, where the exponent (ki - j) / 64 lies in [-1021, 1023]:
    // k in [-1021 * 64, 1023 * 64 + 63].
    const __m256d rounded = head_hi + (lo + error);
    const int decided = lanes_where(_mm256_cmp_pd(rounded, head_hi + (lo - error), _CMP_EQ_OQ)) &
                        lanes_where(_mm256_cmp_pd(k, broadcast(-1021.0 * 64), _CMP_GE_OQ)) &
                        lanes_where(_mm256_cmp_pd(k, broadcast(1023.0 * 64 + 63), _CMP_LE_OQ));

    // scale: 2^exponent from its bits, ((ki - j) << 46) + (1023 << 52).
    const __m256i power_bits =
        _mm256_add_epi64(_mm256_slli_epi64(_mm256_sub_epi64(ki, j), 46),
                         _mm256_set1_epi64x(static_cast<long long>(std::uint64_t{1023} << 52)));
    _mm256_storeu_pd(out, rounded * _mm256_castsi256_pd(power_bits));
    return ordinary & decided;
}

// Four arguments at a time; a tail of one to three is padded with copies
// of the array's last argument, whose values are not stored.
// Returns how many the lanes decided.
PM_FOUR_LANES std::size_t exp_cr_four_lanes(const double* x, std::size_t n, double* out)
{
    std::size_t decided_count = 0;
    for (std::size_t start = 0; start < n; start += 4) {
        const std::size_t count = n - start < 4 ? n - start : 4;
        const double* a = x + start;
        const double arguments[4] = {a[0], a[count > 1 ? 1 : 0], a[count > 2 ? 2 : count - 1],
                                     a[count > 3 ? 3 : count - 1]};
        double values[4];
        const int decided = exp_quick_four(
            _mm256_set_pd(arguments[3], arguments[2], arguments[1], arguments[0]), values);
        for (std::size_t i = 0; i < count; ++i) {
            const bool lane_decided = ((decided >> i) & 1) != 0;
            out[start + i] = lane_decided ? values[i] : portable_math::exp_cr(arguments[i]);
            decided_count += lane_decided ? 1 : 0;
        }
    }
    return decided_count;
}

#endif

}  // namespace

bool exp_cr_array_four_lanes_supported()
{
#if defined(__x86_64__)
    return fused_by_processor && processor_has_avx2();
#else
    return false;
#endif
}

std::size_t exp_cr_array(ArrayPath path, const double* x, std::size_t n, double* out)
{
#if defined(__x86_64__)
    if (path == ArrayPath::four_lanes ||
        (path == ArrayPath::automatic && exp_cr_array_four_lanes_supported())) {
        return exp_cr_four_lanes(x, n, out);
    }
#endif
    exp_cr_each(x, n, out);
    return 0;
}

}  // namespace portable_math::detail

namespace portable_math {

void exp_cr_array(const double* x, std::size_t n, double* out)
{
    detail::exp_cr_array(detail::ArrayPath::automatic, x, n, out);
}

}  // namespace portable_math
