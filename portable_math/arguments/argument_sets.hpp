// The benchmark's argument sets, shaped like the programs' own calls, shared
// with the MPFR comparison so that the arguments timed are also the
// arguments checked.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace argument_sets {

// splitmix64: the same numbers on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t bits()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(bits() >> 11) * 0x1p-53; }

    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_;
};

// Arguments x (and y for pow; 0 for the functions of one argument).
struct Arguments {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
};

// pow: the golden ratio and 1 + z bases of the reports, integer powers, and
// x in any binade with y spreading x^y over the finite results.
inline std::vector<Arguments> pow_sets(std::size_t n, Random& random)
{
    std::vector<Arguments> sets = {
        {"golden ratio and 1+z bases, y in [-60, 60]", {}, {}},
        {"integer y in [-30, 30], x in [0.1, 100]", {}, {}},
        {"x in any binade, any finite result", {}, {}},
    };
    for (std::size_t i = 0; i < n; ++i) {
        sets[0].x.push_back(i % 2 == 0 ? 1.618033988749895 : random.uniform(1.0, 3.0));
        sets[0].y.push_back(random.uniform(-60.0, 60.0));
        sets[1].x.push_back(random.uniform(0.1, 100.0));
        sets[1].y.push_back(std::floor(random.uniform(-30.0, 31.0)));
        const double x =
            std::ldexp(random.uniform(1.0, 2.0), static_cast<int>(random.uniform(-1000.0, 1000.0)));
        sets[2].x.push_back(x);
        sets[2].y.push_back(random.uniform(-700.0, 700.0) / std::log(x));
    }
    return sets;
}

// log and log10: distances in Mpc.
inline Arguments log_set(std::size_t n, Random& random)
{
    Arguments set{"x in [1, 30000] (distances in Mpc)", {}, {}};
    for (std::size_t i = 0; i < n; ++i) {
        set.x.push_back(random.uniform(1.0, 30000.0));
        set.y.push_back(0.0);
    }
    return set;
}

inline Arguments exp_set(std::size_t n, Random& random)
{
    Arguments set{"x in [-700, 700]", {}, {}};
    for (std::size_t i = 0; i < n; ++i) {
        set.x.push_back(random.uniform(-700.0, 700.0));
        set.y.push_back(0.0);
    }
    return set;
}

// sin and cos: the scanner's phases, the model's n pi, and arguments in any
// binade up to 2^1023 (almost all reduced by Payne and Hanek's method).
inline std::vector<Arguments> trig_sets(std::size_t n, Random& random)
{
    std::vector<Arguments> sets = {
        {"angle in [0, 2 pi)", {}, {}},
        {"n pi, n in [-100, 100]", {}, {}},
        {"x in any binade from 2^-20 to 2^1023", {}, {}},
    };
    for (std::size_t i = 0; i < n; ++i) {
        sets[0].x.push_back(random.uniform(0.0, 6.283185307179586));
        sets[1].x.push_back(random.uniform(-100.0, 100.0) * 3.141592653589793);
        sets[2].x.push_back(
            std::ldexp(random.uniform(1.0, 2.0), static_cast<int>(random.uniform(-20.0, 1024.0))));
        for (Arguments& set : sets) {
            set.y.push_back(0.0);
        }
    }
    return sets;
}

}  // namespace argument_sets
