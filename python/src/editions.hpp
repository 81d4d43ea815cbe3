// What the two editions' Python modules share: the binding of the z
// functions, D_n and linear_regression over an edition's own KrelParams.
// Each edition supplies its functions and their docstrings as a table.
#pragma once

#include "elementwise.hpp"
#include "records.hpp"

#include "dn_model.hpp"

#include <pybind11/stl.h>

#include <optional>

namespace dn_python {

// A function of z and the record: Omega_z, ..., distance_modulus.
template <typename Params>
struct ZFunction {
    const char* name;
    double (*function)(double, Params);
    const char* doc;
};

// The record a call uses: the one given, or the framework's fitted values.
template <typename Params>
Params chosen(const std::optional<Params>& p, Params (*generate)())
{
    return p ? *p : generate();
}

template <typename Params, std::size_t N>
void bind_z_functions(py::module_& m, const std::array<ZFunction<Params>, N>& table,
                      Params (*generate)())
{
    for (const auto& entry : table) {
        const auto function = entry.function;
        m.def(
            entry.name,
            [function, generate](const py::object& z, const std::optional<Params>& p) {
                const Params q = chosen(p, generate);
                return elementwise_z(z, [function, &q](double x) { return function(x, q); });
            },
            py::arg("z"), py::arg("p") = py::none(), entry.doc);
    }
}

// The array distances of an edition (dn_model/distances.hpp).
template <typename Params>
using ArrayDistances = void (*)(const double*, std::size_t, const Params&,
                                const dn_model::DistanceArrays&);

// One of the array distances: its name, the output it fills and its docstring.
struct ArrayFunction {
    const char* name;
    double* dn_model::DistanceArrays::*output;
    const char* doc;
};

// comoving_distances, luminosity_distances and distance_moduli of z (a
// number or an array of any shape, out of order, repeated) in one pass, the
// GIL released; a redshift outside 0 < z <= 1100 raises ValueError (the
// library's std::domain_error) and nothing is returned.
template <typename Params, std::size_t N>
void bind_array_distances(py::module_& m, const std::array<ArrayFunction, N>& table,
                          ArrayDistances<Params> distances, Params (*generate)())
{
    for (const auto& entry : table) {
        const auto output = entry.output;
        m.def(
            entry.name,
            [output, distances, generate](const py::object& z, const std::optional<Params>& p) {
                const Params q = chosen(p, generate);
                const DoubleArray zs = real_array(z, "z");
                py::array_t<double> result(
                    std::vector<py::ssize_t>(zs.shape(), zs.shape() + zs.ndim()));
                dn_model::DistanceArrays out;
                out.*output = result.mutable_data();
                {
                    py::gil_scoped_release unlocked;
                    distances(zs.data(), static_cast<std::size_t>(zs.size()), q, out);
                }
                if (is_number(z)) {
                    return py::object(py::float_(*result.data()));
                }
                return py::object(std::move(result));
            },
            py::arg("z"), py::arg("p") = py::none(), entry.doc);
    }
}

using DnFunction = double (*)(double, double, double, double, double, double);

void bind_D_n(py::module_& m, DnFunction D_n, const char* doc);

using RegressionFunction = dn_model::RegressionResult (*)(const double*, const double*, int);

void bind_linear_regression(py::module_& m, RegressionFunction linear_regression, const char* doc);

// Every edition module gets its record class, generate_krel_params and the
// shared names of the package under one spelling.
void bind_first_edition(py::module_& m);
void bind_micro_tuned(py::module_& m);
void bind_shared(py::module_& m);
void bind_cr(py::module_& m);
void bind_sn(py::module_& m);
void bind_probes(py::module_& m);

}  // namespace dn_python
