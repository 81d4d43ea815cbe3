// dn_model.probes: the probes of hubble_fit beside the supernovae (BAO,
// cosmic chronometers, Gdot/G) and the joint chi^2 over any of them, each
// probe's nuisance profiled out in closed form.
#include "batch.hpp"
#include "editions.hpp"
#include "parameter_values.hpp"

#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes.hpp"
#include "dn_probes/shipped_probes.hpp"

#include <pybind11/stl.h>

#include <cmath>
#include <memory>

namespace dn_python {

namespace {

using dn_probes::Likelihood;
using dn_probes::Model;
using dn_probes::Probe;
using ModelPtr = std::shared_ptr<Model>;
using ProbePtr = std::shared_ptr<Probe>;

std::string path_text(const py::handle& value)
{
    try {
        const std::string path =
            py::module_::import("os").attr("fspath")(value).cast<std::string>();
        if (path.find('\0') != std::string::npos)
            throw py::value_error("embedded null character in a file name");
        return path;
    } catch (const py::error_already_set&) {
        throw py::type_error("a file name must be a str or a path, got " +
                             py::repr(value).cast<std::string>());
    } catch (const py::cast_error&) {
        throw py::type_error("a file name must be a str or a path, got bytes");
    }
}

py::array_t<double> array_of(const std::vector<double>& values)
{
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// The library's probes are made non-const and only shared as const.
ProbePtr shipped_probe(const std::string& key)
{
    return std::const_pointer_cast<dn_probes::Probe>(dn_probes::shipped_probe(key));
}

}  // namespace

void bind_probes(py::module_& m)
{
    py::class_<Probe, ProbePtr>(m, "Probe",
                                "One probe: its data and the chi^2 of a model against them, the "
                                "nuisance profiled out.")
        .def_property_readonly("key", [](const Probe& p) { return std::string(p.key()); })
        .def_property_readonly("title", [](const Probe& p) { return std::string(p.title()); })
        .def_property_readonly("nuisance_name",
                               [](const Probe& p) { return std::string(p.nuisance_name()); })
        .def_property_readonly("source", &Probe::source)
        .def("__len__", &Probe::size)
        .def("__repr__", [](const Probe& p) {
            return "<Probe " + std::string(p.key()) + ": " + std::to_string(p.size()) +
                   " values from " + p.source() + ">";
        });
    py::class_<dn_probes::BaoProbe, Probe, std::shared_ptr<dn_probes::BaoProbe>>(m, "BaoProbe")
        .def(
            "distances",
            [](const dn_probes::BaoProbe& p, const ModelPtr& model, const py::object& params) {
                return array_of(p.distances(*model, parameter_values(*model, params)));
            },
            py::arg("model"), py::arg("params") = py::none(),
            "D_M, D_H or D_V in Mpc at each measurement's z, as its quantity names it.")
        .def_property_readonly("z",
                               [](const dn_probes::BaoProbe& p) { return array_of(p.data().z); })
        .def_property_readonly(
            "values", [](const dn_probes::BaoProbe& p) { return array_of(p.data().value); })
        .def_property_readonly("quantities", [](const dn_probes::BaoProbe& p) {
            std::vector<std::string> names;
            for (const dn_probes::BaoQuantity q : p.data().quantity)
                names.emplace_back(dn_probes::bao_quantity_name(q));
            return names;
        });
    py::class_<dn_probes::ChronometerProbe, Probe, std::shared_ptr<dn_probes::ChronometerProbe>>(
        m, "ChronometerProbe");
    py::class_<dn_probes::GdotProbe, Probe, std::shared_ptr<dn_probes::GdotProbe>>(m, "GdotProbe");
    py::class_<dn_probes::SupernovaProbe, Probe, std::shared_ptr<dn_probes::SupernovaProbe>>(
        m, "SupernovaProbe");

    m.def(
        "bao",
        [](const py::object& means, const py::object& covariance) {
            return std::make_shared<dn_probes::BaoProbe>(
                dn_probes::read_bao(path_text(means), path_text(covariance)));
        },
        py::arg("means"), py::arg("covariance"),
        "BAO distances ('z value quantity' a line) and their N x N covariance; r_d free.");
    m.def(
        "chronometers",
        [](const py::object& path) {
            return std::make_shared<dn_probes::ChronometerProbe>(
                dn_probes::read_chronometers(path_text(path)));
        },
        py::arg("path"), "H(z) in km/s/Mpc ('z H sigma [source]' a line); the scale of H free.");
    m.def(
        "gdot",
        [](double value, double sigma) {
            if (!std::isfinite(value) || !(sigma > 0.0) || !std::isnormal(sigma))
                throw py::value_error("gdot: value must be finite and sigma a normal number > 0");
            dn_probes::GdotMeasurement measurement;
            measurement.source = "gdot()";
            measurement.value = value;
            measurement.sigma = sigma;
            return std::make_shared<dn_probes::GdotProbe>(measurement);
        },
        py::arg("value"), py::arg("sigma"), "A measured Gdot/G and its error, per year.");
    m.def(
        "supernovae",
        [](const std::shared_ptr<dn_probes::Dataset>& data) {
            return std::make_shared<dn_probes::SupernovaProbe>(data);
        },
        py::arg("dataset"), "A dn_model.sn.Dataset as a probe; M marginalised.");
    m.def("shipped", &shipped_probe, py::arg("key"),
          "The shipped data of one probe: 'sn' (the 40 Pantheon bins), 'union3' (Union3's 22\n"
          "nodes, total covariance; never with 'sn'), 'bao' (DESI DR2), 'bao+cmb' (the same\n"
          "with the CMB acoustic scale, one 1/r_d for both), 'cc' (30 cosmic-chronometer H(z))\n"
          "or 'gdot' (lunar laser ranging, 2021).");
    m.def(
        "under_an_assumption",
        [](const ModelPtr& model, const py::object& params) {
            const std::vector<double> values = parameter_values(*model, params);
            py::dict out;
            for (const dn_probes::AssumedProbe& p : dn_probes::shipped_assumed_probes()) {
                py::dict entry;
                entry["title"] = p.title;
                entry["quantity"] = p.quantity;
                entry["measurement"] = p.citation;
                entry["z"] = p.z;
                entry["value"] = p.value;
                entry["sigma"] = p.sigma;
                entry["assumption"] = p.assumption;
                entry["prediction"] = dn_probes::assumed_prediction(p, *model, values);
                out[p.key] = entry;
            }
            return out;
        },
        py::arg("model"), py::arg("params") = py::none(),
        "The shipped probes that test a model only under an assumption, never part of a\n"
        "chi^2: {'clock', 'quasar', 'bbn'} each with its measurement, the assumption and\n"
        "the model's prediction (alphadot/alpha per year if alpha ~ 1/c; Delta alpha/alpha\n"
        "= c(0)/c(z) - 1 at the quasar's z; G(3e8)/G0 if the model's G(z) holds there).");
    m.def(
        "gdot_prediction",
        [](const ModelPtr& model, const py::object& params) {
            return dn_probes::GdotProbe::prediction(*model, parameter_values(*model, params));
        },
        py::arg("model"), py::arg("params") = py::none(),
        "-H(0) (d ln G/dz)(0), per year, from the model's own H(0) and G(z).");

    py::class_<Likelihood, std::shared_ptr<Likelihood>>(
        m, "Likelihood", "Probes confronted together: chi^2 is the sum of theirs.")
        .def(py::init([](const std::vector<ProbePtr>& probes) {
                 if (probes.empty())
                     throw py::value_error("a Likelihood needs one probe at least");
                 std::vector<std::shared_ptr<const Probe>> held;
                 for (const ProbePtr& p : probes) {
                     if (!p)
                         throw py::type_error("probes must be Probe objects, not None");
                     held.push_back(p);
                 }
                 return std::make_shared<Likelihood>(std::move(held));
             }),
             py::arg("probes"))
        .def_property_readonly("probes",
                               [](const Likelihood& l) {
                                   std::vector<ProbePtr> probes;
                                   for (const auto& p : l.probes())
                                       probes.push_back(std::const_pointer_cast<Probe>(p));
                                   return probes;
                               })
        .def_property_readonly("keys", &Likelihood::keys)
        .def("__len__", &Likelihood::size)
        .def(
            "chi2",
            [](const Likelihood& l, const ModelPtr& model, const py::object& params,
               const py::object& names, const py::object& threads) -> py::object {
                if (!names.is_none()) {
                    const Batch batch = batch_of(*model, params, names, threads);
                    return run_batch(batch, [&](const std::vector<double>& values) {
                        return l.chi2(*model, values);
                    });
                }
                const std::vector<double> values = parameter_values(*model, params);
                double chi2 = 0.0;
                {
                    py::gil_scoped_release unlocked;
                    chi2 = l.chi2(*model, values);
                }
                return py::float_(chi2);
            },
            py::arg("model"), py::arg("params") = py::none(), py::kw_only(),
            py::arg("names") = py::none(), py::arg("threads") = py::none(),
            "The joint chi^2: the sum of every probe's, each at its best nuisance, from one\n"
            "pass of the model over the union of the probes' redshifts.\n\n"
            "A batch, as emcee's vectorize=True passes it: with names=['beta', 'gamma'], params\n"
            "is a 2-d array with a column for each name and a point in each row (the other\n"
            "parameters at their stored values), and the result an array of one chi^2 a row,\n"
            "each the bits of chi2(model, dict(zip(names, row))).  The rows are evaluated with\n"
            "the GIL released, split over threads (None: every core when the batch holds 64\n"
            "rows a core or more; 1: in the calling thread alone).")
        .def(
            "parts",
            [](const Likelihood& l, const ModelPtr& model, const py::object& params) {
                const std::vector<dn_probes::ProbeChi2> parts =
                    l.evaluate(*model, parameter_values(*model, params));
                py::dict d;
                for (std::size_t i = 0; i < parts.size(); ++i)
                    d[py::str(l.probes()[i]->key())] =
                        py::make_tuple(parts[i].chi2, parts[i].nuisance);
                return d;
            },
            py::arg("model"), py::arg("params") = py::none(),
            "{key: (chi2, best nuisance)}: M in mag, r_d in Mpc, H0 in km/s/Mpc, NaN for none.");
    m.def(
        "fit",
        [](const ModelPtr& model, const std::shared_ptr<Likelihood>& likelihood,
           const py::object& free, const py::object& start) {
            const std::vector<std::string> names =
                free.is_none() ? model->default_free() : free.cast<std::vector<std::string>>();
            const std::vector<double> values = parameter_values(*model, start);
            py::gil_scoped_release unlocked;
            return dn_probes::fit(*model, names, *likelihood, values);
        },
        py::arg("model"), py::arg("likelihood"), py::arg("free") = py::none(),
        py::arg("start") = py::none(),
        "Minimises the joint chi^2 over the named parameters (None: the model's default_free),\n"
        "every probe's nuisance profiled out and counted in k.");
}

}  // namespace dn_python
