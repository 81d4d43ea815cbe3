// Calls per second of pow_cr, log10_cr, log_cr, exp_cr, sin_cr and cos_cr
// beside the C runtime's functions, on argument sets shaped like the
// programs' own calls (argument_sets.hpp), with the first phase without and
// with fused multiply-adds, how often the first phase leaves the rounding
// to the next, and for sin and cos how often the second leaves it to the
// multi-precision path.
//
// Run: build/bin/portable_math_bench [calls per set, default 1000000]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "argument_sets.hpp"
#include "portable_math.hpp"
#include "detail.hpp"

namespace {

namespace detail = portable_math::detail;
using argument_sets::Arguments;

// Seconds of processor time used by this process (on a shared machine a
// steadier clock than the wall; Windows has only the wall clock here).
double seconds_now()
{
#ifdef _WIN32
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
#else
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
#endif
}

// Calls per second over the set: the best of five passes, as the machine
// may be shared.
template <typename F>
double calls_per_second(const Arguments& a, F f)
{
    double best = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        volatile double sink = 0.0;
        double sum = 0.0;
        const double start = seconds_now();
        for (std::size_t i = 0; i < a.x.size(); ++i) {
            sum += f(a.x[i], a.y[i]);
        }
        const double elapsed = seconds_now() - start;
        sink = sum;
        (void)sink;
        best = std::max(best, static_cast<double>(a.x.size()) / elapsed);
    }
    return best;
}

// Arguments whose rounding the first phase leaves to the double-double
// phase, counted over the set (overflow and underflow count as decided).
template <typename Rounded>
std::size_t undecided(const Arguments& a, Rounded rounded)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.x.size(); ++i) {
        double r = 0.0;
        if (!rounded(a.x[i], a.y[i], r)) {
            ++count;
        }
    }
    return count;
}

// Whether sin_cr (cosine false) or cos_cr decides the rounding of x >= 2^-26
// in the first phase of the fast path, and, when not, in the second (the
// same tests as sin_cr and cos_cr make).
struct TrigPhases {
    bool first;
    bool second;
};

// sin x = sin r, cos r, -sin r, -cos r by k mod 4; cos x = sin(x + pi/2).
bool takes_cos_of_r(const detail::ReducedArgument& reduced, bool cosine)
{
    return (((reduced.quadrant + (cosine ? 1 : 0)) & 3) & 1) != 0;
}

TrigPhases trig_phases(double x, bool cosine)
{
    if (!std::isnan(detail::sin_or_cos_first_phase(x, cosine))) {
        return {true, true};
    }
    double rounded = 0.0;
    const detail::ReducedArgument reduced = detail::reduce_half_pi(x);
    const detail::SinCos v = detail::sin_cos_dd(reduced.r);
    const detail::DoubleDouble z = takes_cos_of_r(reduced, cosine) ? v.cos : v.sin;
    const double bound = std::fabs(z.hi) * detail::sin_cos_dd_error_bound + reduced.error;
    return {false, detail::round_dd(z.hi, z.lo, bound, rounded)};
}

// Roundings over the set that the second phase leaves to the
// multi-precision path.
std::size_t trig_second_phase_undecided(const Arguments& a, bool cosine)
{
    std::size_t count = 0;
    for (const double x : a.x) {
        if (std::fabs(x) >= 0x1p-26 && !trig_phases(std::fabs(x), cosine).second) {
            ++count;
        }
    }
    return count;
}

// One line per set: our calls per second and the runtime's, their ratio
// without and with FMA in the first phase, and the first phase's undecided
// arguments.
template <typename Ours, typename Runtime, typename Rounded>
void compare(const Arguments& a, Ours ours, Runtime runtime, Rounded rounded)
{
    detail::use_arithmetic(detail::Arithmetic::without_fma);
    const double plain = calls_per_second(a, ours);
    const double rt = calls_per_second(a, runtime);
    double fused = 0.0;
    if (detail::use_arithmetic(detail::Arithmetic::with_fma)) {
        fused = calls_per_second(a, ours);
    }
    detail::use_arithmetic(detail::Arithmetic::automatic);
    std::printf("%-44s %12.3e %12.3e %12.3e %9.2f %9.2f %10zu\n", a.name, plain, fused, rt,
                rt / plain, fused > 0.0 ? rt / fused : 0.0, undecided(a, rounded));
}

