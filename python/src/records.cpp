/*
 * Supplies RecordBinding's conversion and error texts: field_value turns one Python value into a
 * double or raises a TypeError naming record and field, and unknown_field refuses a keyword that
 * matches no field.
 */
#include "records.hpp"

namespace dn_python {

double field_value(const py::handle& value, const char* record, const char* field)
{
    if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value)) {
        throw py::type_error(std::string(record) + "." + field +
                             " takes a real number, got a string");
    }
    const double x = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a legal value and the error return of PyFloat_AsDouble, so the pending
    // exception decides.
    if (x == -1.0 && PyErr_Occurred()) {
        py::error_already_set cause;
        throw py::type_error(std::string(record) + "." + field +
                             " takes a real number: " + cause.what());
    }
    return x;
}

void unknown_field(const char* record, const std::string& name, const std::string& fields)
{
    throw py::type_error(std::string(record) + " has no field '" + name + "'; its fields are " +
                         fields);
}

}  // namespace dn_python
