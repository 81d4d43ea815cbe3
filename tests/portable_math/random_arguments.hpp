// Reproducible random arguments for pow, log10, sin and cos, the same on
// every platform: splitmix64 bits turned into doubles with exact operations
// and the double-double phase's ln x (the runtime's std::log differs between
// C runtimes in the last bit for some x, which would change the arguments).
#pragma once

#include <cmath>
#include <cstdint>

#include "argument_sets.hpp"
#include "detail.hpp"

namespace random_arguments {

// The benchmark's splitmix64 generator, with the draws the tests add.
class Generator : public argument_sets::Random {
public:
    using Random::Random;

    std::uint64_t next() { return bits(); }

    // A random significand in [1, 2) times 2^e, e uniform in [lo, hi].
    double any_binade(int lo, int hi)
    {
        const int e = lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
        return std::ldexp(1.0 + unit(), e);
    }
};

struct PowArguments {
    double x;
    double y;
};

// Alternates four kinds: x in any binade with y ln x spread over the whole
// range of results (subnormal ones included), x near 1 with large y,
// moderate x with integer y, and moderate x and y.
inline PowArguments pow_arguments(Generator& g, int i)
{
    switch (i % 4) {
        case 0: {
            double x = g.any_binade(-1074, 1023);
            if (x == 1.0) {
                x = 3.0;
            }
            return {x, g.uniform(-745.5, 709.9) / portable_math::detail::log_dd(x).hi};
        }
        case 1: {
            const double x =
                1.0 + std::ldexp(g.uniform(-1.0, 1.0), -static_cast<int>(g.next() % 50) - 3);
            return {x == 1.0 ? 1.5 : x, g.uniform(-1e12, 1e12)};
        }
        case 2:
            return {g.uniform(0.01, 1000.0), std::floor(g.uniform(-100.0, 100.0))};
        default:
            return {g.uniform(0.0, 50.0), g.uniform(-40.0, 40.0)};
    }
}

// Alternates x in any binade (subnormal ones included) and x near 1.
inline double log10_argument(Generator& g, int i)
{
    if (i % 2 == 0) {
        return g.any_binade(-1074, 1023);
    }
    const double x = 1.0 + std::ldexp(g.uniform(-1.0, 1.0), -static_cast<int>(g.next() % 50) - 1);
    return x == 1.0 ? 2.0 : x;
}

// Alternates the scanner's phases in [0, 2 pi), the model's n pi for real n
// in [-100, 100], x of either sign in any binade from 2^-26 to 2^1023, and
// near multiples of pi/2 (k pi/2 rounded, 0 < k < 2^20).
inline double trig_argument(Generator& g, int i)
{
    constexpr double pi = 3.141592653589793;
    switch (i % 4) {
        case 0:
            return g.unit() * 6.283185307179586;
        case 1:
            return g.uniform(-100.0, 100.0) * pi;
        case 2: {
            const double x = g.any_binade(-26, 1023);
            return (g.next() & 1) != 0 ? -x : x;
        }
        default:
            return static_cast<double>(g.next() % ((1u << 20) - 1) + 1) * (pi / 2.0);
    }
}

}  // namespace random_arguments
