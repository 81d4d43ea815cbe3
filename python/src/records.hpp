// Plain records of doubles (KrelParams, RegressionResult) as Python classes:
// one property per field, construction from keyword arguments, a repr that
// reads back as a constructor call, field-wise equality, to_dict(),
// replace(**changes) and pickling.  The fields come from a table, in the
// record's order.  An object cannot exist without its fields: __new__ builds
// it whole, and a pickle is rebuilt only from the state it wrote.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <string>

namespace dn_python {

namespace py = pybind11;

template <typename Record>
struct Field {
    const char* name;
    double Record::*member;
    const char* doc;
};

// A Python number (or anything with __float__) as a double; a TypeError
// naming the field otherwise.
double field_value(const py::handle& value, const char* record, const char* field);

// The TypeError for a keyword that names no field.
[[noreturn]] void unknown_field(const char* record, const std::string& name,
                                const std::string& fields);

template <typename Record, std::size_t N>
class RecordBinding {
public:
    // defaults: the record that keyword construction starts from; nullptr
    // when every field must be given.
    RecordBinding(const char* name, const std::array<Field<Record>, N>& fields,
                  Record (*defaults)())
        : name_(name), fields_(fields), defaults_(defaults)
    {
    }

    py::class_<Record> bind(py::module_& scope, const char* doc) const
    {
        py::class_<Record> cls(scope, name_, doc);
        const RecordBinding self = *this;
        cls.def(py::init([self](const py::kwargs& values) { return self.from_kwargs(values); }));
        for (const auto& field : fields_) {
            const auto member = field.member;
            const char* record = name_;
            const char* field_name = field.name;
            cls.def_property(
                field.name, [member](const Record& r) { return r.*member; },
                [member, record, field_name](Record& r, const py::handle& value) {
                    r.*member = field_value(value, record, field_name);
                },
                field.doc);
        }
        cls.def("__repr__", [self](const Record& r) { return self.repr(r); });
        cls.def("__eq__", [self](const Record& a, const py::object& b) -> py::object {
            if (!py::isinstance<Record>(b)) {
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            }
            return py::bool_(self.equal(a, b.cast<const Record&>()));
        });
        cls.def(
            "to_dict", [self](const Record& r) { return self.to_dict(r); },
            "The fields as a dict, in the record's order.");
        cls.def(
            "replace",
            [self](const Record& r, const py::kwargs& changes) { return self.with(r, changes); },
            "A copy with the named fields changed: p.replace(beta=0.4).");
        // Objects are whole from the start: __new__ builds the record from
        // the keywords (so that Class.__new__(Class), as pickle and copy call
        // it, is the default record or a TypeError, never uninitialised
        // memory), and __init__ then has nothing left to do.
        // Pickles call the class with a tag and the fields, (TAG, (f1, ...)):
        // the class is what pickle names, and any other tag or shape of
        // state is refused.
        cls.def_static("__new__",
                       [self](const py::handle&, const py::str& tag, const py::tuple& state) {
                           return self.from_state(tag, state);
                       });
        cls.def_static("__new__", [self](const py::handle&, const py::kwargs& values) {
            return self.from_kwargs(values);
        });
        cls.def("__reduce_ex__", [self](const py::object& obj, const py::handle&) {
            return py::make_tuple(
                py::type::of(obj),
                py::make_tuple(self.tag(), self.state(obj.cast<const Record&>())));
        });
        cls.def("__reduce__", [self](const py::object& obj) {
            return py::make_tuple(
                py::type::of(obj),
                py::make_tuple(self.tag(), self.state(obj.cast<const Record&>())));
        });
        py::tuple names(N);
        for (std::size_t i = 0; i < N; ++i) {
            names[i] = fields_[i].name;
        }
        cls.attr("fields") = names;
        return cls;
    }

private:
    std::string field_list() const
    {
        std::string list;
        for (const auto& field : fields_) {
            list += list.empty() ? "" : ", ";
            list += field.name;
        }
        return list;
    }

    const Field<Record>* find(const std::string& name) const
    {
        for (const auto& field : fields_) {
            if (name == field.name) {
                return &field;
            }
        }
        return nullptr;
    }

    Record with(Record r, const py::kwargs& changes) const
    {
        for (const auto& item : changes) {
            const std::string name = py::str(item.first);
            const Field<Record>* field = find(name);
            if (field == nullptr) {
                unknown_field(name_, name, field_list());
            }
            r.*(field->member) = field_value(item.second, name_, field->name);
        }
        return r;
    }

    Record from_kwargs(const py::kwargs& values) const
    {
        if (defaults_ != nullptr) {
            return with(defaults_(), values);
        }
        std::string missing;
        for (const auto& field : fields_) {
            if (!values.contains(field.name)) {
                missing += missing.empty() ? "" : ", ";
                missing += field.name;
            }
        }
        if (!missing.empty()) {
            throw py::type_error(std::string(name_) + " needs every field; missing: " + missing);
        }
        return with(Record{}, values);
    }

    std::string repr(const Record& r) const
    {
        std::string text = std::string(name_) + "(";
        for (std::size_t i = 0; i < N; ++i) {
            text += i == 0 ? "" : ", ";
            text += fields_[i].name;
            text += "=";
            text += py::repr(py::float_(r.*(fields_[i].member))).template cast<std::string>();
        }
        return text + ")";
    }

    bool equal(const Record& a, const Record& b) const
    {
        for (const auto& field : fields_) {
            if (!(a.*(field.member) == b.*(field.member))) {
                return false;
            }
        }
        return true;
    }

    py::dict to_dict(const Record& r) const
    {
        py::dict d;
        for (const auto& field : fields_) {
            d[field.name] = r.*(field.member);
        }
        return d;
    }

    py::tuple state(const Record& r) const
    {
        py::tuple t(N);
        for (std::size_t i = 0; i < N; ++i) {
            t[i] = r.*(fields_[i].member);
        }
        return t;
    }

    // "dn_model.first_edition.KrelParams/1": the record and its pickle format.
    std::string tag() const { return std::string(name_) + "/1"; }

    Record from_state(const py::handle& tag, const py::handle& state) const
    {
        if (!py::isinstance<py::str>(tag) || tag.cast<std::string>() != this->tag()) {
            throw py::value_error(std::string("not a pickle of ") + name_ + ": its tag is " +
                                  py::repr(tag).cast<std::string>() + ", not '" + this->tag() +
                                  "'");
        }
        if (!py::isinstance<py::tuple>(state)) {
            throw py::type_error(std::string(name_) + " pickle: the fields must be a tuple, not " +
                                 py::str(py::type::of(state).attr("__name__")).cast<std::string>());
        }
        const auto fields = py::reinterpret_borrow<py::tuple>(state);
        if (fields.size() != N) {
            throw py::value_error(std::string(name_) + " pickle holds " +
                                  std::to_string(fields.size()) + " values, not " +
                                  std::to_string(N));
        }
        Record r{};
        for (std::size_t i = 0; i < N; ++i) {
            r.*(fields_[i].member) = field_value(fields[i], name_, fields_[i].name);
        }
        return r;
    }

    const char* name_;
    const std::array<Field<Record>, N>& fields_;
    Record (*defaults_)();
};

}  // namespace dn_python
