// Calls per second of pow_cr, log10_cr, log_cr, exp_cr, sin_cr and cos_cr
// beside the C runtime's functions, on argument sets shaped like the
// programs' own calls, and how often the fast path leaves the rounding to
// the next phase (for sin and cos: of the 2 roundings per argument, sin x
// and cos x; "undec. 1" go from the first phase to the second, "undec. 2"
// from the second to the multi-precision path).
//
// Run: build/bin/portable_math_bench [calls per set, default 2000000]

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "portable_math.hpp"
#include "portable_math/detail.hpp"

namespace {

std::uint64_t state = 20240611;

double unit()
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
}

double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }

struct Arguments {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
};

template <typename F>
double calls_per_second(const Arguments& a, F f)
{
    volatile double sink = 0.0;
    double sum = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < a.x.size(); ++i) {
        sum += f(a.x[i], a.y[i]);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    sink = sum;
    (void)sink;
    return static_cast<double>(a.x.size()) / elapsed.count();
}

// Arguments whose rounding the fast path cannot decide (the same test as
// pow_cr makes), counted over the set.
std::size_t pow_undecided(const Arguments& a)
{
    namespace d = portable_math::detail;
    std::size_t undecided = 0;
    for (std::size_t i = 0; i < a.x.size(); ++i) {
        d::DoubleDouble t{};
        const d::ScaledDoubleDouble r = d::pow_dd(a.x[i], a.y[i], t);
        double rounded = 0.0;
        if (std::fabs(t.hi) <= 710.0 &&
            !(r.exponent >= -1021 &&
              d::round_dd(r.hi, r.lo, r.hi * d::pow_dd_error_bound(t.hi), rounded))) {
            ++undecided;
        }
    }
    return undecided;
}

// Roundings of sin x and cos x that the first phase of the fast path leaves
// to the second, and those that the second leaves to the multi-precision
// path (the same tests as sin_cr and cos_cr make), counted over the set.
struct TrigUndecided {
    std::size_t first = 0;
    std::size_t second = 0;
};

