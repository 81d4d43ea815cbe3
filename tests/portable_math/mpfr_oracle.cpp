// Compares pow_cr, exp_cr, log_cr, log10_cr, sin_cr and cos_cr with MPFR's
// correctly rounded values (53 bits, round to nearest, subnormal results
// rounded at their own precision by mpfr_subnormalize), bit for bit, on
// every arithmetic of the quick phase this processor has (with and
// without fused multiply-adds), and exp also as exp_cr_array.  The
// arguments:
//   - the benchmark's argument sets,
//   - for ln and log10 x in [1/4, 4], evenly over the exponent,
//   - the whole double range (random bit patterns: NaNs, infinities, zeros
//     and subnormals included, and x^y spread over the finite results),
//   - arguments near the rounding boundaries: the exact and midpoint cases
//     of pow (small odd mantissas to small integer, half- and quarter-
//     integer powers), exp and ln next to 0 and 1, and the hardest-to-round
//     arguments of exp and ln published by Lefevre and Muller.
// Prints the counts and every mismatch (the first 20 of each function);
// exits with status 1 on any mismatch.
//
// Usage: portable_math_mpfr_oracle [random arguments per function, default
//        1000000] [seed, default 1]

#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "argument_sets.hpp"
#include "portable_math.hpp"
#include "detail.hpp"
#include "same_double.hpp"

