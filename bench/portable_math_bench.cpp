// Calls per second of pow_cr, log10_cr, log_cr, exp_cr (and exp_cr_array),
// sin_cr and cos_cr beside the C runtime's functions, on argument sets
// shaped like the programs' own calls (argument_sets.hpp), with the quick
// phase without and with fused multiply-adds, how often the quick phase
// leaves the rounding to the double-double phase, and for sin and cos how
// often that leaves it to the multi-precision phase.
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

// Calls per second of exp_cr_array on the set's x, in pieces of `piece`
// arguments (the rates' blocks take 16), on `path`: the best of five passes.
double exp_array_calls_per_second(const Arguments& a, std::size_t piece, detail::ArrayPath path)
{
    std::vector<double> out(a.x.size());
    double best = 0.0;
    for (int pass = 0; pass < 5; ++pass) {
        const double start = seconds_now();
        for (std::size_t i = 0; i < a.x.size(); i += piece) {
            const std::size_t count = std::min(piece, a.x.size() - i);
            detail::exp_cr_array(path, a.x.data() + i, count, out.data() + i);
        }
        const double elapsed = seconds_now() - start;
        volatile double sink = out[out.size() / 2];
        (void)sink;
        best = std::max(best, static_cast<double>(a.x.size()) / elapsed);
    }
    return best;
}

// exp_cr_array beside exp_cr and the runtime's exp on the same arguments.
void compare_exp_array(const Arguments& a)
{
    const double one =
        calls_per_second(a, [](double x, double) { return portable_math::exp_cr(x); });
    const double rt = calls_per_second(a, [](double x, double) { return std::exp(x); });
    std::printf("\n%-44s %12s %12s %12s %12s\n", "exp_cr_array, pieces of", "scalar /s",
                "four lanes/s", "exp_cr /s", "std::exp /s");
    for (const std::size_t piece : {std::size_t{16}, a.x.size()}) {
        const double scalar = exp_array_calls_per_second(a, piece, detail::ArrayPath::scalar);
        const double lanes =
            detail::exp_cr_array_four_lanes_supported()
                ? exp_array_calls_per_second(a, piece, detail::ArrayPath::four_lanes)
                : 0.0;
        std::printf("%-44zu %12.3e %12.3e %12.3e %12.3e  (four lanes / exp_cr %.2f)\n", piece,
                    scalar, lanes, one, rt, lanes / one);
    }
}

// Arguments whose rounding the quick phase leaves to the double-double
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

// Roundings over the set that the double-double phase of sin (cosine
// false) or cos leaves to the multi-precision phase.
std::size_t trig_double_double_undecided(const Arguments& a, bool cosine)
{
    std::size_t count = 0;
    for (const double x : a.x) {
        const double magnitude = std::fabs(x);
        if (magnitude >= 0x1p-26 &&
            std::isnan(detail::sin_or_cos_quick_rounded(magnitude, cosine)) &&
            std::isnan(detail::sin_or_cos_dd_rounded(magnitude, cosine))) {
            ++count;
        }
    }
    return count;
}

// One line per set: our calls per second (ours(arithmetic, x, y), the
// function with its quick phase in that arithmetic) and the runtime's,
// their ratio without and with FMA in the quick phase, and the quick
// phase's undecided arguments.
template <typename Ours, typename Runtime, typename Rounded>
void compare(const Arguments& a, Ours ours, Runtime runtime, Rounded rounded)
{
    const auto in = [&ours](detail::Arithmetic arithmetic) {
        return [&ours, arithmetic](double x, double y) { return ours(arithmetic, x, y); };
    };
    const double plain = calls_per_second(a, in(detail::Arithmetic::without_fma));
    const double rt = calls_per_second(a, runtime);
    double fused = 0.0;
    if (detail::fma_supported()) {
        fused = calls_per_second(a, in(detail::Arithmetic::with_fma));
    }
    std::printf("%-44s %12.3e %12.3e %12.3e %9.2f %9.2f %10zu\n", a.name, plain, fused, rt,
                rt / plain, fused > 0.0 ? rt / fused : 0.0, undecided(a, rounded));
}

