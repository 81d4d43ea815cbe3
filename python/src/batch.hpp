// Batches of parameter points for samplers (emcee's vectorize=True): a 2-d
// array whose columns are the named parameters, one point a row, every other
// parameter at the model's stored value.  A batch is evaluated with the GIL
// released, its rows split in contiguous blocks over threads
// (dn_probes::run_in_blocks); row i gets the bits of the one-at-a-time call
// with {names[j]: points[i, j]}, whatever the threads.
#pragma once

#include "elementwise.hpp"

#include "dn_probes/likelihood.hpp"
#include "dn_probes/models.hpp"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace dn_python {

struct Batch {
    std::vector<double> base;          // every parameter, the stored values
    std::vector<std::size_t> columns;  // the parameter of each column
    DoubleArray points;                // rows x columns, C order
    std::size_t rows = 0;
    unsigned threads = 1;
};

// The batch of `points` (a 2-d array, names.size() columns); threads None:
// dn_probes::batch_threads(rows), otherwise a whole number >= 1.  Unknown names
// raise InputError (as a dict of them would), anything else malformed a
// TypeError or ValueError.
// threads=: a whole number from 1 to 256 (a Python or NumPy integer, not a
// bool); anything else a TypeError or ValueError naming it.
inline unsigned thread_count(const py::object& threads)
{
    const char* limits = "threads must be a whole number from 1 to 256, or None";
    if (py::isinstance<py::bool_>(threads) || !PyIndex_Check(threads.ptr())) {
        throw py::type_error(std::string(limits) + ", not " +
                             py::repr(threads).cast<std::string>());
    }
    const py::int_ count = py::reinterpret_steal<py::int_>(PyNumber_Index(threads.ptr()));
    if (!count) {
        throw py::error_already_set();
    }
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(count.ptr(), &overflow);
    if (overflow != 0 || value < 1 || value > 256) {
        throw py::value_error(std::string(limits) + ", not " +
                              py::repr(threads).cast<std::string>());
    }
    return static_cast<unsigned>(value);
}

inline Batch batch_of(const dn_probes::Model& model, const py::object& points,
                      const py::object& names, const py::object& threads)
{
    if (py::isinstance<py::str>(names) || !py::isinstance<py::sequence>(names)) {
        throw py::type_error("names must be a list of parameter names, such as ['beta', 'gamma']");
    }
    Batch batch;
    batch.base = model.stored_values();
    std::vector<std::string> given;
    for (const auto& name : py::reinterpret_borrow<py::sequence>(names)) {
        if (!py::isinstance<py::str>(name)) {
            throw py::type_error("names must be a list of parameter names, not " +
                                 py::repr(name).cast<std::string>());
        }
        given.push_back(name.cast<std::string>());
        for (std::size_t j = 0; j + 1 < given.size(); ++j) {
            if (given[j] == given.back()) {
                throw py::value_error("names: '" + given.back() + "' named twice");
            }
        }
        batch.columns.push_back(dn_probes::parameter_index(model, given.back()));
    }
    if (given.empty()) {
        throw py::value_error("names must name one parameter at least");
    }
    batch.points = real_array(points, "params");
    if (batch.points.ndim() != 2 ||
        static_cast<std::size_t>(batch.points.shape(1)) != batch.columns.size()) {
        std::string shape;
        for (py::ssize_t d = 0; d < batch.points.ndim(); ++d) {
            shape += (d == 0 ? "" : ", ") + std::to_string(batch.points.shape(d));
        }
        throw py::value_error("params must be a 2-d array with one column for each of the " +
                              std::to_string(batch.columns.size()) +
                              " names, one row a point; got shape (" + shape + ")");
    }
    batch.rows = static_cast<std::size_t>(batch.points.shape(0));
    if (threads.is_none()) {
        batch.threads = dn_probes::batch_threads(batch.rows);
    } else {
        batch.threads = thread_count(threads);
    }
    return batch;
}

// f(values) at every row, as a 1-d array; the GIL released.
template <typename F>
py::array_t<double> run_batch(const Batch& batch, const F& f)
{
    py::array_t<double> out(static_cast<py::ssize_t>(batch.rows));
    double* result = out.mutable_data();
    const double* points = batch.points.data();
    const std::size_t width = batch.columns.size();
    {
        py::gil_scoped_release unlocked;
        dn_probes::run_in_blocks(batch.rows, batch.threads,
                                 [&](std::size_t begin, std::size_t end) {
                                     std::vector<double> values = batch.base;
                                     for (std::size_t i = begin; i < end; ++i) {
                                         for (std::size_t j = 0; j < width; ++j) {
                                             values[batch.columns[j]] = points[i * width + j];
                                         }
                                         result[i] = f(values);
                                     }
                                 });
    }
    return out;
}

}  // namespace dn_python
