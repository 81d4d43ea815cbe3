// Prints x, y and pow(x, y), then x and log10(x), exp(x), log(x), sin(x)
// and cos(x), in hexadecimal for the reference rows and 100,000
// reproducible random arguments each, one line per call.  With "runtime" as
// argument it prints the C runtime's functions instead of pow_cr, log10_cr,
// exp_cr, log_cr, sin_cr and cos_cr.  Comparing the output of a Linux and a
// Windows build byte for byte shows whether the two agree.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "portable_math.hpp"
#include "random_arguments.hpp"
#include "reference_values.hpp"
#include "trig_reference_values.hpp"

int main(int argc, char** argv)
{
    const bool runtime = argc > 1 && std::strcmp(argv[1], "runtime") == 0;
    const auto power = [runtime](double x, double y) {
        return runtime ? std::pow(x, y) : portable_math::pow_cr(x, y);
    };
    const auto log10 = [runtime](double x) {
        return runtime ? std::log10(x) : portable_math::log10_cr(x);
    };
    const auto exp = [runtime](double x) {
        return runtime ? std::exp(x) : portable_math::exp_cr(x);
    };
    const auto log = [runtime](double x) {
        return runtime ? std::log(x) : portable_math::log_cr(x);
    };
    const auto sin = [runtime](double x) {
        return runtime ? std::sin(x) : portable_math::sin_cr(x);
    };
    const auto cos = [runtime](double x) {
        return runtime ? std::cos(x) : portable_math::cos_cr(x);
    };

    for (const auto& row : reference_values::pow_rows) {
        std::printf("pow %a %a %a\n", row.x, row.y, power(row.x, row.y));
    }
    random_arguments::Generator g(5);
    for (int i = 0; i < 100000; ++i) {
        const auto [x, y] = random_arguments::pow_arguments(g, i);
        std::printf("pow %a %a %a\n", x, y, power(x, y));
    }
    for (const auto& row : reference_values::log10_rows) {
        std::printf("log10 %a %a\n", row.x, log10(row.x));
    }
    for (int i = 0; i < 100000; ++i) {
        const double x = random_arguments::log10_argument(g, i);
        std::printf("log10 %a %a\n", x, log10(x));
    }
    for (const auto& row : reference_values::exp_rows) {
        std::printf("exp %a %a\n", row.x, exp(row.x));
    }
    for (int i = 0; i < 100000; ++i) {
        const double x = i % 2 == 0 ? g.uniform(-746.0, 710.0) : g.uniform(-2.0, 2.0);
        std::printf("exp %a %a\n", x, exp(x));
    }
    for (const auto& row : reference_values::log_rows) {
        std::printf("log %a %a\n", row.x, log(row.x));
    }
    for (int i = 0; i < 100000; ++i) {
        const double x = random_arguments::log10_argument(g, i);
        std::printf("log %a %a\n", x, log(x));
    }
    for (const auto& row : trig_reference_values::rows) {
        std::printf("sin %a %a\n", row.x, sin(row.x));
        std::printf("cos %a %a\n", row.x, cos(row.x));
    }
    for (int i = 0; i < 100000; ++i) {
        const double x = random_arguments::trig_argument(g, i);
        std::printf("sin %a %a\n", x, sin(x));
        std::printf("cos %a %a\n", x, cos(x));
    }
    return 0;
}
