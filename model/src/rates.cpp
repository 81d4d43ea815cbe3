#include "dn_model/rates.hpp"

#include "portable_math.hpp"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dn_model {

// Correctly rounded, so every C runtime gives the same bits.
using portable_math::exp_cr;
using portable_math::log_cr;

namespace {

constexpr double speed_of_light = 299792.458;  // km/s
constexpr double matter_power = 3.0;           // the matter term of H^2 grows as (1+z)^3

// G0 = (((Omega0 * k) * k) * r0) / s0: G at z = 0, as G_z computes it there.
template <typename Params>
double coupling_today(const Params& p)
{
    return (((p.Omega0 * p.k) * p.k) * p.r0) / p.s0;
}

// c = (exp(n_c * L) * c0) * (299792.458 / c0)
double light_speed(double L, double n_c, double c0, double c_unit)
{
    return (exp_cr(n_c * L) * c0) * c_unit;
}

// Two doubles, operated on lane by lane (one SSE2 register), each lane one
// IEEE operation.
typedef double Two __attribute__((vector_size(16)));

// The square root, correctly rounded as IEEE has it, of one double or of
// each lane of two.
double root(double x) { return std::sqrt(x); }

Two root(Two x)
{
#if defined(__SSE2__)
    return _mm_sqrt_pd(x);
#else
    return Two{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// The nodes a block of the array forms takes: E_c and E_m of each (exp_cr_array
// over the block's arguments, so that several go side by side), then
// the rest of each formula, two nodes at a time.
constexpr std::size_t block = 16;

// out[i] = rest(E_c, E_m) of L[i] (light true: E_c made), block by block;
// rest takes doubles or pairs of them (Two) alike.
template <bool light, typename Rest>
void in_blocks(const double* L, std::size_t n, double n_c, double n_m, double* out, Rest&& rest)
{
    double E_c[block] = {};
    double E_m[block];
    for (std::size_t start = 0; start < n; start += block) {
        const std::size_t count = n - start < block ? n - start : block;
        if constexpr (light) {
            for (std::size_t i = 0; i < count; ++i)
                E_c[i] = n_c * L[start + i];
            portable_math::exp_cr_array(E_c, count, E_c);
        }
        for (std::size_t i = 0; i < count; ++i)
            E_m[i] = n_m * L[start + i];
        portable_math::exp_cr_array(E_m, count, E_m);
        std::size_t i = 0;
        for (; i + 2 <= count; i += 2) {
            const Two value = rest(Two{E_c[i], E_c[i + 1]}, Two{E_m[i], E_m[i + 1]});
            out[start + i] = value[0];
            out[start + i + 1] = value[1];
        }
        for (; i < count; ++i)
            out[start + i] = rest(E_c[i], E_m[i]);
    }
}

}  // namespace

namespace first_edition {

namespace {
constexpr double matter_density = 0.3;
constexpr double dark_energy_density = 0.7;
}  // namespace

Rates::Rates(const KrelParams& p)
    : n_c_(p.alpha * p.gamma),
      n_m_((p.alpha + p.beta) + matter_power),
      c0_(p.c0),
      c_unit_(speed_of_light / p.c0),
      matter_(coupling_today(p) * matter_density),
      H0_square_(p.H0 * p.H0)
{
}

double Rates::c(double z) const { return light_speed(log_cr(z + 1.0), n_c_, c0_, c_unit_); }

// H = sqrt(((G0 * 0.3) * exp(n_m * L) + 0.7) * (H0 * H0))
double Rates::H_of_log(double L) const
{
    return std::sqrt((matter_ * exp_cr(n_m_ * L) + dark_energy_density) * H0_square_);
}

double Rates::c_over_H_of_log(double L) const
{
    return light_speed(L, n_c_, c0_, c_unit_) / H_of_log(L);
}

void Rates::H_of_logs(const double* L, std::size_t n, double* out) const
{
    in_blocks<false>(L, n, n_c_, n_m_, out, [&](auto, auto E_m) {
        return root((matter_ * E_m + dark_energy_density) * H0_square_);
    });
}

void Rates::c_over_H_of_logs(const double* L, std::size_t n, double* out) const
{
    in_blocks<true>(L, n, n_c_, n_m_, out, [&](auto E_c, auto E_m) {
        return ((E_c * c0_) * c_unit_) / root((matter_ * E_m + dark_energy_density) * H0_square_);
    });
}

double Rates::H(double z) const { return H_of_log(log_cr(z + 1.0)); }

double Rates::c_over_H(double z) const { return c_over_H_of_log(log_cr(z + 1.0)); }

}  // namespace first_edition

namespace micro_tuned {

Rates::Rates(const KrelParams& p)
    : n_c_(p.alpha * p.gamma),
      n_m_((p.alpha + p.beta) + matter_power),
      c0_(p.c0),
      c_unit_(speed_of_light / p.c0),
      Om_m_(p.Om_m),
      Om_de_(p.Om_de),
      H0_square_(p.H0 * p.H0)
{
}

double Rates::c(double z) const { return light_speed(log_cr(z + 1.0), n_c_, c0_, c_unit_); }

// H = sqrt((exp(n_m * L) * Om_m + Om_de) * (H0 * H0))
double Rates::H_of_log(double L) const
{
    return std::sqrt((exp_cr(n_m_ * L) * Om_m_ + Om_de_) * H0_square_);
}

double Rates::c_over_H_of_log(double L) const
{
    return light_speed(L, n_c_, c0_, c_unit_) / H_of_log(L);
}

void Rates::H_of_logs(const double* L, std::size_t n, double* out) const
{
    in_blocks<false>(L, n, n_c_, n_m_, out,
                     [&](auto, auto E_m) { return root((E_m * Om_m_ + Om_de_) * H0_square_); });
}

void Rates::c_over_H_of_logs(const double* L, std::size_t n, double* out) const
{
    in_blocks<true>(L, n, n_c_, n_m_, out, [&](auto E_c, auto E_m) {
        return ((E_c * c0_) * c_unit_) / root((E_m * Om_m_ + Om_de_) * H0_square_);
    });
}

double Rates::H(double z) const { return H_of_log(log_cr(z + 1.0)); }

double Rates::c_over_H(double z) const { return c_over_H_of_log(log_cr(z + 1.0)); }

}  // namespace micro_tuned

}  // namespace dn_model
