// A method's common call form without pybind11's dispatch.  pybind11 calls a
// method through a bound-method object, a tuple and a dict of the arguments,
// its overload loop and a type lookup by name for every C++ argument: some
// 0.3 us a call, a tenth of a joint chi^2.  A direct method is a CPython
// method descriptor (METH_FASTCALL | METH_KEYWORDS, so a call passes its
// arguments as they lie on the interpreter's stack) that serves the forms it
// knows and hands every other call, untouched, to the pybind11 function it
// replaces: the same results, the same errors and messages.
//
// This reaches into pybind11's detail namespace for two things no public
// call gives without the lookup: an instance's C++ value, and the exception
// translation a bound function's dispatcher applies (pybind11 2.10's).
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

namespace dn_python {

namespace py = pybind11;

// The C++ object held by a Python object of exactly the bound class T, or
// nullptr (a subclass, another type, an object without its value): such an
// argument takes the pybind11 path.
class BoundType {
public:
    BoundType() = default;
    explicit BoundType(const std::type_info& type) : info_(py::detail::get_type_info(type)) {}

    template <typename T>
    const T* value_of(PyObject* object) const
    {
        if (info_ == nullptr || Py_TYPE(object) != info_->type)
            return nullptr;
        py::detail::value_and_holder held =
            reinterpret_cast<py::detail::instance*>(object)->get_value_and_holder(info_, false);
        if (!held || !held.holder_constructed())
            return nullptr;
        return static_cast<const T*>(held.value_ptr());
    }

private:
    const py::detail::type_info* info_ = nullptr;
};

// Sets the Python error for the C++ exception being handled, as a bound
// function's dispatcher does: error_already_set restored, then the module's
// translators and pybind11's own.  Call it inside a catch (...) block.
inline void set_python_error()
{
    try {
        throw;
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (...) {
        if (py::detail::apply_exception_translators(
                py::detail::get_local_internals().registered_exception_translators))
            return;
        if (py::detail::apply_exception_translators(
                py::detail::get_internals().registered_exception_translators))
            return;
        PyErr_SetString(PyExc_SystemError, "Exception escaped from default exception translator!");
    }
}

// The method `name` of `cls` (defined with .def) and the function that
// serves it directly: install() puts a method descriptor of `direct` in its
// place, under the same docstring, and keeps the pybind11 function for
// general(), which every call that `direct` does not serve goes to.
class DirectMethod {
public:
    using Function = PyObject* (*)(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                   PyObject* kwnames);

    void install(py::handle cls, const char* name, Function direct)
    {
        const py::object bound = cls.attr("__dict__")[name];
        general_ = py::reinterpret_borrow<py::object>(PyInstanceMethod_Function(bound.ptr()));
        doc_ = py::str(general_.attr("__doc__"));
        name_ = name;
        definition_.ml_name = name_.c_str();
        definition_.ml_meth = reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(direct));
        definition_.ml_flags = METH_FASTCALL | METH_KEYWORDS;
        definition_.ml_doc = doc_.c_str();
        const py::object descriptor = py::reinterpret_steal<py::object>(
            PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &definition_));
        if (!descriptor)
            throw py::error_already_set();
        py::setattr(cls, name, descriptor);
    }

    // The call as pybind11 takes it: self first, then the arguments.  Never
    // throws (it returns to the interpreter).
    PyObject* general(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) const noexcept
    {
        const Py_ssize_t given = nargs + (kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames));
        std::vector<PyObject*> stack;
        try {
            stack.resize(static_cast<std::size_t>(given) + 1);
        } catch (const std::bad_alloc&) {
            return PyErr_NoMemory();
        }
        stack[0] = self;
        for (Py_ssize_t i = 0; i < given; ++i)
            stack[static_cast<std::size_t>(i) + 1] = args[i];
        return PyObject_Vectorcall(general_.ptr(), stack.data(),
                                   static_cast<std::size_t>(nargs) + 1, kwnames);
    }

private:
    py::object general_;
    std::string doc_;
    std::string name_;
    PyMethodDef definition_{};
};

}  // namespace dn_python
