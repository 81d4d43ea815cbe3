// dn_model.cr: the correctly rounded functions of portable_math.
#include "editions.hpp"

#include "portable_math.hpp"

namespace dn_python {

namespace {

struct UnaryFunction {
    const char* name;
    double (*function)(double);
    const char* doc;
};

// A new one-argument function needs only a row here and the count raised to match; a count above
// the number of rows would leave null entries for bind_cr to register.
constexpr std::array<UnaryFunction, 5> unary_functions = {{
    {"exp", &portable_math::exp_cr, "e^x correctly rounded; x a number or an array."},
    {"log", &portable_math::log_cr,
     "Natural logarithm ln(x) correctly rounded; x a number or an array."},
    {"log10", &portable_math::log10_cr, "log10(x) correctly rounded; x a number or an array."},
    {"sin", &portable_math::sin_cr,
     "sin(x), x in radians, correctly rounded; x a number or an array."},
    {"cos", &portable_math::cos_cr,
     "cos(x), x in radians, correctly rounded; x a number or an array."},
}};

}  // namespace

void bind_cr(py::module_& m)
{
    for (const auto& entry : unary_functions) {
        // The registered lambda is called long after the loop, so it captures a copy of the
        // function pointer and not the loop's reference.
        const auto function = entry.function;
        m.def(
            entry.name,
            [function](const py::object& x) {
                return elementwise<double, 1>(
                    {{{"x", x}}},
                    [function](const std::array<double, 1>& v) { return function(v[0]); });
            },
            py::arg("x"), entry.doc);
    }
    // Bound apart from the table, whose pointer type takes a single double.
    m.def(
        "pow",
        [](const py::object& x, const py::object& y) {
            // The order of the pairs must match the indices of v: pow(2, 3) calls pow_cr(2, 3),
            // giving 8, not 9.
            return elementwise<double, 2>(
                {{{"x", x}, {"y", y}}},
                [](const std::array<double, 2>& v) { return portable_math::pow_cr(v[0], v[1]); });
        },
        py::arg("x"), py::arg("y"),
        "x^y correctly rounded, with the special cases of IEEE 754 pow; x and y numbers or\n"
        "arrays, broadcast as in NumPy.");
}

}  // namespace dn_python
