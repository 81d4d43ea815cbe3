// The index rule and linear_regression of dn_model on arbitrary doubles and
// counts, and the D_n operator of both editions on arbitrary arguments.
//
// The index rule must select PRIMES[(floor(x) + 50) rem 50] wherever floor(x)
// lies in [-50, 2147483597], the non-negative remainder of floor(x) mod 50 at
// other finite x and the first prime at NaN and infinities, with no undefined
// conversion anywhere.  linear_regression must read exactly n elements
// (the arrays are allocated to that size, so the address sanitizer sees any
// read beyond) and give, bit for bit, the sums of its edition in ascending
// order; the small counts give the stated NaN and -0.0 results.
#include <cstdint>
#include <memory>
#include <vector>

#include "dn_model.hpp"
#include "fuzz_support.hpp"

namespace {

using dn_model::PRIMES;
using dn_model::RegressionResult;

std::int32_t prime_by_rule(double x)
{
    const double i = std::floor(x);
    if (std::isnan(i) || std::isinf(i))
        return PRIMES[0];
    if (i >= -50.0 && i <= 2147483597.0) {
        const std::int32_t index = static_cast<std::int32_t>(i);
        return PRIMES[static_cast<std::size_t>((index + 50) % 50)];
    }
    if (std::fabs(i) < 9.0e18) {
        long long remainder = static_cast<long long>(i) % 50;
        if (remainder < 0)
            remainder += 50;
        return PRIMES[static_cast<std::size_t>(remainder)];
    }
    // |floor(x)| >= 9e18: an integer whose remainder needs more than 64 bits;
    // fmod is exact for doubles.
    double remainder = std::fmod(i, 50.0);
    if (remainder < 0.0)
        remainder += 50.0;
    return PRIMES[static_cast<std::size_t>(remainder)];
}

void check_index_rule(double x, double beta)
{
    const std::int32_t expected = prime_by_rule(x);
    FUZZ_CHECK(dn_model::prime_at_index(x) == expected, "prime_at_index(%.17g) = %d, expected %d",
               x, dn_model::prime_at_index(x), expected);
    FUZZ_CHECK(dn_model::micro_tuned::prime_product_index(x) == expected, "micro_tuned index rule");
    const double sum = x + beta;
    FUZZ_CHECK(dn_model::first_edition::prime_product_index(x, beta) ==
                   static_cast<double>(prime_by_rule(sum)),
               "first_edition index rule at %.17g + %.17g", x, beta);
}

// First edition: deviations from the means, three passes.
RegressionResult first_edition_sums(const double* x, const double* y, int n)
{
    double Sx = 0.0, Sy = 0.0;
    for (int i = 0; i < n; ++i)
        Sx += x[i];
    for (int i = 0; i < n; ++i)
        Sy += y[i];
    const double xbar = Sx / static_cast<double>(n);
    const double ybar = Sy / static_cast<double>(n);
    double Sxx = 0.0, Sxy = 0.0;
    for (int i = 0; i < n; ++i)
        Sxx += (x[i] - xbar) * (x[i] - xbar);
    for (int i = 0; i < n; ++i)
        Sxy += (y[i] - ybar) * (x[i] - xbar);
    const double slope = Sxy / Sxx;
    const double intercept = ybar - xbar * slope;
    double SStot = 0.0, SSres = 0.0;
    for (int i = 0; i < n; ++i)
        SStot += (y[i] - ybar) * (y[i] - ybar);
    for (int i = 0; i < n; ++i)
        SSres += (y[i] - (x[i] * slope + intercept)) * (y[i] - (x[i] * slope + intercept));
    const long long dof = static_cast<long long>(n) - 2;
    return {slope, intercept, 1.0 - SSres / SStot, std::sqrt(SSres / static_cast<double>(dof))};
}

// Micro-tuned edition: raw sums, two passes.
RegressionResult micro_tuned_sums(const double* x, const double* y, int n)
{
    const double count = static_cast<double>(n);
    double Sx = 0.0, Sxx = 0.0, Sy = 0.0, Sxy = 0.0;
    for (int i = 0; i < n; ++i)
        Sx += x[i];
    for (int i = 0; i < n; ++i)
        Sxx += x[i] * x[i];
    for (int i = 0; i < n; ++i)
        Sy += y[i];
    for (int i = 0; i < n; ++i)
        Sxy += x[i] * y[i];
    const double D = count * Sxx - Sx * Sx;
    const double slope = (count * Sxy - Sy * Sx) / D;
    const double intercept = (Sy - slope * Sx) / count;
    const double ybar = Sy / count;
    double SStot = 0.0, SSres = 0.0;
    for (int i = 0; i < n; ++i)
        SStot += (y[i] - ybar) * (y[i] - ybar);
    for (int i = 0; i < n; ++i)
        SSres += (y[i] - (x[i] * slope + intercept)) * (y[i] - (x[i] * slope + intercept));
    return {slope, intercept, 1.0 - SSres / SStot, std::sqrt(SSres / (count - 2.0))};
}

void check_same(const RegressionResult& got, const RegressionResult& expected, const char* edition,
                int n)
{
    FUZZ_CHECK(fuzz::same_value(got.slope, expected.slope) &&
                   fuzz::same_value(got.intercept, expected.intercept) &&
                   fuzz::same_value(got.r_squared, expected.r_squared) &&
                   fuzz::same_value(got.std_err, expected.std_err),
               "%s, n = %d: (%.17g, %.17g, %.17g, %.17g), expected (%.17g, %.17g, %.17g, %.17g)",
               edition, n, got.slope, got.intercept, got.r_squared, got.std_err, expected.slope,
               expected.intercept, expected.r_squared, expected.std_err);
    if (n <= 0) {
        FUZZ_CHECK(std::isnan(got.slope) && std::isnan(got.intercept) &&
                       std::isnan(got.r_squared) && got.std_err == 0.0 && std::signbit(got.std_err),
                   "%s, n = %d: not NaN, NaN, NaN, -0", edition, n);
    } else if (n == 1) {
        FUZZ_CHECK(std::isnan(got.slope) && std::isnan(got.intercept) &&
                       std::isnan(got.r_squared) && std::isnan(got.std_err),
                   "%s, n = 1: not all NaN", edition);
    }
}

void check_regression(FuzzedDataProvider& input)
{
    // The count: mostly small, sometimes any 32-bit value (non-positive ones
    // must read nothing; positive ones are capped to the values supplied).
    int n = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-3, 40)
                                : input.ConsumeIntegral<int>();
    std::vector<double> values;
    while (input.remaining_bytes() > 0 && values.size() < 2 * 64)
        values.push_back(fuzz::consume_double(input));
    const int available = static_cast<int>(values.size() / 2);
    if (n > available)
        n = available;
    const std::size_t length = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Exactly n elements each, so that any read beyond is caught.
    std::unique_ptr<double[]> x(new double[length]);
    std::unique_ptr<double[]> y(new double[length]);
    for (std::size_t i = 0; i < length; ++i) {
        x[i] = values[2 * i];
        y[i] = values[2 * i + 1];
    }
    check_same(dn_model::first_edition::linear_regression(x.get(), y.get(), n),
               first_edition_sums(x.get(), y.get(), n), "first_edition", n);
    check_same(dn_model::micro_tuned::linear_regression(x.get(), y.get(), n),
               micro_tuned_sums(x.get(), y.get(), n), "micro_tuned", n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const double a = fuzz::consume_double(input);
    const double b = fuzz::consume_double(input);
    check_index_rule(a, b);
    check_index_rule(b, a);

    // D_n on arbitrary arguments: nothing to compare, only no undefined
    // behaviour; the first edition's radicand bound keeps sqrt(R) >= sqrt(1e-15).
    const double r = fuzz::consume_double(input);
    const double k = fuzz::consume_double(input);
    const double Omega = fuzz::consume_double(input);
    const double base = fuzz::consume_double(input);
    const double first = dn_model::first_edition::D_n(a, b, r, k, Omega, base);
    const double tuned = dn_model::micro_tuned::D_n(a, b, r, k, Omega, base);
    (void)tuned;
    const double r_to_k = std::pow(r, k);
    if (r_to_k > 1e-250 && r_to_k < 1e250) {  // normal results: the relative bound holds
        FUZZ_CHECK(first >= 3.162277660168379e-08 * r_to_k * (1.0 - 1e-15),
                   "first_edition D_n %.17g below its bound", first);
    }
    (void)dn_model::fibonacci_real(a);

    check_regression(input);
    return 0;
}
