// Prints scanner/include/scanner/self_test_answers.hpp: the answers of
// exponent_scanner --self-test, computed by this build.  Run on Linux, from
// the repository root:
//
//   build/bin/print_self_test_answers > scanner/include/scanner/self_test_answers.hpp
//
// The answers record what the scanner computes; a change to them is a change
// of the scanner's results and must be one that was meant.
// scanner/tools/check_self_test_answers.py recomputes every answer
// independently (mpmath) and must agree bit for bit.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "portable_math.hpp"
#include "scanner/anchor.hpp"
#include "scanner/known_mersenne_primes.hpp"
#include "scanner/lattice.hpp"
#include "scanner/scan.hpp"
#include "scanner/self_test.hpp"

namespace {

using scanner::MathFunction;

// A C++ expression of exactly this double.
std::string literal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

const char* function_name(MathFunction f)
{
    switch (f) {
        case MathFunction::pow:
            return "pow";
        case MathFunction::exp:
            return "exp";
        case MathFunction::log:
            return "log";
        case MathFunction::log10:
            return "log10";
        case MathFunction::sin:
            return "sin";
        case MathFunction::cos:
            return "cos";
    }
    return "?";
}

double evaluate(MathFunction f, double x, double y)
{
    switch (f) {
        case MathFunction::pow:
            return portable_math::pow_cr(x, y);
        case MathFunction::exp:
            return portable_math::exp_cr(x);
        case MathFunction::log:
            return portable_math::log_cr(x);
        case MathFunction::log10:
            return portable_math::log10_cr(x);
        case MathFunction::sin:
            return portable_math::sin_cr(x);
        case MathFunction::cos:
            return portable_math::cos_cr(x);
    }
    return 0.0;
}

struct MathArgument {
    MathFunction function;
    double x;
    double y;
    const char* why;
};

}  // namespace