TrigUndecided trig_undecided(const Arguments& a)
{
    namespace d = portable_math::detail;
    TrigUndecided undecided;
    for (const double x : a.x) {
        const double magnitude = std::fabs(x);
        if (magnitude < 0x1p-26) {
            continue;
        }
        const d::ReducedArgument reduced = d::reduce_half_pi(magnitude);
        const d::SinCos v = d::sin_cos_dd(reduced.r);
        double rounded = 0.0;
        for (const bool cos_r : {false, true}) {
            double error = 0.0;
            const d::DoubleDouble quick = d::sin_or_cos_quick(reduced.r, cos_r, error);
            if (d::round_dd(quick.hi, quick.lo, error + reduced.error, rounded)) {
                continue;
            }
            ++undecided.first;
            const d::DoubleDouble y = cos_r ? v.cos : v.sin;
            if (!d::round_dd(y.hi, y.lo,
                             std::fabs(y.hi) * d::sin_cos_dd_error_bound + reduced.error,
                             rounded)) {
                ++undecided.second;
            }
        }
    }
    return undecided;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000;

    std::vector<Arguments> pow_sets = {
        {"golden ratio and 1+z bases, y in [-60, 60]", {}, {}},
        {"integer y in [-30, 30], x in [0.1, 100]", {}, {}},
        {"x in any binade, any finite result", {}, {}},
    };
    for (std::size_t i = 0; i < n; ++i) {
        pow_sets[0].x.push_back(i % 2 == 0 ? 1.618033988749895 : uniform(1.0, 3.0));
        pow_sets[0].y.push_back(uniform(-60.0, 60.0));
        pow_sets[1].x.push_back(uniform(0.1, 100.0));
        pow_sets[1].y.push_back(std::floor(uniform(-30.0, 31.0)));
        const double x = std::ldexp(uniform(1.0, 2.0), static_cast<int>(uniform(-1000.0, 1000.0)));
        pow_sets[2].x.push_back(x);
        pow_sets[2].y.push_back(uniform(-700.0, 700.0) / std::log(x));
    }
    Arguments log_set{"x in [1, 30000] (distances in Mpc)", {}, {}};
    for (std::size_t i = 0; i < n; ++i) {
        log_set.x.push_back(uniform(1.0, 30000.0));
        log_set.y.push_back(0.0);
    }

    std::printf("%zu calls per set\n\n", n);
    std::printf("%-44s %12s %12s %7s %10s\n", "pow arguments", "pow_cr /s", "std::pow /s", "ratio",
                "undecided");
    for (const Arguments& a : pow_sets) {
        const double cr =
            calls_per_second(a, [](double x, double y) { return portable_math::pow_cr(x, y); });
        const double rt = calls_per_second(a, [](double x, double y) { return std::pow(x, y); });
        std::printf("%-44s %12.3e %12.3e %7.1f %10zu\n", a.name, cr, rt, rt / cr, pow_undecided(a));
    }
    std::printf("\n%-44s %12s %12s %7s\n", "log10 arguments", "log10_cr /s", "std::log10/s",
                "ratio");
    const double cr =
        calls_per_second(log_set, [](double x, double) { return portable_math::log10_cr(x); });
    const double rt = calls_per_second(log_set, [](double x, double) { return std::log10(x); });
    std::printf("%-44s %12.3e %12.3e %7.1f\n", log_set.name, cr, rt, rt / cr);

    std::printf("\n%-44s %12s %12s %7s\n", "log arguments", "log_cr /s", "std::log /s", "ratio");
    const double log_cr =
        calls_per_second(log_set, [](double x, double) { return portable_math::log_cr(x); });
    const double log_rt = calls_per_second(log_set, [](double x, double) { return std::log(x); });
    std::printf("%-44s %12.3e %12.3e %7.1f\n", log_set.name, log_cr, log_rt, log_rt / log_cr);

    Arguments exp_set{"x in [-700, 700]", {}, {}};
    for (std::size_t i = 0; i < n; ++i) {
        exp_set.x.push_back(uniform(-700.0, 700.0));
        exp_set.y.push_back(0.0);
    }
    std::printf("\n%-44s %12s %12s %7s\n", "exp arguments", "exp_cr /s", "std::exp /s", "ratio");
    const double exp_cr =
        calls_per_second(exp_set, [](double x, double) { return portable_math::exp_cr(x); });
    const double exp_rt = calls_per_second(exp_set, [](double x, double) { return std::exp(x); });
    std::printf("%-44s %12.3e %12.3e %7.1f\n", exp_set.name, exp_cr, exp_rt, exp_rt / exp_cr);

    // sin and cos: the scanner's phases, the model's n pi, and arguments in
    // any binade up to 2^1023 (almost all reduced by Payne-Hanek).
    std::vector<Arguments> trig_sets = {
        {"phase in [0, 2 pi)", {}, {}},
        {"n pi, n in [-100, 100]", {}, {}},
        {"x in any binade from 2^-20 to 2^1023", {}, {}},
    };
    for (std::size_t i = 0; i < n; ++i) {
        trig_sets[0].x.push_back(uniform(0.0, 6.283185307179586));
        trig_sets[1].x.push_back(uniform(-100.0, 100.0) * 3.141592653589793);
        trig_sets[2].x.push_back(
            std::ldexp(uniform(1.0, 2.0), static_cast<int>(uniform(-20.0, 1024.0))));
        for (Arguments& a : trig_sets) {
            a.y.push_back(0.0);
        }
    }
    std::printf("\n%-44s %12s %12s %7s %12s %12s %7s %9s %9s\n", "sin and cos arguments",
                "sin_cr /s", "std::sin /s", "ratio", "cos_cr /s", "std::cos /s", "ratio",
                "undec. 1", "undec. 2");
    for (const Arguments& a : trig_sets) {
        const double sin_cr =
            calls_per_second(a, [](double x, double) { return portable_math::sin_cr(x); });
        const double sin_rt = calls_per_second(a, [](double x, double) { return std::sin(x); });
        const double cos_cr =
            calls_per_second(a, [](double x, double) { return portable_math::cos_cr(x); });
        const double cos_rt = calls_per_second(a, [](double x, double) { return std::cos(x); });
        const TrigUndecided undecided = trig_undecided(a);
        std::printf("%-44s %12.3e %12.3e %7.1f %12.3e %12.3e %7.1f %9zu %9zu\n", a.name, sin_cr,
                    sin_rt, sin_rt / sin_cr, cos_cr, cos_rt, cos_rt / cos_cr, undecided.first,
                    undecided.second);
    }
    const double phase_sin =
        calls_per_second(trig_sets[0], [](double x, double) { return portable_math::sin_cr(x); });
    const double phase_cos =
        calls_per_second(trig_sets[0], [](double x, double) { return portable_math::cos_cr(x); });
    std::printf(
        "\nsin_cr and cos_cr of a phase: %.0f ns a pair; for a 10,000,000-point sweep about %.2f "
        "s\n",
        (1.0 / phase_sin + 1.0 / phase_cos) * 1e9, 1e7 * (1.0 / phase_sin + 1.0 / phase_cos));

    // A report run makes about 140,000 pow calls.
    const double first = calls_per_second(
        pow_sets[0], [](double x, double y) { return portable_math::pow_cr(x, y); });
    std::printf("\n140,000 pow_cr calls (one report run) take about %.1f ms\n",
                140000.0 / first * 1e3);
    return 0;
}
