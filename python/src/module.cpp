// The extension module dn_model._core.  The package's __init__ makes its
// submodules importable as dn_model.first_edition, dn_model.micro_tuned,
// dn_model.cr, dn_model.sn and dn_model.probes; the submodules carry those
// names, so that their classes pickle under them.
#include "editions.hpp"

namespace py = pybind11;

namespace {

// Makes the submodule and renames it: def_submodule alone would call it dn_model._core.cr, and the
// helper turns that into dn_model.cr.
py::module_ submodule(py::module_& m, const char* name, const char* doc)
{
    py::module_ sub = m.def_submodule(name, doc);
    // pybind11 copies a scope's __name__ into the __module__ of each class at the moment the class
    // is bound. The new name must therefore be set before the bind_ function fills the submodule.
    sub.attr("__name__") = std::string("dn_model.") + name;
    return sub;
}

}  // namespace

PYBIND11_MODULE(_core, m)
{
    m.doc() = "The D_n model library, compiled.";
    m.attr("__version__") = DN_VERSION;
    // Runs before the submodules are filled, so that what it registers is known to pybind11 when
    // their signatures are written.
    dn_python::bind_shared(m);
    py::module_ first =
        submodule(m, "first_edition",
                  "The first edition (behind unification_report): H(z) with the fixed densities\n"
                  "0.3 and 0.7 and G unnormalised, so H(0) = 72.27209916691761 km/s/Mpc.");
    dn_python::bind_first_edition(first);
    py::module_ micro = submodule(
        m, "micro_tuned",
        "The micro-tuned edition (behind derived_exponent_report): H(z) with Om_m, Om_de\n"
        "and G / G(0), so H(0) = H0.");
    dn_python::bind_micro_tuned(micro);
    py::module_ cr = submodule(
        m, "cr",
        "Correctly rounded exp, log, log10, pow, sin and cos: the same bits with every C\n"
        "runtime.");
    dn_python::bind_cr(cr);
    py::module_ sn = submodule(
        m, "sn",
        "The supernova fit of hubble_fit: data sets, chi^2 with M marginalised, fits and\n"
        "flat LambdaCDM.");
    dn_python::bind_sn(sn);
    py::module_ probes = submodule(
        m, "probes",
        "hubble_fit's probes beside the supernovae (BAO, cosmic chronometers, Gdot/G) and\n"
        "the joint chi^2 over any of them, each nuisance profiled out in closed form.");
    // Bound after sn, because the signature of supernovae() takes a dn_model.sn.Dataset.
    dn_python::bind_probes(probes);
}
