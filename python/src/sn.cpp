// dn_model.sn: the supernova fit of hubble_fit (library sn_fit) from
// Python.  Its InputError arrives as dn_model.sn.InputError, a ValueError
// with the same message hubble_fit prints after "hubble_fit: ".
#include "editions.hpp"
#include "parameter_values.hpp"

#include "sn_fit/dataset.hpp"
#include "sn_fit/distance.hpp"
#include "sn_fit/fit.hpp"
#include "sn_fit/input_error.hpp"
#include "sn_fit/models.hpp"

#include <pybind11/eigen.h>

#include <cmath>
#include <memory>

namespace dn_python {

namespace {

using sn_fit::Dataset;
using sn_fit::Model;
using ModelPtr = std::shared_ptr<Model>;

py::array_t<double> to_array(const std::vector<double>& values)
{
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

std::vector<double> to_vector(const py::handle& value, const char* name)
{
    const DoubleArray a = real_array(value, name);
    if (a.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be a 1-d array");
    }
    return std::vector<double>(a.data(), a.data() + a.size());
}

// A file name from a str or an os.PathLike (pathlib.Path).
std::string path_of(const py::handle& value)
{
    try {
        return py::module_::import("os").attr("fspath")(value).cast<std::string>();
    } catch (const py::error_already_set&) {
        throw py::type_error("a file name must be a str or a path, got " +
                             py::repr(value).cast<std::string>());
    } catch (const py::cast_error&) {
        throw py::type_error("a file name must be a str or a path, got bytes");
    }
}

std::vector<std::string> names_of(const py::handle& value)
{
    if (py::isinstance<py::str>(value)) {
        throw py::type_error("free must be a list of parameter names, such as ['beta', 'gamma']");
    }
    try {
        return value.cast<std::vector<std::string>>();
    } catch (const py::cast_error&) {
        throw py::type_error("free must be a list of parameter names, such as ['beta', 'gamma']");
    }
}

// A table made from arrays holds what read_table would accept from a file.
sn_fit::Table table_of(const py::object& z, const py::object& mu, const py::object& err,
                       const py::object& zhel, const std::string& source)
{
    sn_fit::Table t{source, to_vector(z, "z"), {}, to_vector(mu, "mu"), to_vector(err, "err")};
    t.zhel = zhel.is_none() ? t.z : to_vector(zhel, "zhel");
    const std::size_t n = t.z.size();
    if (n == 0 || t.mu.size() != n || t.err.size() != n || t.zhel.size() != n) {
        throw sn_fit::InputError(source +
                                 ": z, zhel, mu and err must be of one length, at least 1");
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::string row = source + ": row " + std::to_string(i) + ": ";
        if (!std::isfinite(t.z[i]) || !std::isfinite(t.zhel[i]) || !std::isfinite(t.mu[i]) ||
            !std::isfinite(t.err[i])) {
            throw sn_fit::InputError(row + "a value that is not a finite number");
        }
        if (t.z[i] <= 0.0) {
            throw sn_fit::InputError(row + "z must be > 0");
        }
        if (t.zhel[i] <= -1.0) {
            throw sn_fit::InputError(row + "zhel must be > -1");
        }
        if (t.err[i] <= 0.0) {
            throw sn_fit::InputError(row + "err must be > 0");
        }
    }
    return t;
}

sn_fit::ColumnMap columns_of(const py::object& columns)
{
    if (columns.is_none()) {
        return {};
    }
    if (py::isinstance<py::str>(columns)) {
        return sn_fit::parse_columns(columns.cast<std::string>());
    }
    if (!py::isinstance<py::dict>(columns)) {
        throw py::type_error(
            "columns must be a dict such as {'z': 'zcmb', 'mu': 'mb'} or a text "
            "such as 'z=zcmb,mu=mb'");
    }
    std::string text;
    for (const auto& item : columns.cast<py::dict>()) {
        text += text.empty() ? "" : ",";
        text += py::str(item.first).cast<std::string>() + "=" +
                py::str(item.second).cast<std::string>();
    }
    return sn_fit::parse_columns(text);
}

// The values of every parameter of the model: the stored ones, changed by a
// dict or a record (KrelParams) by name, or all of them as a sequence.
std::vector<double> values_of(const Model& model, const py::object& params)
{
    std::vector<double> values = model.stored_values();
    if (params.is_none()) {
        return values;
    }
    py::object named = params;
    if (py::hasattr(params, "to_dict")) {
        named = params.attr("to_dict")();
    }
    if (py::isinstance<py::dict>(named)) {
        for (const auto& item : named.cast<py::dict>()) {
            const std::string name = py::str(item.first);
            values[sn_fit::parameter_index(model, name)] =
                field_value(item.second, model.name().c_str(), name.c_str());
        }
        return values;
    }
    std::vector<double> given = to_vector(params, "params");
    if (given.size() != values.size()) {
        throw py::value_error("params: " + model.name() + " has " + std::to_string(values.size()) +
                              " parameters, got " + std::to_string(given.size()) + " values");
    }
    return given;
}

std::string estimate_repr(const sn_fit::Estimate& e)
{
    return "Estimate(name=" + py::repr(py::str(e.name)).cast<std::string>() +
           ", value=" + py::repr(py::float_(e.value)).cast<std::string>() +
           ", error=" + py::repr(py::float_(e.error)).cast<std::string>() + ")";
}

// The folder of the shipped Pantheon files: where the package finds it
// (dn_model._shipped_data_directory, relative to the package's own folder),
// else where the programs do.  Empty when neither has it.
std::string shipped_data_directory()
{
    const py::object found =
        py::module_::import("dn_model").attr("_shipped_data_directory")("pantheon");
    return found.is_none() ? sn_fit::shipped_data_directory() : found.cast<std::string>();
}

void bind_data(py::module_& m)
{
    py::class_<sn_fit::Table>(m, "Table",
                              "Supernova rows: z (CMB frame), zhel (heliocentric), mu (peak "
                              "magnitude m = mu + M, or distance modulus; mag) and err (mag).")
        .def(py::init(&table_of), py::arg("z"), py::arg("mu"), py::arg("err"),
             py::arg("zhel") = py::none(), py::arg("source") = "arrays",
             "Rows from arrays; zhel defaults to z.  Checked as read_table checks a file.")
        .def_readonly("source", &sn_fit::Table::source)
        .def_property_readonly("z", [](const sn_fit::Table& t) { return to_array(t.z); })
        .def_property_readonly("zhel", [](const sn_fit::Table& t) { return to_array(t.zhel); })
        .def_property_readonly("mu", [](const sn_fit::Table& t) { return to_array(t.mu); })
        .def_property_readonly("err", [](const sn_fit::Table& t) { return to_array(t.err); })
        .def("__len__", [](const sn_fit::Table& t) { return t.z.size(); })
        .def("__repr__", [](const sn_fit::Table& t) {
            return "<Table " + t.source + ": " + std::to_string(t.z.size()) + " rows>";
        });

    m.def(
        "read_table",
        [](const py::object& path, const py::object& columns) {
            return sn_fit::read_table(path_of(path), columns_of(columns));
        },
        py::arg("path"), py::arg("columns") = py::none(),
        "Reads a whitespace- or comma-separated table with a header row.\n\n"
        "columns maps z, zhel, mu and err to header names, as a dict or as 'z=NAME,mu=NAME';\n"
        "the defaults are the lcparam files' zcmb, zhel, mb and dmb.  Raises InputError\n"
        "(a ValueError) for a file that cannot be read, a missing column, a bad row.");
    m.def(
        "read_covariance",
        [](const py::object& path) { return sn_fit::read_covariance(path_of(path)); },
        py::arg("path"),
        "Reads a covariance file (the count N, then N x N values, mag^2) as an N x N array.");

    py::class_<Dataset, std::shared_ptr<Dataset>>(
        m, "Dataset",
        "A table with its full covariance C = diag(err^2) + systematic (mag^2), factored once.")
        .def(py::init([](const sn_fit::Table& table, const py::object& systematic,
                         const std::string& source) {
                 if (systematic.is_none()) {
                     return std::make_shared<Dataset>(table);
                 }
                 const DoubleArray a = real_array(systematic, "systematic");
                 if (a.ndim() != 2) {
                     throw py::value_error("systematic must be a 2-d array");
                 }
                 const Eigen::MatrixXd matrix = Eigen::Map<
                     const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
                     a.data(), a.shape(0), a.shape(1));
                 return std::make_shared<Dataset>(table, &matrix, source);
             }),
             py::arg("table"), py::arg("systematic") = py::none(), py::arg("source") = "",
             "Raises InputError when the systematic matrix does not match the table or C is\n"
             "not positive definite.")
        .def_property_readonly("table", &Dataset::table)
        .def_property_readonly("covariance", &Dataset::covariance)
        .def_property_readonly("covariance_source", &Dataset::covariance_source)
        .def("__len__", &Dataset::size)
        .def("__repr__", [](const Dataset& d) {
            return "<Dataset " + d.table().source + ": " + std::to_string(d.size()) + " rows" +
                   (d.covariance_source().empty() ? std::string()
                                                  : ", covariance " + d.covariance_source()) +
                   ">";
        });
    m.def(
        "load",
        [](const py::object& data, const py::object& covariance, const py::object& columns) {
            sn_fit::Table table = sn_fit::read_table(path_of(data), columns_of(columns));
            if (covariance.is_none()) {
                return std::make_shared<Dataset>(std::move(table));
            }
            const std::string path = path_of(covariance);
            const Eigen::MatrixXd systematic = sn_fit::read_covariance(path);
            return std::make_shared<Dataset>(std::move(table), &systematic, path);
        },
        py::arg("data"), py::arg("covariance") = py::none(), py::arg("columns") = py::none(),
        "A Dataset from a table file and, optionally, a systematic covariance file, as\n"
        "hubble_fit reads them.");
    m.def(
        "shipped_binned_dataset",
        []() {
            return std::make_shared<Dataset>(
                sn_fit::shipped_binned_dataset(shipped_data_directory()));
        },
        "The shipped Pantheon data: 40 redshift bins with their systematic covariance.");
    m.def(
        "shipped_data_directory",
        []() -> py::object {
            const std::string dir = shipped_data_directory();
            return dir.empty() ? py::object(py::none()) : py::object(py::str(dir));
        },
        "The folder of the shipped Pantheon files (lcparam_DS17f.txt, sys_DS17f.txt,\n"
        "lcparam_full_long.txt, PROVENANCE.md), or None when it cannot be found.");
}

void bind_models(py::module_& m)
{
    py::class_<Model, ModelPtr>(m, "Model", "A cosmology whose distance moduli a fit compares.")
        .def_property_readonly("name", &Model::name)
        .def_property_readonly("parameter_names", &Model::parameter_names)
        .def_property_readonly("stored_values",
                               [](const Model& model) {
                                   py::dict d;
                                   const auto values = model.stored_values();
                                   for (std::size_t i = 0; i < values.size(); ++i) {
                                       d[py::str(model.parameter_names()[i])] = values[i];
                                   }
                                   return d;
                               })
        .def_property_readonly("default_free", &Model::default_free)
        .def("__repr__", [](const Model& model) { return "<Model " + model.name() + ">"; });
    m.def(
        "flat_lcdm", []() { return ModelPtr(sn_fit::flat_lcdm()); },
        "Flat LambdaCDM: H = H0 sqrt(Om (1+z)^3 + 1 - Om) km/s/Mpc; parameters Om, H0.");
    m.def(
        "first_edition", []() { return ModelPtr(sn_fit::first_edition()); },
        "The first edition's c(z)/H(z); parameters those of first_edition.KrelParams.");
    m.def(
        "micro_tuned", []() { return ModelPtr(sn_fit::micro_tuned()); },
        "The micro-tuned edition's c(z)/H(z); parameters those of micro_tuned.KrelParams.");

    py::class_<sn_fit::Estimate>(m, "Estimate", "A fitted parameter.")
        .def_readonly("name", &sn_fit::Estimate::name)
        .def_readonly("value", &sn_fit::Estimate::value)
        .def_readonly("error", &sn_fit::Estimate::error, "From the curvature, (J^T J)^-1.")
        .def_readonly("lower", &sn_fit::Estimate::lower,
                      "One free parameter: where chi^2 rises by 1 below; NaN otherwise.")
        .def_readonly("upper", &sn_fit::Estimate::upper,
                      "One free parameter: where chi^2 rises by 1 above; NaN otherwise.")
        .def("__repr__", &estimate_repr);

    py::class_<sn_fit::FitResult>(m, "FitResult",
                                  "A fit with M marginalised: chi^2, AIC = chi2 + 2k and\n"
                                  "BIC = chi2 + k ln n, k counting M.")
        .def_readonly("model", &sn_fit::FitResult::model)
        .def_readonly("free", &sn_fit::FitResult::free)
        .def_property_readonly("values",
                               [](const sn_fit::FitResult& f) { return to_array(f.values); })
        .def_readonly("M", &sn_fit::FitResult::M,
                      "Best absolute magnitude, mag, for the model's H0.")
        .def_readonly("chi2", &sn_fit::FitResult::chi2)
        .def_readonly("n", &sn_fit::FitResult::n)
        .def_readonly("k", &sn_fit::FitResult::k)
        .def_readonly("chi2_per_dof", &sn_fit::FitResult::chi2_per_dof)
        .def_readonly("aic", &sn_fit::FitResult::aic)
        .def_readonly("bic", &sn_fit::FitResult::bic)
        .def_readonly("evaluations", &sn_fit::FitResult::evaluations)
        .def("__repr__", [](const sn_fit::FitResult& f) {
            std::string free;
            for (const auto& e : f.free) {
                free += (free.empty() ? "" : ", ") + estimate_repr(e);
            }
            return "FitResult(model=" + py::repr(py::str(f.model)).cast<std::string>() +
                   ", free=[" + free + "], M=" + py::repr(py::float_(f.M)).cast<std::string>() +
                   ", chi2=" + py::repr(py::float_(f.chi2)).cast<std::string>() +
                   ", n=" + std::to_string(f.n) + ", k=" + std::to_string(f.k) +
                   ", aic=" + py::repr(py::float_(f.aic)).cast<std::string>() +
                   ", bic=" + py::repr(py::float_(f.bic)).cast<std::string>() + ")";
        });
}

void bind_fits(py::module_& m)
{
    m.def(
        "chi2",
        [](const ModelPtr& model, const py::object& params, const Dataset& data) {
            const std::vector<double> values = values_of(*model, params);
            py::gil_scoped_release unlocked;
            return sn_fit::chi2(*model, values, data).chi2;
        },
        py::arg("model"), py::arg("params"), py::arg("dataset"),
        "chi^2 = A - B^2 / E with M marginalised (r = mu - mu_model, A = r^T C^-1 r,\n"
        "B = 1^T C^-1 r, E = 1^T C^-1 1); dimensionless.\n\n"
        "params: None (the stored values), a dict or a KrelParams (the named values over\n"
        "the stored ones) or a sequence of every parameter's value.");
    m.def(
        "best_M",
        [](const ModelPtr& model, const py::object& params, const Dataset& data) {
            const std::vector<double> values = values_of(*model, params);
            py::gil_scoped_release unlocked;
            return sn_fit::chi2(*model, values, data).M;
        },
        py::arg("model"), py::arg("params"), py::arg("dataset"),
        "The absolute magnitude M = B / E (mag) that minimises chi^2 at these parameters.");
    m.def(
        "fit",
        [](const ModelPtr& model, const Dataset& data, const py::object& free,
           const py::object& start) {
            const std::vector<std::string> names =
                free.is_none() ? model->default_free() : names_of(free);
            const std::vector<double> values = values_of(*model, start);
            py::gil_scoped_release unlocked;
            return sn_fit::fit(*model, names, data, values);
        },
        py::arg("model"), py::arg("dataset"), py::arg("free") = py::none(),
        py::arg("start") = py::none(),
        "Minimises chi^2 (M marginalised) over the named parameters (None: the model's\n"
        "default_free; []: evaluate only), from start (as chi2's params).  Raises\n"
        "InputError for an unknown name, a free set the data cannot determine or a fit\n"
        "that does not converge.");
    m.def(
        "distance_moduli",
        [](const ModelPtr& model, const py::object& params, const py::object& z) {
            const std::vector<double> values = values_of(*model, params);
            const std::vector<double> zs = to_vector(z, "z");
            for (double x : zs) {
                if (!(x > 0.0)) {
                    throw py::value_error("distance_moduli: every z must be > 0");
                }
            }
            std::vector<double> mu;
            {
                py::gil_scoped_release unlocked;
                mu = sn_fit::distance_moduli(*model, values, zs);
            }
            return to_array(mu);
        },
        py::arg("model"), py::arg("params"), py::arg("z"),
        "mu = log10(d_L [Mpc]) * 5 + 25 (mag) at each z > 0 (zhel = z), by the fit's\n"
        "Gauss-Legendre quadrature (not the library's 1000-interval trapezoid rule).");
    m.def(
        "flat_lcdm_distance_modulus",
        [](const py::object& z, const py::object& Om, const py::object& H0) {
            return elementwise<double, 3>(
                {{{"z", z}, {"Om", Om}, {"H0", H0}}}, [](const std::array<double, 3>& v) {
                    return sn_fit::flat_lcdm_distance_modulus(v[0], v[1], v[2]);
                });
        },
        py::arg("z"), py::arg("Om"), py::arg("H0") = 70.0,
        "Flat LambdaCDM's distance modulus, mag, at z (zhel = z) for Om and H0 in km/s/Mpc.");
}

}  // namespace

void bind_sn(py::module_& m)
{
    py::register_exception<sn_fit::InputError>(m, "InputError", PyExc_ValueError);
    bind_data(m);
    bind_models(m);
    bind_fits(m);
}

std::vector<double> parameter_values(const sn_fit::Model& model, const py::object& params)
{
    return values_of(model, params);
}

}  // namespace dn_python
