// The names both editions share: PRIMES, prime_at_index, fibonacci_real,
// a_of_z, the golden-ratio constants and RegressionResult.
#include "editions.hpp"

namespace dn_python {

namespace {

using dn_model::RegressionResult;

// The array size, 4, is repeated as the template argument of RecordBinding in bind_shared, so a
// new field changes both. A row pairs the Python name with a member pointer and its help text.
constexpr std::array<Field<RegressionResult>, 4> regression_fields = {{
    {"slope", &RegressionResult::slope, "Slope of y = slope * x + intercept (y per unit of x)."},
    {"intercept", &RegressionResult::intercept, "Intercept (units of y)."},
    {"r_squared", &RegressionResult::r_squared, "1 - SSres / SStot (dimensionless)."},
    {"std_err", &RegressionResult::std_err, "sqrt(SSres / (n - 2)) (units of y)."},
}};

}  // namespace

void bind_shared(py::module_& m)
{
    // Python reads __module__ to print the class's full name and to find it again by import, so
    // the class is shown under dn_model.
    RecordBinding<RegressionResult, 4>("RegressionResult", regression_fields, nullptr)
        .bind(m, "Result of linear_regression: slope, intercept, r_squared and std_err.")
        .attr("__module__") = "dn_model";

    // The entries are copied into a tuple, which Python code cannot alter; the C++ table that
    // prime_at_index reads stays apart from it.
    py::tuple primes(dn_model::PRIMES.size());
    for (std::size_t i = 0; i < dn_model::PRIMES.size(); ++i) {
        primes[i] = dn_model::PRIMES[i];
    }
    m.attr("PRIMES") = primes;
    m.attr("phi") = dn_model::phi;
    m.attr("inv_phi") = dn_model::inv_phi;
    m.attr("sqrt5") = dn_model::sqrt5;
    m.attr("pi") = dn_model::pi;

    m.def(
        "a_of_z", [](const py::object& z) { return elementwise_z(z, &dn_model::a_of_z); },
        py::arg("z"), "Scale factor a = 1 / (z + 1) (dimensionless); z a number or an array.");
    m.def(
        "fibonacci_real",
        [](const py::object& n) {
            // With one input, the callback gets an array of length one, and v[0] is the current n.
            return elementwise<double, 1>({{{"n", n}}}, [](const std::array<double, 1>& v) {
                return dn_model::fibonacci_real(v[0]);
            });
        },
        py::arg("n"),
        "Binet's formula at a real index: F(n) = (phi^n - inv_phi^n * cos(n pi)) / sqrt5\n"
        "(dimensionless).  Whole n give the Fibonacci numbers up to rounding\n"
        "(F(10) = 55.000000000000014); n a number or an array.");
    m.def(
        "prime_at_index",
        [](const py::object& x) {
            // The int32_t argument sets the type of the results, while x itself arrives as a
            // double so that fractions reach the floor. By the rule below, x = -0.5 floors to -1
            // and picks index 49.
            return elementwise<std::int32_t, 1>({{{"x", x}}}, [](const std::array<double, 1>& v) {
                return dn_model::prime_at_index(v[0]);
            });
        },
        py::arg("x"),
        "PRIMES[floor(x) mod 50] (the non-negative remainder); NaN and infinities give 2.\n"
        "x a number (int result) or an array (int32 array).");
}

}  // namespace dn_python
