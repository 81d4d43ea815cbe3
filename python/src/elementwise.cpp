/*
 * Turns Python arguments into C-contiguous float64 arrays whose data can be read with the GIL
 * released. real_array chains two steps: real_input lets NumPy read the value and refuses by
 * dtype, then doubles_of converts what passed. is_number looks at the original object, since the
 * array no longer tells whether a scalar was given.
 */
#include "elementwise.hpp"

#include <pybind11/stl.h>

namespace dn_python {

namespace {

std::string refusal(const char* name, const std::string& what)
{
    return std::string(name) + " must be a real number or an array of real numbers, got " + what;
}

}  // namespace

bool is_number(const py::handle& value)
{
    if (py::isinstance<py::array>(value)) {
        return false;
    }
    // A Python bool passes here as a subclass of int; real_input is what refuses it, by its dtype
    // kind.
    if (py::isinstance<py::float_>(value) || py::isinstance<py::int_>(value)) {
        return true;
    }
    // NumPy scalars (np.float32(1) and the like).
    return py::isinstance(value, py::module_::import("numpy").attr("generic"));
}

py::array real_input(const py::handle& value, const char* name)
{
    if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value)) {
        throw py::type_error(refusal(name, "a string"));
    }
    py::array array;
    try {
        array = py::module_::import("numpy").attr("asarray")(value);
    } catch (py::error_already_set& e) {
        // Ragged sequences and objects NumPy cannot read.
        throw py::value_error(
            refusal(name, std::string("a value NumPy cannot read as an array (") + e.what() + ")"));
    }
    // A list such as [1, 2] has kind 'i' and passes; True gives 'b' and 1j gives 'c', both
    // refused.
    const char kind = array.dtype().kind();
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw py::type_error(refusal(name, "dtype " + py::str(array.dtype()).cast<std::string>()));
    }
    return array;
}

DoubleArray doubles_of(const py::array& array, const char* name)
{
    // DoubleArray::ensure would clear NumPy's error and give a null array.
    py::object converted;
    try {
        converted = py::module_::import("numpy").attr("asarray")(array, "float64", "C");
    } catch (py::error_already_set& e) {
        // Only a MemoryError is reworded, with the argument's name and shape; other errors go on
        // as raised.
        if (!e.matches(PyExc_MemoryError)) {
            throw;
        }
        PyErr_SetString(PyExc_MemoryError,
                        (std::string(name) + ": no room for a float64 copy of an array of shape " +
                         shape_text(array))
                            .c_str());
        throw py::error_already_set();
    }
    // Already float64 in C order, so ensure makes no second copy.
    return DoubleArray::ensure(converted);
}

DoubleArray real_array(const py::handle& value, const char* name)
{
    return doubles_of(real_input(value, name), name);
}

std::string shape_text(const py::array& array)
{
    return py::str(
        py::tuple(py::cast(std::vector<py::ssize_t>(array.shape(), array.shape() + array.ndim()))));
}

}  // namespace dn_python
