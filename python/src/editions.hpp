// What the two editions' Python modules share: the binding of the z
// functions, D_n and linear_regression over an edition's own KrelParams.
// Each edition supplies its functions and their docstrings as a table.
#pragma once

#include "elementwise.hpp"
#include "records.hpp"

#include "dn_model.hpp"

#include <pybind11/stl.h>

#include <optional>
#include <string>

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

// distance_modulus's docstring, the same in both editions.
inline constexpr const char* distance_modulus_doc =
    "mu(z) = log10(d_L(z) [Mpc]) * 5 + 25, mag, from luminosity_distance.\n\n"
    "The bits of the C++ library and of the reports, element by element: 1001 nodes\n"
    "(about 150 us) per redshift.  For many redshifts distance_moduli is some 1000 times\n"
    "as fast, within 2e-7 mag of this for z <= 2.5.\n"
    "mu(0) = -inf; NaN for -1 < z < 0.\n"
    "z: redshift, a number or an array; p: KrelParams (default: the fitted record).";

// The array distances of an edition (dn_model/distances.hpp).
template <typename Params>
using ArrayDistances = void (*)(const double*, std::size_t, const Params&,
                                const dn_model::DistanceArrays&);

// One of the array distances: its name, the output it fills and the first
// paragraph of its docstring.
struct ArrayFunction {
    const char* name;
    double* dn_model::DistanceArrays::*output;
    const char* summary;
};

// Both editions' array distances; their docstrings end in array_note.
inline constexpr std::array<ArrayFunction, 3> array_functions = {{
    {"comoving_distances", &dn_model::DistanceArrays::comoving,
     "D_M(z) = integral_0^z c(z') / H(z') dz', Mpc, at many redshifts at once."},
    {"luminosity_distances", &dn_model::DistanceArrays::luminosity,
     "d_L(z) = (z + 1) * D_M(z), Mpc, at many redshifts at once; for arrays."},
    {"distance_moduli", &dn_model::DistanceArrays::modulus,
     "mu(z) = log10(d_L(z) [Mpc]) * 5 + 25, mag, at many redshifts at once; for arrays."},
}};
inline constexpr const char* array_note =
    "One pass of fixed Gauss-Legendre panels (24 nodes to a panel of 0.625 in ln(1 + z);\n"
    "c/H from one exp per power at 48 nodes up to z = 2.49, 288 up to 1100), then each\n"
    "redshift's own partial panel: 10^6 redshifts take about 0.08 s, in any order.  Within 1e-12 "
    "mag of the exact integral; not the bits of the 1001-node\n"
    "trapezoid of distance_modulus, which lies up to 2e-7 mag above it for z <= 2.5 and\n"
    "further beyond.  A value depends on its own redshift alone, not on the others given.\n"
    "z: a number or an array of any shape, every element in 0 < z <= 1100 (else\n"
    "ValueError, naming the first one); p: KrelParams (default: the fitted record).";

// comoving_distances, luminosity_distances and distance_moduli of z (a
// number or an array of any shape, out of order, repeated) in one pass, the
// GIL released; a redshift outside 0 < z <= 1100 raises ValueError (the
// library's std::domain_error) and nothing is returned.
template <typename Params>
void bind_array_distances(py::module_& m, ArrayDistances<Params> distances, Params (*generate)())
{
    for (const auto& entry : array_functions) {
        const std::string doc = std::string(entry.summary) + "\n\n" + array_note;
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
            py::arg("z"), py::arg("p") = py::none(), doc.c_str());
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