int main()
{
    const scanner::KnownMersennePrime& largest = scanner::known_mersenne_primes.back();
    const double anchor_omega =
        scanner::estimate_from_leading_digits(largest.digit_count, largest.leading_digits).omega;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double phi = scanner::phi;

    // The frequencies: the default anchor and its window edges as the default
    // sweep computes them, a NaN, 0, a negative frequency, and points on every
    // D index (the anchor's is 7, the edges' 2 and 4).
    const struct {
        double omega;
        const char* why;
    } frequencies[] = {
        {anchor_omega, "the default anchor, 2^136279841 - 1 (D index 7)"},
        {scanner::sweep_omega(anchor_omega, scanner::default_window, scanner::default_steps, 0),
         "its window's lower edge (index 2)"},
        {scanner::sweep_omega(anchor_omega, scanner::default_window, scanner::default_steps,
                              scanner::default_steps - 1),
         "its window's upper edge (index 4)"},
        {nan, "NaN"},
        {0.0, "zero"},
        {-3.25, "a negative frequency"},
        {0.5, "D index 0"},
        {1.25, "D index 1"},
        {2.75, "D index 2"},
        {3.5, "D index 3"},
        {4.5, "D index 4, golden below phi^2"},
        {5.25, "D index 5"},
        {6.125, "D index 6, golden clamped"},
        {7.5, "D index 7"},
        {8.5, "D index 0 again, past 8"},
    };
    const MathArgument math[] = {
        {MathFunction::pow, phi, -8.5, "phi^-d_real at d_real 8.5"},
        {MathFunction::pow, 2.0, 0.5, "sqrt 2"},
        {MathFunction::pow, 0.75, 1.125, "r^((k + 1) / 8)"},
        {MathFunction::pow, 1e10, 31.5, "overflow to infinity"},
        {MathFunction::exp, 1.0, 0.0, "e"},
        {MathFunction::exp, -1.0, 0.0, "1 / e"},
        {MathFunction::exp, anchor_omega * scanner::ln_phi, 0.0, "phi^omega of the default anchor"},
        {MathFunction::exp, -745.0, 0.0, "the smallest subnormal"},
        {MathFunction::log, 2.0, 0.0, "ln 2"},
        {MathFunction::log, 10.0, 0.0, "ln 10"},
        {MathFunction::log, 195913472.0, 0.0, "near log_phi M of the default anchor"},
        {MathFunction::log, 0x1p-1074, 0.0, "the smallest subnormal"},
        {MathFunction::log10, 2.0, 0.0, "log10 2"},
        {MathFunction::log10, 1e22, 0.0, "exactly 22"},
        {MathFunction::log10, 0.1, 0.0, "the double nearest 0.1"},
        {MathFunction::log10, 8816943275038332655539391003781.0, 0.0,
         "the default anchor's 31 leading digits"},
        {MathFunction::sin, 1.0, 0.0, "sin 1"},
        {MathFunction::sin, 2.5, 0.0, "sin 2.5"},
        {MathFunction::sin, scanner::pi, 0.0, "sin of the double nearest pi"},
        {MathFunction::sin, 1e22, 0.0, "a large argument (Payne-Hanek)"},
        {MathFunction::cos, 1.0, 0.0, "cos 1"},
        {MathFunction::cos, 2.5, 0.0, "cos 2.5"},
        {MathFunction::cos, scanner::pi / 2.0, 0.0, "cos of the double nearest pi/2"},
        {MathFunction::cos, 1e22, 0.0, "a large argument (Payne-Hanek)"},
    };

    std::printf(
        "// Generated by scanner/tools/print_self_test_answers.cpp: do not edit by hand.\n"
        "// The answers of exponent_scanner --self-test, computed by this build on\n"
        "// Linux (x86-64, GCC, -ffp-contract=off).  Regenerate from the repository root:\n"
        "//   build/bin/print_self_test_answers > "
        "scanner/include/scanner/self_test_answers.hpp\n"
        "#pragma once\n\n"
        "#include <limits>\n\n"
        "#include \"scanner/self_test.hpp\"\n\n"
        "namespace scanner {\n\n"
        "namespace self_test_literals {\n"
        "inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();\n"
        "inline constexpr double inf = std::numeric_limits<double>::infinity();\n"
        "}  // namespace self_test_literals\n\n"
        "inline constexpr SelfTestAnswers stored_self_test_answers = [] {\n"
        "    using namespace self_test_literals;\n"
        "    using F = MathFunction;\n"
        "    return SelfTestAnswers{\n");

    std::printf(
        "        // The estimate's omega of each known Mersenne prime 2^p - 1.\n        {{\n");
    for (const scanner::KnownMersennePrime& prime : scanner::known_mersenne_primes) {
        const scanner::AnchorEstimate e =
            scanner::estimate_from_leading_digits(prime.digit_count, prime.leading_digits);
        std::printf("            {%lld, %s},\n", static_cast<long long>(prime.p),
                    literal(e.omega).c_str());
    }
    std::printf("        }},\n");
    std::printf("        // The anchor of the scores: the default anchor's omega.\n        %s,\n",
                literal(anchor_omega).c_str());

    std::printf(
        "        // omega, d_index, d_number, theta, phase, d_real, golden, radius, resonance,\n"
        "        // dn, score, p\n        {{\n");
    const scanner::LatticePoint anchor_point = scanner::lattice_point(anchor_omega);
    for (const auto& f : frequencies) {
        const scanner::LatticePoint pt = scanner::lattice_point(f.omega);
        const double dn = scanner::dn_builtin(pt.d_number, pt.radius, f.omega);
        const double score = scanner::resonance_score(pt, f.omega, dn, anchor_point, anchor_omega);
        std::printf("            // %s\n", f.why);
        std::printf("            {%s, %d, %d, %s, %s, %s,\n", literal(f.omega).c_str(), pt.d_index,
                    pt.d_number, literal(pt.theta).c_str(), literal(pt.phase).c_str(),
                    literal(pt.d_real).c_str());
        std::printf("             %s, %s, %s,\n", literal(pt.golden).c_str(),
                    literal(pt.radius).c_str(), literal(pt.resonance).c_str());
        std::printf("             %s, %s, %lld},\n", literal(dn).c_str(), literal(score).c_str(),
                    static_cast<long long>(scanner::exponent_from_omega(f.omega)));
    }
    std::printf("        }},\n");

    std::printf("        // function, x, y (pow only), correctly rounded result\n        {{\n");
    for (const MathArgument& m : math) {
        std::printf("            {F::%s, %s, %s, %s},  // %s\n", function_name(m.function),
                    literal(m.x).c_str(), literal(m.y).c_str(),
                    literal(evaluate(m.function, m.x, m.y)).c_str(), m.why);
    }
    std::printf("        }},\n    };\n}();\n\n}  // namespace scanner\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}
