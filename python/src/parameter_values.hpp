// A model's parameter values from Python: None (the stored values), a dict or
// a KrelParams (the named values over the stored ones) or a sequence of
// every parameter's value.
#pragma once

#include "dn_probes/models.hpp"

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace dn_python {

std::vector<double> parameter_values(const dn_probes::Model& model, const pybind11::object& params);

// The free parameters a fit takes: None (the model's default_free) or a
// sequence of names; a str or anything else is a TypeError naming free.
std::vector<std::string> free_names(const dn_probes::Model& model, const pybind11::object& free);

}  // namespace dn_python
