// Elementwise evaluation of scalar C++ functions over NumPy input.
//
// Every argument may be a Python or NumPy real number or anything NumPy
// turns into an array of real numbers (lists, tuples, arrays of any shape,
// strides and real dtype).  The arguments are broadcast against each other
// as NumPy broadcasts them, converted to float64, and the function is
// evaluated element by element with the GIL released.  The result is a
// Python number when every argument was a number, otherwise an array of the
// broadcast shape (a 0-d array stays 0-d).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace dn_python {

namespace py = pybind11;

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The argument as NumPy reads it, without a copy: an array of a real dtype.
// Booleans, complex numbers, strings and objects are refused with a
// TypeError naming the argument.
py::array real_input(const py::handle& value, const char* name);

// An array as a C-contiguous float64 array (a view when it is one already,
// else a copy).  A copy that cannot be allocated is a MemoryError naming the
// argument, never a null array.
DoubleArray doubles_of(const py::array& array, const char* name);

// The argument as a C-contiguous float64 array: doubles_of(real_input()).
DoubleArray real_array(const py::handle& value, const char* name);

// "(40, 1)": an array's shape as NumPy prints it.
std::string shape_text(const py::array& array);

// True for a number (Python or NumPy scalar), false for an array or a
// sequence, even of one element.
bool is_number(const py::handle& value);

// The arrays broadcast to one shape, each as a C-contiguous copy or view.
// Shapes that do not broadcast raise NumPy's ValueError.
template <std::size_t N>
std::array<DoubleArray, N> broadcast(std::array<DoubleArray, N> arrays)
{
    if constexpr (N > 1) {
        py::tuple args(N);
        for (std::size_t i = 0; i < N; ++i) {
            args[i] = arrays[i];
        }
        py::list views = py::module_::import("numpy").attr("broadcast_arrays")(*args);
        for (std::size_t i = 0; i < N; ++i) {
            arrays[i] = doubles_of(views[i], "an argument");
        }
    }
    return arrays;
}

// A named argument of an elementwise call.
struct Argument {
    const char* name;
    py::handle value;
};

// f(std::array<double, N>) -> Out over the broadcast arguments.
template <typename Out, std::size_t N, typename Function>
py::object elementwise(const std::array<Argument, N>& arguments, Function f)
{
    std::array<DoubleArray, N> inputs;
    bool all_numbers = true;
    for (std::size_t i = 0; i < N; ++i) {
        inputs[i] = real_array(arguments[i].value, arguments[i].name);
        all_numbers = all_numbers && is_number(arguments[i].value);
    }
    inputs = broadcast(std::move(inputs));

    std::vector<py::ssize_t> shape(inputs[0].shape(), inputs[0].shape() + inputs[0].ndim());
    py::array_t<Out> result(shape);
    std::array<const double*, N> in;
    for (std::size_t i = 0; i < N; ++i) {
        in[i] = inputs[i].data();
    }
    Out* out = result.mutable_data();
    const py::ssize_t count = result.size();
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t k = 0; k < count; ++k) {
            std::array<double, N> values;
            for (std::size_t i = 0; i < N; ++i) {
                values[i] = in[i][k];
            }
            out[k] = f(values);
        }
    }
    if (all_numbers) {
        return py::cast(out[0]);
    }
    return std::move(result);
}

// The common case: one argument z.
template <typename Function>
py::object elementwise_z(const py::handle& z, Function f)
{
    return elementwise<double, 1>({{{"z", z}}},
                                  [&f](const std::array<double, 1>& v) { return f(v[0]); });
}

}  // namespace dn_python
