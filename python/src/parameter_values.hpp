// A model's parameter values from Python: None (the stored values), a dict or
// a KrelParams (the named values over the stored ones) or a sequence of
// every parameter's value.
#pragma once

#include "dn_probes/models.hpp"

#include <pybind11/pybind11.h>

#include <vector>

namespace dn_python {

std::vector<double> parameter_values(const dn_probes::Model& model, const pybind11::object& params);

}  // namespace dn_python