// compare() for sin (cosine false) or cos on each set; returns the
// roundings that the second phase leaves undecided over all the sets.
template <typename Ours, typename Runtime>
std::size_t compare_trig(const std::vector<Arguments>& sets, bool cosine, Ours ours,
                         Runtime runtime)
{
    std::size_t second_phase_undecided = 0;
    for (const Arguments& a : sets) {
        compare(a, ours, runtime, [cosine](double x, double, double&) {
            return std::fabs(x) < 0x1p-26 || trig_phases(std::fabs(x), cosine).first;
        });
        second_phase_undecided += trig_second_phase_undecided(a, cosine);
    }
    return second_phase_undecided;
}

void print_heading(const char* what, const char* ours, const char* runtime)
{
    std::printf("\n%-44s %12s %12s %12s %9s %9s %10s\n", what, ours, "with FMA /s", runtime,
                "ratio", "ratio FMA", "undecided");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    argument_sets::Random random(20240611);
    const std::vector<Arguments> pow_sets = argument_sets::pow_sets(n, random);
    const Arguments log_set = argument_sets::log_set(n, random);
    const Arguments exp_set = argument_sets::exp_set(n, random);
    const std::vector<Arguments> trig_sets = argument_sets::trig_sets(n, random);

    std::printf(
        "%zu calls per set, best of 5 passes (processor time); ratio = runtime's calls per second "
        "/ ours "
        "(first phase without FMA, and with FMA: %s)\n",
        n, detail::fma_supported() ? "this processor has it" : "not on this processor");

    print_heading("pow arguments", "pow_cr /s", "std::pow /s");
    for (const Arguments& a : pow_sets) {
        compare(
            a, [](double x, double y) { return portable_math::pow_cr(x, y); },
            [](double x, double y) { return std::pow(x, y); },
            [](double x, double y, double& r) {
                return !std::isnan(r = detail::pow_quick_rounded(x, y));
            });
    }
    print_heading("log10 arguments", "log10_cr /s", "std::log10/s");
    compare(
        log_set, [](double x, double) { return portable_math::log10_cr(x); },
        [](double x, double) { return std::log10(x); },
        [](double x, double, double& r) {
            return !std::isnan(r = detail::log10_quick_rounded(x));
        });
    print_heading("log arguments", "log_cr /s", "std::log /s");
    compare(
        log_set, [](double x, double) { return portable_math::log_cr(x); },
        [](double x, double) { return std::log(x); },
        [](double x, double, double& r) { return !std::isnan(r = detail::log_quick_rounded(x)); });
    print_heading("exp arguments", "exp_cr /s", "std::exp /s");
    compare(
        exp_set, [](double x, double) { return portable_math::exp_cr(x); },
        [](double x, double) { return std::exp(x); },
        [](double x, double, double& r) { return !std::isnan(r = detail::exp_quick_rounded(x)); });

    print_heading("sin arguments", "sin_cr /s", "std::sin /s");
    std::size_t second_phase_undecided = compare_trig(
        trig_sets, false, [](double x, double) { return portable_math::sin_cr(x); },
        [](double x, double) { return std::sin(x); });
    print_heading("cos arguments", "cos_cr /s", "std::cos /s");
    second_phase_undecided += compare_trig(
        trig_sets, true, [](double x, double) { return portable_math::cos_cr(x); },
        [](double x, double) { return std::cos(x); });
    std::printf("(the second phase of sin and cos left %zu of those undecided)\n",
                second_phase_undecided);
    const double phase_sin =
        calls_per_second(trig_sets[0], [](double x, double) { return portable_math::sin_cr(x); });
    const double phase_cos =
        calls_per_second(trig_sets[0], [](double x, double) { return portable_math::cos_cr(x); });
    std::printf(
        "\nsin_cr and cos_cr of a phase: %.0f ns a pair; for a 10,000,000-point sweep about %.2f "
        "s\n",
        (1.0 / phase_sin + 1.0 / phase_cos) * 1e9, 1e7 * (1.0 / phase_sin + 1.0 / phase_cos));

    // A unification_report run makes 56,240 pow_cr calls (counted with a
    // debugger breakpoint), 14,014 of them cubes, which take a shorter path.
    const double first = calls_per_second(
        pow_sets[0], [](double x, double y) { return portable_math::pow_cr(x, y); });
    std::printf("\n42,226 pow_cr calls (one report run, its cubes aside) take about %.1f ms\n",
                42226.0 / first * 1e3);
    return 0;
}