// compare() for sin (cosine false) or cos on each set; returns the
// roundings that the double-double phase leaves undecided over all the
// sets.
template <typename Ours, typename Runtime>
std::size_t compare_trig(const std::vector<Arguments>& sets, bool cosine, Ours ours,
                         Runtime runtime)
{
    std::size_t double_double_undecided = 0;
    for (const Arguments& a : sets) {
        compare(a, ours, runtime, [cosine](double x, double, double& r) {
            return std::fabs(x) < 0x1p-26 ||
                   !std::isnan(r = detail::sin_or_cos_quick_rounded(std::fabs(x), cosine));
        });
        double_double_undecided += trig_double_double_undecided(a, cosine);
    }
    return double_double_undecided;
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
        "(quick phase without FMA, and with FMA: %s)\n",
        n, detail::fma_supported() ? "this processor has it" : "not on this processor");

    print_heading("pow arguments", "pow_cr /s", "std::pow /s");
    for (const Arguments& a : pow_sets) {
        compare(
            a, [](detail::Arithmetic m, double x, double y) { return detail::pow_cr(m, x, y); },
            [](double x, double y) { return std::pow(x, y); },
            [](double x, double y, double& r) {
                return !std::isnan(r = detail::pow_quick_rounded(x, y));
            });
    }
    print_heading("log10 arguments", "log10_cr /s", "std::log10/s");
    compare(
        log_set, [](detail::Arithmetic m, double x, double) { return detail::log10_cr(m, x); },
        [](double x, double) { return std::log10(x); },
        [](double x, double, double& r) {
            return !std::isnan(r = detail::log10_quick_rounded(x));
        });
    print_heading("log arguments", "log_cr /s", "std::log /s");
    compare(
        log_set, [](detail::Arithmetic m, double x, double) { return detail::log_cr(m, x); },
        [](double x, double) { return std::log(x); },
        [](double x, double, double& r) { return !std::isnan(r = detail::log_quick_rounded(x)); });
    print_heading("exp arguments", "exp_cr /s", "std::exp /s");
    compare(
        exp_set, [](detail::Arithmetic m, double x, double) { return detail::exp_cr(m, x); },
        [](double x, double) { return std::exp(x); },
        [](double x, double, double& r) { return !std::isnan(r = detail::exp_quick_rounded(x)); });
    compare_exp_array(exp_set);

    print_heading("sin arguments", "sin_cr /s", "std::sin /s");
    std::size_t double_double_undecided = compare_trig(
        trig_sets, false,
        [](detail::Arithmetic m, double x, double) { return detail::sin_cr(m, x); },
        [](double x, double) { return std::sin(x); });
    print_heading("cos arguments", "cos_cr /s", "std::cos /s");
    double_double_undecided += compare_trig(
        trig_sets, true,
        [](detail::Arithmetic m, double x, double) { return detail::cos_cr(m, x); },
        [](double x, double) { return std::cos(x); });
    std::printf("(the double-double phase of sin and cos left %zu of those undecided)\n",
                double_double_undecided);
    // The scanner's phases are angles in [0, 2 pi).
    const double angle_sin =
        calls_per_second(trig_sets[0], [](double x, double) { return portable_math::sin_cr(x); });
    const double angle_cos =
        calls_per_second(trig_sets[0], [](double x, double) { return portable_math::cos_cr(x); });
    std::printf(
        "\nsin_cr and cos_cr of an angle in [0, 2 pi): %.0f ns a pair; for a 10,000,000-point "
        "sweep about %.2f s\n",
        (1.0 / angle_sin + 1.0 / angle_cos) * 1e9, 1e7 * (1.0 / angle_sin + 1.0 / angle_cos));

    // A unification_report run makes 56,240 pow_cr calls, 14,014 of them
    // cubes, which take a shorter path.
    const double pow_calls = calls_per_second(
        pow_sets[0], [](double x, double y) { return portable_math::pow_cr(x, y); });
    std::printf("\n42,226 pow_cr calls (one report run, its cubes aside) take about %.1f ms\n",
                42226.0 / pow_calls * 1e3);
    return 0;
}
