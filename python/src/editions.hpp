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
