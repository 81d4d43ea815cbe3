/*
 * Adds D_n and linear_regression to a Python module over function pointers the caller passes in,
 * so one binding serves whichever edition supplies them. D_n goes through elementwise, which
 * broadcasts its six arguments; linear_regression checks its two arrays itself and makes a single
 * call on them.
 */
#include "editions.hpp"

#include <climits>

namespace dn_python {

void bind_D_n(py::module_& m, DnFunction D_n, const char* doc)
{
    m.def(
        "D_n",
        [D_n](const py::object& n, const py::object& beta, const py::object& r, const py::object& k,
              const py::object& Omega, const py::object& base) {
            return elementwise<double, 6>(
                {{{"n", n}, {"beta", beta}, {"r", r}, {"k", k}, {"Omega", Omega}, {"base", base}}},
                [D_n](const std::array<double, 6>& v) {
                    return D_n(v[0], v[1], v[2], v[3], v[4], v[5]);
                });
        },
        py::arg("n"), py::arg("beta"), py::arg("r"), py::arg("k"), py::arg("Omega"),
        py::arg("base"), doc);
}

void bind_linear_regression(py::module_& m, RegressionFunction linear_regression, const char* doc)
{
    m.def(
        "linear_regression",
        [linear_regression](const py::object& x, const py::object& y) {
            const DoubleArray xs = real_array(x, "x");
            const DoubleArray ys = real_array(y, "y");
            if (xs.ndim() != 1 || ys.ndim() != 1 || xs.size() != ys.size()) {
                throw py::value_error(
                    "linear_regression needs x and y as 1-d arrays of one length, got shapes " +
                    shape_text(xs) + " and " + shape_text(ys));
            }
            // The count is passed on as an int, so a longer array must be refused before the cast
            // below could change its length.
            if (xs.size() > INT_MAX) {
                throw py::value_error("linear_regression takes at most 2147483647 points");
            }
            const int n = static_cast<int>(xs.size());
            // Declared after xs and ys, so the GIL is held again before they are destroyed and
            // drop their references.
            py::gil_scoped_release unlocked;
            return linear_regression(xs.data(), ys.data(), n);
        },
        py::arg("x"), py::arg("y"), doc);
}

}  // namespace dn_python