namespace {

namespace detail = portable_math::detail;
using argument_sets::Arguments;
using argument_sets::Random;

enum class Function { pow, exp, log, log10, sin, cos };

struct FunctionInfo {
    Function function;
    const char* name;
};

constexpr FunctionInfo functions[] = {
    {Function::pow, "pow"},     {Function::exp, "exp"}, {Function::log, "log"},
    {Function::log10, "log10"}, {Function::sin, "sin"}, {Function::cos, "cos"},
};

// MPFR with the exponent range of doubles: results round once, at 53 bits
// or at the subnormal precision.
class Mpfr {
public:
    Mpfr()
    {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_inits2(53, x_, y_, r_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Mpfr() { mpfr_clears(x_, y_, r_, static_cast<mpfr_ptr>(nullptr)); }
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    double value(Function f, double x, double y)
    {
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_set_d(y_, y, MPFR_RNDN);
        int inexact = 0;
        switch (f) {
            case Function::pow:
                inexact = mpfr_pow(r_, x_, y_, MPFR_RNDN);
                break;
            case Function::exp:
                inexact = mpfr_exp(r_, x_, MPFR_RNDN);
                break;
            case Function::log:
                inexact = mpfr_log(r_, x_, MPFR_RNDN);
                break;
            case Function::log10:
                inexact = mpfr_log10(r_, x_, MPFR_RNDN);
                break;
            case Function::sin:
                inexact = mpfr_sin(r_, x_, MPFR_RNDN);
                break;
            case Function::cos:
                inexact = mpfr_cos(r_, x_, MPFR_RNDN);
                break;
        }
        mpfr_subnormalize(r_, inexact, MPFR_RNDN);
        return mpfr_get_d(r_, MPFR_RNDN);
    }

private:
    mpfr_t x_;
    mpfr_t y_;
    mpfr_t r_;
};

double ours(Function f, detail::Arithmetic a, double x, double y)
{
    switch (f) {
        case Function::pow:
            return detail::pow_cr(a, x, y);
        case Function::exp:
            return detail::exp_cr(a, x);
        case Function::log:
            return detail::log_cr(a, x);
        case Function::log10:
            return detail::log10_cr(a, x);
        case Function::sin:
            return detail::sin_cr(a, x);
        case Function::cos:
            return detail::cos_cr(a, x);
    }
    return 0.0;
}

double from_bits(std::uint64_t bits)
{
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// The arithmetics of the quick phase that this processor can run.
std::vector<detail::Arithmetic> arithmetics()
{
    std::vector<detail::Arithmetic> p = {detail::Arithmetic::without_fma};
    if (detail::fma_supported()) {
        p.push_back(detail::Arithmetic::with_fma);
    }
    return p;
}

const char* arithmetic_name(detail::Arithmetic a)
{
    return a == detail::Arithmetic::with_fma ? "with FMA" : "without FMA";
}

class Comparison {
public:
    explicit Comparison(const FunctionInfo& f) : f_(f) {}

    // Compares one argument set in every arithmetic; prints one line of counts.
    void run(const Arguments& set)
    {
        const std::clock_t start = std::clock();
        std::size_t mismatches_here = 0;
        std::vector<double> expected(set.x.size());
        for (std::size_t i = 0; i < set.x.size(); ++i) {
            expected[i] = mpfr_.value(f_.function, set.x[i], set.y[i]);
        }
        for (const detail::Arithmetic arithmetic : arithmetics()) {
            for (std::size_t i = 0; i < set.x.size(); ++i) {
                const double got = ours(f_.function, arithmetic, set.x[i], set.y[i]);
                if (!portable_math_test::is_same_double(expected[i], got)) {
                    report(arithmetic_name(arithmetic), set.x[i], set.y[i], got, expected[i]);
                    ++mismatches_here;
                }
            }
        }
        if (f_.function == Function::exp) {
            // exp_cr_array on the processor's path, over the whole set.
            std::vector<double> got(set.x.size());
            portable_math::exp_cr_array(set.x.data(), set.x.size(), got.data());
            for (std::size_t i = 0; i < set.x.size(); ++i) {
                if (!portable_math_test::is_same_double(expected[i], got[i])) {
                    report("exp_cr_array", set.x[i], set.y[i], got[i], expected[i]);
                    ++mismatches_here;
                }
            }
        }
        compared_ += set.x.size();
        std::printf("%-6s %-40s %10zu arguments %4zu mismatches %6.1f s\n", f_.name, set.name,
                    set.x.size(), mismatches_here,
                    static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
    }

    std::size_t compared() const { return compared_; }
    std::size_t mismatches() const { return mismatches_; }

private:
    void report(const char* path, double x, double y, double got, double expected)
    {
        if (++mismatches_ <= 20) {
            std::printf("MISMATCH %s(%a, %a) %s: %a, MPFR %a\n", f_.name, x, y, path, got,
                        expected);
        }
    }

    FunctionInfo f_;
    Mpfr mpfr_;
    std::size_t compared_ = 0;
    std::size_t mismatches_ = 0;
};

Arguments make_set(const char* name) { return {name, {}, {}}; }

void add(Arguments& set, double x, double y = 0.0)
{
    set.x.push_back(x);
    set.y.push_back(y);
}

// Random bit patterns: every double equally likely, NaNs and infinities
// included.
Arguments whole_range(std::size_t n, Random& random)
{
    Arguments set = make_set("any bit pattern");
    for (std::size_t i = 0; i < n; ++i) {
        add(set, from_bits(random.bits()), from_bits(random.bits()));
    }
    return set;
}

// x in [1/4, 4], spread evenly over the exponent: ln x is small there (its
// ulp down to 2^-63 a short way from 1), and so is the room of the
// rounding tests.
Arguments quarter_to_four(std::size_t n, Random& random)
{
    Arguments set = make_set("x in [1/4, 4]");
    for (std::size_t i = 0; i < n; ++i) {
        add(set, std::exp2(random.uniform(-2.0, 2.0)));
    }
    return set;
}

// x any positive double (subnormals included), y spreading x^y over the
// finite results, subnormal ones included; every fourth x negative with an
// integer y.
Arguments pow_finite_results(std::size_t n, Random& random)
{
    Arguments set = make_set("any x, y for any finite result");
    for (std::size_t i = 0; i < n; ++i) {
        double x = from_bits(random.bits() % 0x7ff0000000000000ULL);
        if (x == 0.0 || x == 1.0) {
            x = 0.75;
        }
        double y = random.uniform(-1074.0, 1023.9) / std::log2(x);
        if (i % 4 == 3) {
            x = -x;
            y = std::nearbyint(y);
        }
        add(set, x, y);
    }
    return set;
}

// x^3 with x anywhere in the range that pow_cr cubes directly, and a little
// beyond its ends.
Arguments cubes(std::size_t n, Random& random)
{
    Arguments set = make_set("x^3, x in [2^-301, 2^301]");
    for (std::size_t i = 0; i < n; ++i) {
        add(set, std::ldexp(random.uniform(1.0, 2.0), static_cast<int>(random.bits() % 603) - 302),
            3.0);
    }
    return set;
}

// x^y = a^n exactly for odd a: x = a 2^s (or a^2, a^4 with y = n/2, n/4),
// results of up to 54 significant bits (54: a midpoint between two
// doubles) and scalings 2^s that move them over the normal and subnormal
// range; also with negative x for integer y.
Arguments pow_exact_and_midpoints(Random& random)
{
    Arguments set = make_set("exact and midpoint x^y");
    for (std::uint64_t a = 3; a < (1u << 14); a += 2) {
        std::uint64_t power = a;
        const int bits_a = 64 - __builtin_clzll(a);
        for (int n = 2; n < 64 && 64 - __builtin_clzll(power) + bits_a <= 64; ++n) {
            power *= a;
            const int bits = 64 - __builtin_clzll(power);
            if (bits > 54) {
                break;
            }
            if (bits < 50 && a > 101) {
                continue;  // keep the count down: the results near 53 and 54 bits matter
            }
            // x^n for x = a 2^s: the power's exponent n s from the subnormal to the top range.
            const int lowest = static_cast<int>(std::ceil((-1074.0 - bits) / n));
            const int highest = static_cast<int>(std::floor((1023.0 - bits) / n));
            const int s =
                lowest +
                static_cast<int>(random.bits() % static_cast<std::uint64_t>(highest - lowest + 1));
            const double x = std::ldexp(static_cast<double>(a), s);
            add(set, x, n);
            add(set, -x, n);
            add(set, std::ldexp(static_cast<double>(a), lowest), n);  // near the subnormal end
            // (a^2)^(n/2) and (a^4)^(n/4), with an odd n.
            if (n % 2 == 1 && bits_a <= 26) {
                add(set, std::ldexp(static_cast<double>(a * a), 2 * s), n / 2.0);
                if (bits_a <= 13) {
                    add(set, std::ldexp(static_cast<double>(a * a * a * a), 4 * s), n / 4.0);
                }
            }
        }
    }
    add(set, 3 * 0x1p-215, 5.0);  // 243 2^-1075: a subnormal midpoint, rounded to even
    return set;
}

// exp and ln next to 0 and 1, where the value lies very close to a
// midpoint: exp(k 2^-53) = 1 + k 2^-53 + k^2 2^-107 + ..., just off the
// midpoint 1 + k 2^-53 for odd k; ln(1 + k 2^-52) and ln(1 - k 2^-53) lie
// just off k 2^-52 and -k 2^-53.
Arguments near_boundaries(Function f)
{
    Arguments set = make_set("next to the rounding boundaries");
    for (int shift = 53; shift >= 20; --shift) {
        for (int k = 1; k < 4000; k += (k < 64 ? 1 : 37)) {
            const double d = std::ldexp(static_cast<double>(k), -shift);
            if (f == Function::exp) {
                add(set, d);
                add(set, -d);
            } else {
                add(set, 1.0 + d);
                add(set, 1.0 - d / 2.0);
            }
        }
    }
    return set;
}

// The hardest-to-round double arguments of exp and ln published by Lefevre
// and Muller (worst cases for correct rounding in double precision):
// exp(7.5417527749959590085206221e-10) and
// ln(1.1110101001110001110110000101110011101110000000100000 (binary) 2^-509),
// whose values repeat the rounding bit some sixty times; the program
// measures and prints the runs.
Arguments published_hard_cases(Function f)
{
    Arguments set = make_set("published hardest-to-round arguments");
    if (f == Function::exp) {
        add(set, 7.5417527749959590085206221e-10);
        add(set, -7.5417527749959590085206221e-10);
    }
    if (f == Function::log || f == Function::log10) {
        add(set, 0x1.ea71d85cee020p-509);
    }
    return set;
}

// How many bits after the 53rd of f(x) repeat the 54th (a long run means a
// value close to a midpoint or to a double): measured at 300 bits.
int run_after_rounding_bit(Function f, double x)
{
    mpfr_t a;
    mpfr_t r;
    mpfr_inits2(300, a, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    if (f == Function::exp) {
        mpfr_exp(r, a, MPFR_RNDN);
    } else {
        mpfr_log(r, a, MPFR_RNDN);
    }
    // The significand's bits 54 and on, as a digit string.
    mpfr_exp_t exponent = 0;
    char* digits = mpfr_get_str(nullptr, &exponent, 2, 300, r, MPFR_RNDN);
    const std::string s = digits[0] == '-' ? digits + 1 : digits;
    mpfr_free_str(digits);
    mpfr_clears(a, r, static_cast<mpfr_ptr>(nullptr));
    int run = 0;
    while (54 + run < static_cast<int>(s.size()) && s[54 + run] == s[54]) {
        ++run;
    }
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("MPFR %s; quick phase %s; seed %" PRIu64 "\n", mpfr_get_version(),
                detail::fma_supported() ? "with and without FMA" : "without FMA (no FMA here)",
                seed);

    std::size_t compared = 0;
    std::size_t mismatches = 0;
    for (const FunctionInfo& f : functions) {
        Random random(seed * 1000003 + static_cast<std::uint64_t>(f.function));
        Comparison comparison(f);
        // Half of the random arguments from the benchmark's sets (for ln and
        // log10 a quarter, and a quarter from [1/4, 4]), half from the whole
        // range.
        std::vector<Arguments> sets;
        switch (f.function) {
            case Function::pow:
                sets = argument_sets::pow_sets(n / 6 + 1, random);
                sets.push_back(whole_range(n / 4 + 1, random));
                sets.push_back(pow_finite_results(n / 4 + 1, random));
                sets.push_back(pow_exact_and_midpoints(random));
                sets.push_back(cubes(n / 8 + 1, random));
                break;
            case Function::exp:
                sets.push_back(argument_sets::exp_set(n / 2 + 1, random));
                sets.push_back(whole_range(n / 2 + 1, random));
                sets.push_back(near_boundaries(f.function));
                break;
            case Function::log:
            case Function::log10:
                sets.push_back(argument_sets::log_set(n / 4 + 1, random));
                sets.push_back(quarter_to_four(n / 4 + 1, random));
                sets.push_back(whole_range(n / 2 + 1, random));
                sets.push_back(near_boundaries(f.function));
                break;
            case Function::sin:
            case Function::cos:
                sets = argument_sets::trig_sets(n / 6 + 1, random);
                sets.push_back(whole_range(n / 2 + 1, random));
                break;
        }
        sets.push_back(published_hard_cases(f.function));
        for (const Arguments& set : sets) {
            if (!set.x.empty()) {
                comparison.run(set);
            }
        }
        compared += comparison.compared();
        mismatches += comparison.mismatches();
    }
    for (const double x : {7.5417527749959590085206221e-10, 0x1.ea71d85cee020p-509}) {
        const Function f = x < 1e-100 ? Function::log : Function::exp;
        std::printf("%s(%a): the rounding bit repeats %d times\n",
                    f == Function::exp ? "exp" : "log", x, run_after_rounding_bit(f, x));
    }
    std::printf("%zu arguments, %zu mismatches\n", compared, mismatches);
    return mismatches == 0 ? 0 : 1;
}
