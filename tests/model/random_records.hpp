// Records with every field drawn at random, from a generator that gives the
// same numbers on every platform (splitmix64; std::uniform_real_distribution
// does not).
#pragma once

#include "dn_model.hpp"

#include <cstdint>

namespace dn_model_test {

class Draws {
public:
    explicit Draws(std::uint64_t seed) : state_(seed) {}

    // Uniform in [lo, hi).
    double uniform(double lo, double hi)
    {
        state_ += 0x9e3779b97f4a7c15ULL;
        std::uint64_t x = state_;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        x ^= x >> 31;
        return lo + (hi - lo) * (static_cast<double>(x >> 11) * 0x1.0p-53);
    }

private:
    std::uint64_t state_;
};

inline void draw_densities(dn_model::first_edition::KrelParams&, Draws&) {}

inline void draw_densities(dn_model::micro_tuned::KrelParams& p, Draws& draws)
{
    p.Om_m = draws.uniform(0.1, 0.5);
    p.Om_de = draws.uniform(0.5, 0.9);
}

// The stored record with alpha, beta and gamma drawn from [-3, 3] and the
// scales from ranges around their stored values.
template <typename Params>
Params random_record(Params p, Draws& draws)
{
    p.k = draws.uniform(0.5, 1.5);
    p.r0 = draws.uniform(0.5, 1.5);
    p.Omega0 = draws.uniform(0.5, 1.5);
    p.s0 = draws.uniform(0.5, 1.5);
    p.alpha = draws.uniform(-3.0, 3.0);
    p.beta = draws.uniform(-3.0, 3.0);
    p.gamma = draws.uniform(-3.0, 3.0);
    p.c0 = draws.uniform(1000.0, 5000.0);
    p.H0 = draws.uniform(50.0, 90.0);
    draw_densities(p, draws);
    return p;
}

}  // namespace dn_model_test
