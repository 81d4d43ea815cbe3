// dn_model.sn: the supernova fit of hubble_fit (library dn_probes) from
// Python.  Its InputError arrives as dn_model.sn.InputError, a ValueError
// with the same message hubble_fit prints after "hubble_fit: ".
#include "batch.hpp"
#include "editions.hpp"
#include "parameter_values.hpp"

#include "dn_probes/dataset.hpp"
#include "dn_probes/distance.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/input_error.hpp"
#include "dn_probes/load.hpp"
#include "dn_probes/models.hpp"

#include <pybind11/eigen.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace dn_python {

namespace {

using dn_probes::Dataset;
using dn_probes::Model;
using ModelPtr = std::shared_ptr<Model>;

// Given a size and a pointer with no owner, pybind11 copies the values, so the array handed to
// Python has its own memory. Writing to it leaves the C++ vector unchanged, and it may outlive the
// object it came from.
py::array_t<double> to_array(const std::vector<double>& values)
{
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// The shared way in for the one-dimensional inputs: the columns of table_of, the z of
// distance_moduli and the sequence form of values_of. name goes into the error text, so each
// caller passes the word its Python user typed.
std::vector<double> to_vector(const py::handle& value, const char* name)
{
    const DoubleArray a = real_array(value, name);
    // A plain number becomes a 0-d array in NumPy's terms, so it is refused here along with
    // matrices: z=0.5 must be written z=[0.5].
    if (a.ndim() != 1) {
        throw py::value_error(std::string(name) + " must be a 1-d array");
    }
    // Reads size() consecutive doubles from data(), which is right only while real_array returns
    // contiguous storage. The vector is a copy, so it can be used after the GIL is released,
    // whatever Python does to the array.
    return std::vector<double>(a.data(), a.data() + a.size());
}

// A file name from a str or an os.PathLike (pathlib.Path).  A NUL in it is
// a ValueError, as open() raises: the C++ library would read the name only
// up to it.
std::string path_of(const py::handle& value)
{
    std::string path;
    try {
        // os.fspath returns a str as it is and asks a path object for its __fspath__. Any Python
        // error it raises becomes the TypeError below, which shows the repr of the offending
        // value.
        path = py::module_::import("os").attr("fspath")(value).cast<std::string>();
    } catch (const py::error_already_set&) {
        throw py::type_error("a file name must be a str or a path, got " +
                             py::repr(value).cast<std::string>());
    } catch (const py::cast_error&) {
        throw py::type_error("a file name must be a str or a path, got bytes");
    }
    if (path.find('\0') != std::string::npos) {
        throw py::value_error("embedded null character in the file name " +
                              py::repr(value).cast<std::string>());
    }
    return path;
}

// A table made from arrays holds what read_table would accept from a file:
// dn_probes's checks of every table.
dn_probes::Table table_of(const py::object& z, const py::object& mu, const py::object& err,
                          const py::object& zhel, const std::string& source)
{
    // The braces follow the member order source, z, zhel, mu, err; zhel stays empty until the next
    // line. A braced list is evaluated left to right, so with several bad columns the error names
    // the first of z, mu and err.
    dn_probes::Table t{source, to_vector(z, "z"), {}, to_vector(mu, "mu"), to_vector(err, "err")};
    // zhel is filled before check_table runs, so the check sees five complete members. With
    // zhel=None the table holds a second copy of z, and nothing later has to ask whether zhel was
    // given.
    t.zhel = zhel.is_none() ? t.z : to_vector(zhel, "zhel");
    dn_probes::check_table(t);
    return t;
}

// Pickles of the classes here: a tag, then the state; a state this module
// did not write (another tag, another shape, values a constructor refuses)
// is a TypeError or ValueError, never an object.
constexpr const char* table_tag = "dn_model.sn.Table/1";
constexpr const char* dataset_tag = "dn_model.sn.Dataset/1";
constexpr const char* estimate_tag = "dn_model.sn.Estimate/1";
// The number after the slash belongs to the layout of the state. check_tag compares the whole
// text, so a state tagged "/1" is refused here before its items are looked at. Changing the items
// written by __reduce__ calls for a new number, or old pickles would be read by the wrong
// positions.
constexpr const char* fit_result_tag = "dn_model.sn.FitResult/2";
constexpr const char* model_tag = "dn_model.sn.Model/1";

// Runs first in each *_from_state function, since the positions of the items mean something only
// under the right tag. The isinstance test comes before the cast, so a tag that is no str gives
// this ValueError rather than a cast error.
void check_tag(const py::handle& tag, const char* expected)
{
    if (!py::isinstance<py::str>(tag) || tag.cast<std::string>() != expected) {
        throw py::value_error(std::string("not a pickle of ") + expected + ": its tag is " +
                              py::repr(tag).cast<std::string>());
    }
}

// Pickles hold columns as plain lists of Python floats. A float carries the full double, so the
// values come back bit for bit, and the pickle does not depend on NumPy's own array format.
py::list list_of(const std::vector<double>& values)
{
    py::list list;
    for (const double v : values) {
        list.append(v);
    }
    return list;
}

// Turns pybind11's cast_error, which Python would see as a RuntimeError, into a TypeError that
// says which item of the pickle is wrong. what is the item's name in that message, such as
// "source".
template <typename T>
T state_item(const py::handle& value, const char* what)
{
    try {
        return value.cast<T>();
    } catch (const py::cast_error&) {
        throw py::type_error(std::string("a pickle whose ") + what + " is " +
                             py::repr(value).cast<std::string>());
    }
}

// The arguments a pickle calls the class with: (TAG, state).
py::tuple table_state(const dn_probes::Table& t)
{
    // The state's order is source, z, zhel, mu, err. table_from_state reads it back by position,
    // so the two must change together, along with table_tag.
    return py::make_tuple(table_tag, py::make_tuple(t.source, list_of(t.z), list_of(t.zhel),
                                                    list_of(t.mu), list_of(t.err)));
}

// Has to run before any state[i] is read: a tuple that is too short then gives this ValueError
// instead of an index error halfway through the rebuild.
void check_items(const py::tuple& state, std::size_t count, const char* what)
{
    if (state.size() != count) {
        throw py::value_error(std::string("not a pickle of ") + what + ": " +
                              std::to_string(state.size()) + " items, not " +
                              std::to_string(count));
    }
}

dn_probes::Table table_from_state(const py::str& tag, const py::tuple& state)
{
    check_tag(tag, table_tag);
    check_items(state, 5, "a Table");
    const auto source = state_item<std::string>(state[0], "source");
    // The indices are out of order on purpose: table_of takes z, mu, err, zhel, while the state
    // holds z, zhel, mu, err at 1 to 4. Going through table_of repeats the checks made on arrays,
    // so an edited pickle cannot yield a table that the constructor would refuse.
    return table_of(state[1], state[3], state[4], state[2], source);
}

// All three forms end in a ColumnMap: None gives the library's default map, a text goes to
// parse_columns unchanged, and a dict is first written out as such a text. The parser's rules and
// errors are therefore the same for a text and a dict.
dn_probes::ColumnMap columns_of(const py::object& columns)
{
    if (columns.is_none()) {
        return {};
    }
    if (py::isinstance<py::str>(columns)) {
        return dn_probes::parse_columns(columns.cast<std::string>());
    }
    if (!py::isinstance<py::dict>(columns)) {
        throw py::type_error(
            "columns must be a dict such as {'z': 'zcmb', 'mu': 'mb'} or a text "
            "such as 'z=zcmb,mu=mb'");
    }
    // Joins the items in the dict's own order: {'z': 'zcmb', 'mu': 'mb'} becomes "z=zcmb,mu=mb".
    // Keys and values pass through str(), so one that is not a str is judged by its text.
    std::string text;
    for (const auto& item : columns.cast<py::dict>()) {
        text += text.empty() ? "" : ",";
        text += py::str(item.first).cast<std::string>() + "=" +
                py::str(item.second).cast<std::string>();
    }
    return dn_probes::parse_columns(text);
}

// Row selection as hubble_fit's --where and --zmin: where a condition text
// or a list of them, zmin a number (or its text); the z column is the
// column map's.
dn_probes::RowSelection selection_of(const py::object& where, const py::object& zmin,
                                     const dn_probes::ColumnMap& columns)
{
    // where becomes a list of condition texts and zmin a single text, the forms parse_selection
    // takes. None for where leaves the list empty, and None for zmin leaves its text empty.
    std::vector<std::string> conditions;
    // A str is a sequence too, so it must be asked for before the sequence branch. Otherwise
    // 'IS_CALIBRATOR==0' would be taken as 16 conditions of one character each.
    if (py::isinstance<py::str>(where)) {
        conditions.push_back(where.cast<std::string>());
    } else if (!where.is_none()) {
        if (!py::isinstance<py::sequence>(where))
            throw py::type_error(
                "where must be a condition such as 'IS_CALIBRATOR==0' or a list "
                "of them, not " +
                py::repr(where).cast<std::string>());
        for (const auto& item : py::reinterpret_borrow<py::sequence>(where)) {
            if (!py::isinstance<py::str>(item))
                throw py::type_error("where must hold conditions as texts, not " +
                                     py::repr(item).cast<std::string>());
            conditions.push_back(item.cast<std::string>());
        }
    }
    std::string zmin_text;
    if (!zmin.is_none()) {
        if (py::isinstance<py::str>(zmin)) {
            zmin_text = zmin.cast<std::string>();
        } else if (py::isinstance<py::bool_>(zmin) || !PyNumber_Check(zmin.ptr())) {
            throw py::type_error("zmin must be a number, not " +
                                 py::repr(zmin).cast<std::string>());
        } else {
            // Python's repr of a float is the shortest text that reads back as the same double, so
            // the detour through text loses nothing: 0.01 gives "0.01", and the int 1 gives "1.0".
            zmin_text = py::repr(py::float_(zmin)).cast<std::string>();
        }
    }
    try {
        return dn_probes::parse_selection(conditions, zmin_text, columns.z);
    } catch (const dn_probes::InputError& error) {
        // The reason in Python's words: "zmin: ..." and "where '...': ...",
        // where the command line says "--zmin" and "--where".
        const std::string text = error.what();
        // rfind with position 0 looks for "--" at the very start and nowhere else, so dashes
        // inside a condition stay. "--zmin: ..." becomes "zmin: ...", while a message without the
        // prefix is thrown on unchanged. The type remains InputError, which the translator in
        // bind_sn turns into the Python exception.
        throw dn_probes::InputError(text.rfind("--", 0) == 0 ? text.substr(2) : text);
    }
}

// A column's fields as a float64 array when each is a number or empty (NaN),
// else as a list of texts.
py::object column_values(const std::vector<std::string>& fields)
{
    // Assumes a numeric column and fills the array as it goes. The first field that is not a
    // number abandons the array and returns the whole column as texts, so a column is never a
    // mixture. An empty column, having nothing to refute the guess, comes back as an empty float64
    // array.
    py::array_t<double> numbers(static_cast<py::ssize_t>(fields.size()));
    double* out = numbers.mutable_data();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        char* end = nullptr;
        out[i] = f.empty() ? std::nan("") : std::strtod(f.c_str(), &end);
        // end == f.c_str() means that strtod found no number at all ("abc"), and *end != '\0' that
        // something follows it ("1.5x"). The fields "1", "", "x" thus give ['1', '', 'x'], the
        // empty one as an empty text and not NaN. Fields such as "nan" or "inf" count as numbers,
        // since strtod reads them.
        if (!f.empty() && (end == f.c_str() || *end != '\0')) {
            py::list texts;
            for (const std::string& text : fields)
                texts.append(py::str(text));
            return std::move(texts);
        }
    }
    return std::move(numbers);
}

// The values of every parameter of the model: the stored ones, changed by a
// dict or a record (KrelParams) by name, or all of them as a sequence.
std::vector<double> values_of(const Model& model, const py::object& params)
{
    // The stored values are the starting point, so a dict needs to name just what it changes. For
    // flat LCDM, {'Om': 0.3} replaces Om and keeps the stored H0. The result has one value for
    // each parameter, in the order of parameter_names(), which the library calls rely on. This
    // function handles Python objects and must run with the GIL held.
    std::vector<double> values = model.stored_values();
    if (params.is_none()) {
        return values;
    }
    // A dict is asked first: hasattr on one that has no to_dict raises and
    // clears an AttributeError, which took a third of a call's overhead.
    py::object named = params;
    if (!PyDict_Check(params.ptr()) && py::hasattr(params, "to_dict")) {
        // A record such as KrelParams gives every one of its fields here, so all of those replace
        // the stored values, including fields the caller left at the record's defaults. named
        // holds the new dict for as long as the loop below walks it.
        named = params.attr("to_dict")();
    }
    if (PyDict_Check(named.ptr())) {
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        Py_ssize_t at = 0;
        const std::vector<std::string>& names = model.parameter_names();
        // PyDict_Next lends key and value without a new reference, and the dict must not gain or
        // lose keys while the walk is going on. at is its private position, to be set to 0 at the
        // start and then left alone.
        while (PyDict_Next(named.ptr(), &at, &key, &value)) {
            // A str key is matched without a copy; anything else, or a name
            // the model lacks, through parameter_index (and its error).
            std::size_t index = names.size();
            Py_ssize_t length = 0;
            const char* text =
                PyUnicode_Check(key) ? PyUnicode_AsUTF8AndSize(key, &length) : nullptr;
            // text is null for a key that is not a str, and also for a str that has no UTF-8 form.
            // In the second case Python has set an error, which must be cleared before more Python
            // calls are made; in the first, clearing does nothing.
            if (text == nullptr) {
                PyErr_Clear();
            }
            // The lengths are compared first, so that a name which is merely the beginning of the
            // key, or the other way round, does not match. If no name fits, index keeps
            // names.size(), the mark for "not found" tested after the loop.
            for (std::size_t i = 0; text != nullptr && i < names.size(); ++i) {
                if (names[i].size() == static_cast<std::size_t>(length) &&
                    names[i].compare(0, names[i].size(), text, names[i].size()) == 0) {
                    index = i;
                    break;
                }
            }
            if (index == names.size()) {
                index = dn_probes::parameter_index(model, py::str(key));
            }
            // The direct read covers float and its subclasses, numpy.float64 among them. Other
            // values, such as an int, go through field_value, whose TypeError names the model and
            // the parameter.
            values[index] = PyFloat_Check(value)
                                ? PyFloat_AS_DOUBLE(value)
                                : field_value(value, model.name().c_str(), names[index].c_str());
        }
        return values;
    }
    std::vector<double> given = to_vector(params, "params");
    // A sequence carries no names, so it must give each parameter in order, and nothing is filled
    // in from the stored values. Flat LCDM with one value gives "params: flat LCDM has 2
    // parameters, got 1 values".
    if (given.size() != values.size()) {
        throw py::value_error("params: " + model.name() + " has " + std::to_string(values.size()) +
                              " parameters, got " + std::to_string(given.size()) + " values");
    }
    return given;
}

// Numbers are written with Python's repr, so the text shows each double in full. lower and upper
// are left out and have to be read from the attributes. FitResult's repr uses this function for
// each free parameter.
std::string estimate_repr(const dn_probes::Estimate& e)
{
    return "Estimate(name=" + py::repr(py::str(e.name)).cast<std::string>() +
           ", value=" + py::repr(py::float_(e.value)).cast<std::string>() +
           ", error=" + py::repr(py::float_(e.error)).cast<std::string>() + ")";
}

// The folder of the shipped Pantheon files: where the package finds it
// (dn_model._shipped_data_directory, relative to the package's own folder),
// else where the programs do.  Empty when neither has it.
std::string shipped_data_directory()
{
    // The package is looked up at the time of the call and not when this module loads. As this
    // runs Python code, the caller must hold the GIL.
    const py::object found =
        py::module_::import("dn_model").attr("_shipped_data_directory")("pantheon");
    return found.is_none() ? dn_probes::shipped_data_directory() : found.cast<std::string>();
}

// Serves both Dataset.__new__ and Dataset.__init__. With systematic=None the dataset rests on the
// table's errors alone, and source and total have no effect.
std::shared_ptr<Dataset> dataset_of(const dn_probes::Table& table, const py::object& systematic,
                                    const std::string& source, bool total)
{
    if (systematic.is_none()) {
        return std::make_shared<Dataset>(table);
    }
    // The shape first: a matrix that does not fit the table is refused
    // before it is copied (a broadcast view may stand for terabytes).
    const py::array given = real_input(systematic, "systematic");
    // The dimension test must precede shape(0) and shape(1) below, which exist together only for
    // an array with at least two axes.
    if (given.ndim() != 2) {
        throw py::value_error("systematic must be a 2-d array, not " +
                              std::to_string(given.ndim()) + "-d");
    }
    // The label in an error is the covariance's source, or the word "systematic" when the caller
    // gave none.
    dn_probes::check_covariance_shape(static_cast<std::size_t>(given.shape(0)),
                                      static_cast<std::size_t>(given.shape(1)),
                                      source.empty() ? "systematic" : source, table);
    const DoubleArray a = doubles_of(given, "systematic");
    // NumPy's C order is row after row, while MatrixXd stores column after column. Mapping the
    // memory as RowMajor and assigning it puts element (i, j) where it belongs. Without RowMajor
    // the matrix would arrive transposed, and an error about an asymmetric one would point at the
    // wrong element.
    const Eigen::MatrixXd matrix =
        Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            a.data(), a.shape(0), a.shape(1));
    // matrix is a local variable passed by address, so the Dataset has to take what it needs from
    // it during construction and may not keep the pointer.
    return std::make_shared<Dataset>(
        table, &matrix, source,
        total ? dn_probes::CovarianceKind::total : dn_probes::CovarianceKind::added_to_errors);
}

// (TAG, (table, C as float64 bytes in column order or None, source)).
std::shared_ptr<Dataset> dataset_from_state(const py::str& tag, const py::tuple& state)
{
    // Rebuilds what Dataset.__reduce__ wrote. The table arrives as a Table object, already rebuilt
    // and checked by its own pickle, so what remains to be tested here is the covariance and how
    // it fits the rows.
    check_tag(tag, dataset_tag);
    check_items(state, 3, "a Dataset");
    if (!py::isinstance<dn_probes::Table>(state[0])) {
        throw py::type_error("a Dataset pickle whose table is not a Table");
    }
    // A reference into the Python object, not a copy. The state tuple keeps that object alive
    // until the function returns.
    const auto& table = state[0].cast<const dn_probes::Table&>();
    const auto source = state_item<std::string>(state[2], "covariance source");
    if (state[1].is_none()) {
        // None was written for a dataset whose covariance is diagonal; the errors in the table are
        // enough to form it again.
        return std::make_shared<Dataset>(table, nullptr, source);
    }
    if (!py::isinstance<py::bytes>(state[1])) {
        throw py::type_error("a Dataset pickle whose covariance is not bytes");
    }
    const std::string bytes = state[1].cast<std::string>();
    const auto n = static_cast<Eigen::Index>(table.z.size());
    // The size must match exactly before the memcpy below, which copies bytes.size() bytes into a
    // matrix of n x n doubles. For 40 rows that is 40 * 40 * 8 = 12800 bytes; more would write
    // past the matrix, and fewer would leave elements unset.
    if (bytes.size() != static_cast<std::size_t>(n * n) * sizeof(double)) {
        throw py::value_error("a Dataset pickle whose covariance of " +
                              std::to_string(bytes.size()) + " bytes does not fit " +
                              std::to_string(n) + " rows");
    }
    Eigen::MatrixXd covariance(n, n);
    std::memcpy(covariance.data(), bytes.data(), bytes.size());
    // The kind must be total, because the pickled matrix is the full C with diag(err^2) already in
    // it. Take err = 0.1 and a systematic variance of 0.02: C holds 0.03 on the diagonal, and
    // added_to_errors would raise it to 0.04 with each round of pickling.
    return std::make_shared<Dataset>(table, &covariance, source, dn_probes::CovarianceKind::total);
}

// Each class here pairs a __reduce__ with a tagged __new__. Unpickling calls Class(TAG, state);
// __new__ returns an object that already holds its C++ value, and Python then calls __init__ with
// the same arguments. pybind11 ignores __init__ on an instance that is already set up, which is
// why the tag and state do not fail against the ordinary constructor's signature.
void bind_data(py::module_& m)
{
    // pybind11 tries overloads in the order of their definition, so the tagged form (str, tuple)
    // is asked before the one that takes arrays. The two do not collide: the second needs z, mu
    // and err, one argument more than a pickle passes.
    py::class_<dn_probes::Table> table(
        m, "Table",
        "Supernova rows: z (CMB frame), zhel (heliocentric), mu (peak "
        "magnitude m = mu + M, or distance modulus; mag) and err (mag).");
    // __new__ builds the table whole (Table.__new__(Table) without arrays is
    // a TypeError), so that no Table exists without its rows; __init__ then
    // has nothing left to do.
    table
        .def_static("__new__", [](const py::handle&, const py::str& tag,
                                  const py::tuple& state) { return table_from_state(tag, state); })
        .def_static(
            "__new__",
            [](const py::handle&, const py::object& z, const py::object& mu, const py::object& err,
               const py::object& zhel,
               const std::string& source) { return table_of(z, mu, err, zhel, source); },
            py::arg("cls"), py::arg("z"), py::arg("mu"), py::arg("err"),
            py::arg("zhel") = py::none(), py::arg("source") = "arrays")
        .def(py::init(&table_of), py::arg("z"), py::arg("mu"), py::arg("err"),
             py::arg("zhel") = py::none(), py::arg("source") = "arrays",
             "Rows from arrays; zhel defaults to z.  Checked as read_table checks a file.")
        .def_readonly("source", &dn_probes::Table::source)
        .def_property_readonly("z", [](const dn_probes::Table& t) { return to_array(t.z); })
        .def_property_readonly("zhel", [](const dn_probes::Table& t) { return to_array(t.zhel); })
        .def_property_readonly("mu", [](const dn_probes::Table& t) { return to_array(t.mu); })
        .def_property_readonly("err", [](const dn_probes::Table& t) { return to_array(t.err); })
        .def("__len__", [](const dn_probes::Table& t) { return t.z.size(); })
        .def("__repr__", [](const dn_probes::Table& t) {
            return "<Table " + t.source + ": " + std::to_string(t.z.size()) + " rows>";
        });
    // Takes the Python object and not a Table reference, because the class that goes into the
    // pickle is read from the object itself.
    table.def("__reduce__", [](const py::object& t) {
        return py::make_tuple(py::type::of(t), table_state(t.cast<const dn_probes::Table&>()));
    });

    m.def(
        "read_table",
        [](const py::object& path, const py::object& columns, const py::object& where,
           const py::object& zmin) {
            // The column map is needed twice: read_table finds the columns by it, and selection_of
            // takes from it the name of the z column that zmin applies to. It is therefore built
            // first.
            const dn_probes::ColumnMap map = columns_of(columns);
            return dn_probes::read_table(path_of(path), map, selection_of(where, zmin, map));
        },
        py::arg("path"), py::arg("columns") = py::none(), py::kw_only(),
        py::arg("where") = py::none(), py::arg("zmin") = py::none(),
        "Reads a whitespace- or comma-separated table with a header row.\n\n"
        "columns maps z, zhel, mu and err to header names, as a dict or as 'z=NAME,mu=NAME';\n"
        "the defaults are the lcparam files' zcmb, zhel, mb and dmb.  where keeps only the\n"
        "rows where a condition holds ('COLUMN OP VALUE', OP one of == != < <= > >=, on any\n"
        "column of the header; a list: every one), zmin only those with z >= zmin, as\n"
        "hubble_fit's --where and --zmin.  Raises InputError (a ValueError) for a file that\n"
        "cannot be read, a missing column, a bad row, a bad condition.");
    m.def(
        "read_columns",
        [](const py::object& path, const py::object& columns, const py::object& where,
           const py::object& zmin) {
            const dn_probes::ColumnMap map = columns_of(columns);
            const dn_probes::TableColumns table =
                dn_probes::read_columns(path_of(path), selection_of(where, zmin, map));
            // names[c] and fields[c] belong together, and the dict keeps the header's order
            // because Python dicts keep the order of insertion.
            py::dict result;
            for (std::size_t c = 0; c < table.names.size(); ++c) {
                const py::str name(table.names[c]);
                // A dict holds one value for each key, so without this test the later of two
                // columns with the same name would silently replace the earlier one.
                if (result.contains(name))
                    throw dn_probes::InputError(table.source + ": the header names column '" +
                                                table.names[c] + "' twice");
                result[name] = column_values(table.fields[c]);
            }
            return result;
        },
        py::arg("path"), py::arg("columns") = py::none(), py::kw_only(),
        py::arg("where") = py::none(), py::arg("zmin") = py::none(),
        "Every column of a table file by its header name, for the rows read_table keeps\n"
        "with the same where= and zmin= (columns names the z column zmin applies to): a\n"
        "float64 array where every field is a number (an empty field is NaN), else a list\n"
        "of the texts.");
    m.def(
        "read_covariance",
        [](const py::object& path) { return dn_probes::read_covariance(path_of(path)); },
        py::arg("path"),
        "Reads a covariance file (the count N, then N x N values, mag^2) as an N x N array.");

    // The holder is a shared_ptr because dataset_of, dataset_from_state and the load functions
    // return one; pybind11 needs the holder type to agree with what the functions hand over.
    py::class_<Dataset, std::shared_ptr<Dataset>> dataset(
        m, "Dataset",
        "A table with its full covariance C = diag(err^2) + systematic (mag^2), factored once.");
    // As with Table, the tagged overload comes first. total is keyword-only, so a bare True in a
    // call cannot slip into its place and change the meaning of the matrix.
    dataset
        .def_static("__new__",
                    [](const py::handle&, const py::str& tag, const py::tuple& state) {
                        return dataset_from_state(tag, state);
                    })
        .def_static(
            "__new__",
            [](const py::handle&, const dn_probes::Table& table, const py::object& systematic,
               const std::string& source,
               bool total) { return dataset_of(table, systematic, source, total); },
            py::arg("cls"), py::arg("table"), py::arg("systematic") = py::none(),
            py::arg("source") = "", py::kw_only(), py::arg("total") = false)
        .def(py::init(&dataset_of), py::arg("table"), py::arg("systematic") = py::none(),
             py::arg("source") = "", py::kw_only(), py::arg("total") = false,
             "systematic: an N x N array for the table's N rows, or None; with total=True it\n"
             "is the total covariance C itself (hubble_fit --sn-cov-total), not added to\n"
             "diag(err^2).  Raises InputError\n"
             "(a ValueError) when it is not square, does not match the table, holds a value\n"
             "that is not finite or beyond 1e4 in size, is not symmetric, or C is not\n"
             "positive definite.")
        .def_property_readonly("table", &Dataset::table)
        .def_property_readonly("covariance", &Dataset::covariance)
        .def_property_readonly("covariance_source", &Dataset::covariance_source)
        .def("__len__", &Dataset::size)
        .def("__repr__", [](const Dataset& d) {
            return "<Dataset " + d.table().source + ": " + std::to_string(d.size()) + " rows" +
                   (d.covariance_source().empty() ? std::string()
                                                  : ", covariance " + d.covariance_source()) +
                   ">";
        });
    dataset.def("__reduce__", [](const py::object& self) {
        const auto& d = self.cast<const Dataset&>();
        py::object covariance = py::none();
        // A diagonal covariance is written as None, which spares the N x N bytes: for 1000 rows, 8
        // million of them.
        if (!d.diagonal()) {
            // The named copy keeps the matrix's memory alive while py::bytes copies from c.data().
            // The bytes are the doubles as they lie in memory, column by column, the layout into
            // which dataset_from_state copies them back.
            const Eigen::MatrixXd c = d.covariance();
            covariance = py::bytes(reinterpret_cast<const char*>(c.data()),
                                   static_cast<std::size_t>(c.size()) * sizeof(double));
        }
        // The table goes in as a Python object, so pickle saves it through Table.__reduce__ and
        // its own tag. The covariance's source is stored even when the matrix itself is None.
        return py::make_tuple(
            py::type::of(self),
            py::make_tuple(dataset_tag,
                           py::make_tuple(self.attr("table"), covariance, d.covariance_source())));
    });
    m.def(
        "load",
        [](const py::object& data, const py::object& covariance, const py::object& columns,
           const py::object& where, const py::object& zmin, bool total) {
            dn_probes::LoadRequest request;
            request.table = path_of(data);
            // None becomes an empty text in the request, while a given path goes through path_of
            // like the table's own.
            request.covariance = covariance.is_none() ? std::string() : path_of(covariance);
            request.columns = columns_of(columns);
            // Must follow the line that sets request.columns, since selection_of reads the z
            // column's name from it. In the other order zmin would be applied to the default
            // column, whatever columns= says.
            request.selection = selection_of(where, zmin, request.columns);
            request.kind = total ? dn_probes::CovarianceKind::total
                                 : dn_probes::CovarianceKind::added_to_errors;
            return std::make_shared<Dataset>(dn_probes::load(request));
        },
        py::arg("data"), py::arg("covariance") = py::none(), py::arg("columns") = py::none(),
        py::kw_only(), py::arg("where") = py::none(), py::arg("zmin") = py::none(),
        py::arg("total") = false,
        "A Dataset from a table file and, optionally, a covariance file, as hubble_fit\n"
        "reads them: where= and zmin= select rows as read_table does (the covariance's\n"
        "rows and columns of the kept rows are used), and total=True takes the covariance\n"
        "as the total one (hubble_fit --sn-cov-total), not added to diag(err^2).");
    m.def(
        "shipped_binned_dataset",
        []() {
            // The unqualified shipped_data_directory is the function above, which asks the Python
            // package first, and not the library's function of the same name.
            return std::make_shared<Dataset>(
                dn_probes::shipped_binned_dataset(shipped_data_directory()));
        },
        "The shipped Pantheon data: 40 redshift bins with their systematic covariance.");
    m.def(
        "shipped_data_directory",
        []() -> py::object {
            const std::string dir = shipped_data_directory();
            // Both arms are written as py::object because the conditional operator needs one
            // common type, which none and str do not offer by themselves.
            return dir.empty() ? py::object(py::none()) : py::object(py::str(dir));
        },
        "The folder of the shipped Pantheon files (lcparam_DS17f.txt, sys_DS17f.txt,\n"
        "lcparam_full_long.txt, PROVENANCE.md), or None when it cannot be found.");
}

// Returns the pair (TAG, fields), ready as the arguments of Estimate's pickle. FitResult's
// __reduce__ takes item 1 of it, the fields without the tag.
py::tuple estimate_state(const dn_probes::Estimate& e)
{
    return py::make_tuple(estimate_tag, py::make_tuple(e.name, e.value, e.error, e.lower, e.upper));
}

// Stricter than a cast, which would also accept an int: __reduce__ writes a double as a Python
// float, so anything else did not come from there. NaN passes, as it must, because lower and upper
// are NaN when a fit has more than one free parameter.
double state_number(const py::handle& value, const char* what)
{
    if (!py::isinstance<py::float_>(value)) {
        throw py::type_error(std::string("a pickle whose ") + what + " is not a float");
    }
    return value.cast<double>();
}

// Table and Dataset demand a tuple in the signature of __new__; Estimate and FitResult take
// untyped arguments and make the test here instead. The borrow adds a reference of its own, so the
// result stays valid independently of the handle.
py::tuple state_tuple(const py::handle& state, const char* what)
{
    if (!py::isinstance<py::tuple>(state)) {
        throw py::type_error(std::string("a pickle of ") + what + " whose state is not a tuple");
    }
    return py::reinterpret_borrow<py::tuple>(state);
}

dn_probes::Estimate estimate_from_state(const py::handle& tag, const py::handle& state)
{
    check_tag(tag, estimate_tag);
    const py::tuple items = state_tuple(state, "an Estimate");
    check_items(items, 5, "an Estimate");
    // The five items stand in the order of Estimate's members, name, value, error, lower, upper,
    // the same order in which estimate_state writes them.
    return {state_item<std::string>(items[0], "name"), state_number(items[1], "value"),
            state_number(items[2], "error"), state_number(items[3], "lower"),
            state_number(items[4], "upper")};
}

std::size_t state_count(const py::handle& value, const char* what)
{
    // The sign is read through a signed type before the cast to size_t, so a negative count gets
    // this message rather than a cast error. Zero is accepted, and 2.0 is refused because it is a
    // float.
    if (!py::isinstance<py::int_>(value) || value.cast<long long>() < 0) {
        throw py::type_error(std::string("a pickle whose ") + what + " is not a whole number >= 0");
    }
    return value.cast<std::size_t>();
}

dn_probes::FitResult fit_result_from_state(const py::handle& tag, const py::handle& state)
{
    check_tag(tag, fit_result_tag);
    const py::tuple items = state_tuple(state, "a FitResult");
    // The 12 positions are those of the tuple built in FitResult.__reduce__: model, free, values,
    // M, chi2, n, k, chi2_per_dof, aic, bic, evaluations, domain_edge. A new member needs a place
    // in both functions, a new count here and a new fit_result_tag.
    check_items(items, 12, "a FitResult");
    dn_probes::FitResult f;
    f.model = state_item<std::string>(items[0], "model");
    // Both must be lists, as __reduce__ makes them, before the borrows below treat them as such:
    // reinterpret_borrow changes the C++ type without looking at the object.
    if (!py::isinstance<py::list>(items[1]) || !py::isinstance<py::list>(items[2])) {
        throw py::type_error("a FitResult pickle whose estimates or values are not lists");
    }
    for (const auto& item : py::reinterpret_borrow<py::list>(items[1])) {
        // The estimates inside a FitResult are stored without a tag, since the outer tag settles
        // their layout too. The expected tag is supplied here so that estimate_from_state can
        // serve both cases.
        f.free.push_back(estimate_from_state(py::str(estimate_tag), item));
    }
    for (const auto& item : py::reinterpret_borrow<py::list>(items[2])) {
        f.values.push_back(state_number(item, "value"));
    }
    f.M = state_number(items[3], "M");
    f.chi2 = state_number(items[4], "chi2");
    f.n = state_count(items[5], "n");
    f.k = state_count(items[6], "k");
    f.chi2_per_dof = state_number(items[7], "chi2_per_dof");
    f.aic = state_number(items[8], "aic");
    f.bic = state_number(items[9], "bic");
    f.evaluations = static_cast<int>(state_count(items[10], "evaluations"));
    f.domain_edge = state_item<std::string>(items[11], "domain_edge");
    return f;
}

// The texts must equal what Model::name() returns, for that is what Model.__reduce__ writes.
// Renaming a model in the library without adding the new name here would make its pickles
// unreadable. Each call builds a new model, so an unpickled one is a separate object from the
// original.
ModelPtr model_named(const std::string& name)
{
    if (name == "flat LCDM") {
        return ModelPtr(dn_probes::flat_lcdm());
    }
    if (name == "first edition") {
        return ModelPtr(dn_probes::first_edition());
    }
    if (name == "micro-tuned edition") {
        return ModelPtr(dn_probes::micro_tuned());
    }
    throw py::value_error("a pickle of an unknown model " +
                          py::repr(py::str(name)).cast<std::string>());
}

void bind_models(py::module_& m)
{
    // Models, estimates and fit results come from the functions below only:
    // their __new__ is a TypeError, so none exists without its C++ state.
    // A model pickles as the call that makes it.
    py::class_<Model, ModelPtr>(m, "Model", "A cosmology whose distance moduli a fit compares.")
        .def_static("__new__",
                    [](const py::handle&, const py::args& args, const py::kwargs&) {
                        // args leaves out the class, which is bound to the first parameter, so a
                        // pickle's call shows up as exactly two arguments, the first of them a
                        // str. Any other call gets the TypeError that names the functions to use.
                        if (args.size() == 2 && py::isinstance<py::str>(args[0])) {
                            check_tag(args[0], model_tag);
                            return model_named(state_item<std::string>(args[1], "model name"));
                        }
                        throw py::type_error(
                            "Model objects come from flat_lcdm(), "
                            "first_edition() and micro_tuned()");
                    })
        .def(py::init([](const py::args&, const py::kwargs&) -> ModelPtr {
            throw py::type_error(
                "Model objects come from flat_lcdm(), first_edition() and "
                "micro_tuned()");
        }))
        .def("__reduce__",
             [](const py::object& self) {
                 // The name stands for the whole state: model_named makes the model again from it,
                 // so no parameter values are stored.
                 return py::make_tuple(py::type::of(self),
                                       py::make_tuple(model_tag, self.cast<const Model&>().name()));
             })
        .def_property_readonly("name", &Model::name)
        .def_property_readonly("parameter_names", &Model::parameter_names)
        .def_property_readonly("stored_values",
                               [](const Model& model) {
                                   py::dict d;
                                   const auto values = model.stored_values();
                                   // Pairs names and values by index, which relies on both lists
                                   // having the same order. The dict is new at each access, so
                                   // changing it does not alter the model; pass it as params to
                                   // use the changed values.
                                   for (std::size_t i = 0; i < values.size(); ++i) {
                                       d[py::str(model.parameter_names()[i])] = values[i];
                                   }
                                   return d;
                               })
        .def_property_readonly("default_free", &Model::default_free)
        .def("__repr__", [](const Model& model) { return "<Model " + model.name() + ">"; });
    // The library hands over a unique_ptr, and ModelPtr takes ownership from it to match the
    // holder declared for Model.
    m.def(
        "flat_lcdm", []() { return ModelPtr(dn_probes::flat_lcdm()); },
        "Flat LambdaCDM: H = H0 sqrt(Om (1+z)^3 + 1 - Om) km/s/Mpc; parameters Om, H0.");
    m.def(
        "first_edition", []() { return ModelPtr(dn_probes::first_edition()); },
        "The first edition's c(z)/H(z); parameters those of first_edition.KrelParams.");
    m.def(
        "micro_tuned", []() { return ModelPtr(dn_probes::micro_tuned()); },
        "The micro-tuned edition's c(z)/H(z); parameters those of micro_tuned.KrelParams.");

    py::class_<dn_probes::Estimate>(m, "Estimate", "A fitted parameter.")
        .def_static("__new__",
                    [](const py::handle&, const py::args& args, const py::kwargs&) {
                        // The same test as for Model: two arguments with a str in front are taken
                        // for a pickle, and estimate_from_state then checks the tag, the tuple and
                        // each item.
                        if (args.size() == 2 && py::isinstance<py::str>(args[0])) {
                            return estimate_from_state(args[0], args[1]);
                        }
                        throw py::type_error("Estimate objects come from fit()");
                    })
        .def(py::init([](const py::args&, const py::kwargs&) -> dn_probes::Estimate {
            throw py::type_error("Estimate objects come from fit()");
        }))
        .def("__reduce__",
             [](const py::object& self) {
                 return py::make_tuple(py::type::of(self),
                                       estimate_state(self.cast<const dn_probes::Estimate&>()));
             })
        .def_readonly("name", &dn_probes::Estimate::name)
        .def_readonly("value", &dn_probes::Estimate::value)
        .def_readonly("error", &dn_probes::Estimate::error, "From the curvature, (J^T J)^-1.")
        .def_readonly("lower", &dn_probes::Estimate::lower,
                      "One free parameter: where chi^2 rises by 1 below; NaN otherwise.")
        .def_readonly("upper", &dn_probes::Estimate::upper,
                      "One free parameter: where chi^2 rises by 1 above; NaN otherwise.")
        .def("__repr__", &estimate_repr);

    py::class_<dn_probes::FitResult>(m, "FitResult",
                                     "A fit with M marginalised: chi^2, AIC = chi2 + 2k and\n"
                                     "BIC = chi2 + k ln n, k counting M.")
        .def_static("__new__",
                    [](const py::handle&, const py::args& args, const py::kwargs&) {
                        if (args.size() == 2 && py::isinstance<py::str>(args[0])) {
                            return fit_result_from_state(args[0], args[1]);
                        }
                        throw py::type_error("FitResult objects come from fit()");
                    })
        .def(py::init([](const py::args&, const py::kwargs&) -> dn_probes::FitResult {
            throw py::type_error("FitResult objects come from fit()");
        }))
        .def("__reduce__",
             [](const py::object& self) {
                 const auto& f = self.cast<const dn_probes::FitResult&>();
                 py::list free;
                 for (const auto& e : f.free) {
                     // Item 1 of the pair is the tuple of fields; fit_result_from_state puts the
                     // tag back when it reads them.
                     free.append(estimate_state(e)[1]);
                 }
                 return py::make_tuple(
                     py::type::of(self),
                     py::make_tuple(fit_result_tag,
                                    py::make_tuple(f.model, free, list_of(f.values), f.M, f.chi2,
                                                   f.n, f.k, f.chi2_per_dof, f.aic, f.bic,
                                                   f.evaluations, f.domain_edge)));
             })
        .def_readonly("model", &dn_probes::FitResult::model)
        .def_readonly("free", &dn_probes::FitResult::free)
        .def_property_readonly("values",
                               [](const dn_probes::FitResult& f) { return to_array(f.values); })
        .def_readonly("M", &dn_probes::FitResult::M,
                      "Best absolute magnitude, mag, for the model's H0.")
        .def_readonly("chi2", &dn_probes::FitResult::chi2)
        .def_readonly("n", &dn_probes::FitResult::n)
        .def_readonly("k", &dn_probes::FitResult::k)
        .def_readonly("chi2_per_dof", &dn_probes::FitResult::chi2_per_dof)
        .def_readonly("aic", &dn_probes::FitResult::aic)
        .def_readonly("bic", &dn_probes::FitResult::bic)
        .def_readonly("evaluations", &dn_probes::FitResult::evaluations)
        .def_readonly("domain_edge", &dn_probes::FitResult::domain_edge,
                      "Empty, or why the fit stopped at the edge of the model's domain (the\n"
                      "model undefined a step beyond it): then every error is NaN.")
        .def("__repr__", [](const dn_probes::FitResult& f) {
            // Collects the estimates as a comma-separated text for the free=[...] part; with no
            // free parameter it stays empty and the repr shows free=[].
            std::string free;
            for (const auto& e : f.free) {
                free += (free.empty() ? "" : ", ") + estimate_repr(e);
            }
            // A summary and not a constructor call: values, chi2_per_dof and evaluations are left
            // out, and domain_edge appears only when it holds a reason.
            return "FitResult(model=" + py::repr(py::str(f.model)).cast<std::string>() +
                   ", free=[" + free + "], M=" + py::repr(py::float_(f.M)).cast<std::string>() +
                   ", chi2=" + py::repr(py::float_(f.chi2)).cast<std::string>() +
                   ", n=" + std::to_string(f.n) + ", k=" + std::to_string(f.k) +
                   ", aic=" + py::repr(py::float_(f.aic)).cast<std::string>() +
                   ", bic=" + py::repr(py::float_(f.bic)).cast<std::string>() +
                   (f.domain_edge.empty()
                        ? std::string()
                        : ", domain_edge=" + py::repr(py::str(f.domain_edge)).cast<std::string>()) +
                   ")";
        });
}

// The bits of a double, as a key that orders NaN too.
std::uint64_t bits_of(double x)
{
    // memcpy is the defined way to read a double's bytes as an integer. Under < on doubles, NaN is
    // neither less nor greater than any number, so a std::map would take it for equal to whatever
    // key it met and mix up the groups. By bits, 0.0 and -0.0 are different keys, which costs one
    // more pass and changes no grouping rule.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// flat_lcdm_distance_modulus over broadcast arrays: every z checked first,
// then one pass (dn_probes::distance_moduli) for the redshifts of each
// distinct (Om, H0), which is one pass when Om and H0 are numbers.
py::object flat_lcdm_moduli(const py::object& z, const py::object& Om, const py::object& H0)
{
    std::array<DoubleArray, 3> inputs{real_array(z, "z"), real_array(Om, "Om"),
                                      real_array(H0, "H0")};
    // Decided from the original arguments, before the arrays are broadcast, because the answer
    // settles the return type: a float for three numbers, an array otherwise.
    const bool all_numbers = is_number(z) && is_number(Om) && is_number(H0);
    // Afterwards all three arrays have the same shape, so a single index i picks the z, Om and H0
    // that belong together, and the result can take its shape from the first.
    inputs = broadcast(std::move(inputs));
    std::vector<py::ssize_t> shape(inputs[0].shape(), inputs[0].shape() + inputs[0].ndim());
    py::array_t<double> result(shape);
    const auto count = static_cast<std::size_t>(result.size());
    const double* zs = inputs[0].data();
    const double* oms = inputs[1].data();
    const double* h0s = inputs[2].data();
    // The raw pointers are fetched while the GIL is held. The block below works on them and on C++
    // data alone, as it may not touch Python objects; inputs and result keep the memory alive.
    double* out = result.mutable_data();
    {
        py::gil_scoped_release unlocked;
        // This loop runs to its end before any result is computed, so one bad redshift stops the
        // call whatever its position. When it throws, leaving the block takes the GIL back before
        // the exception is translated.
        for (std::size_t i = 0; i < count; ++i) {
            dn_probes::check_redshift(zs[i], "flat_lcdm_distance_modulus: ");
        }
        std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>> groups;
        for (std::size_t i = 0; i < count; ++i) {
            // Groups hold row numbers, not values. With z = [0.1, 0.2, 0.3], Om = [0.3, 0.25, 0.3]
            // and H0 = 70, the key (0.3, 70) gets rows 0 and 2 and the key (0.25, 70) gets row 1:
            // two passes for three redshifts. An empty input gives no groups and an empty array.
            groups[{bits_of(oms[i]), bits_of(h0s[i])}].push_back(i);
        }
        const std::unique_ptr<Model> lcdm = dn_probes::flat_lcdm();
        std::vector<double> group_z;
        for (const auto& group : groups) {
            const std::vector<std::size_t>& rows = group.second;
            group_z.clear();
            for (const std::size_t i : rows) {
                group_z.push_back(zs[i]);
            }
            // Any row of the group would do for Om and H0, as they agree to the bit. Row 0 of the
            // list exists because a group comes into being with its first push_back.
            const std::vector<double> mu =
                dn_probes::distance_moduli(*lcdm, {oms[rows[0]], h0s[rows[0]]}, group_z);
            for (std::size_t k = 0; k < rows.size(); ++k) {
                // mu follows the order of group_z and so of rows; writing through rows[k] puts
                // each value back at its own place in the input. In the example above the first
                // group fills out[0] and out[2].
                out[rows[k]] = mu[k];
            }
        }
    }
    if (all_numbers) {
        // Three numbers broadcast to a single element, returned as a Python float and not as a 0-d
        // array.
        return py::cast(out[0]);
    }
    return std::move(result);
}

void bind_fits(py::module_& m)
{
    m.def(
        "chi2",
        [](const Model& model, const py::object& params, const Dataset& data,
           const py::object& names, const py::object& threads) -> py::object {
            // names decides between the two forms: with it, params is a matrix of points and goes
            // to batch_of; without it, params is one point for values_of and threads is not used.
            if (!names.is_none()) {
                const Batch batch = batch_of(model, params, names, threads);
                // The rows run with the GIL released and possibly on several threads, so the
                // function given here may use no Python object. It reads model and data by
                // reference, and both are kept alive by the call's arguments.
                return run_batch(batch, [&](const std::vector<double>& values) {
                    return dn_probes::chi2(model, values, data).chi2;
                });
            }
            // values_of has to come before the release below, since it reads Python objects; the
            // computation then works on a plain vector.
            const std::vector<double> values = values_of(model, params);
            double chi2 = 0.0;
            {
                // The inner block ends the release before py::float_ is made, because creating a
                // Python object needs the GIL.
                py::gil_scoped_release unlocked;
                chi2 = dn_probes::chi2(model, values, data).chi2;
            }
            return py::float_(chi2);
        },
        py::arg("model"), py::arg("params"), py::arg("dataset"), py::kw_only(),
        py::arg("names") = py::none(), py::arg("threads") = py::none(),
        "chi^2 = A - B^2 / E with M marginalised (r = mu - mu_model, A = r^T C^-1 r,\n"
        "B = 1^T C^-1 r, E = 1^T C^-1 1); dimensionless.\n\n"
        "params: None (the stored values), a dict or a KrelParams (the named values over\n"
        "the stored ones) or a sequence of every parameter's value.\n\n"
        "A batch, as emcee's vectorize=True passes it: with names=['beta', 'gamma'], params\n"
        "is a 2-d array with a column for each name and a point in each row (the other\n"
        "parameters at their stored values), and the result an array of one chi^2 a row,\n"
        "each the bits of chi2(model, dict(zip(names, row)), dataset).  The rows are\n"
        "evaluated with the GIL released, split over threads (None: every core when the\n"
        "batch holds 64 rows a core or more; 1: in the calling thread alone).");
    m.def(
        "best_M",
        [](const Model& model, const py::object& params, const Dataset& data) {
            const std::vector<double> values = values_of(model, params);
            // No inner block is needed here: the result is a plain double, and pybind11 converts
            // it after the function has returned and the GIL is held again.
            py::gil_scoped_release unlocked;
            return dn_probes::chi2(model, values, data).M;
        },
        py::arg("model"), py::arg("params"), py::arg("dataset"),
        "The absolute magnitude M = B / E (mag) that minimises chi^2 at these parameters.");
    m.def(
        "fit",
        [](const Model& model, const Dataset& data, const py::object& free,
           const py::object& start) {
            // Both arguments are turned into C++ vectors while the GIL is held, free before start,
            // so a bad free is reported first when both are wrong.
            const std::vector<std::string> names = free_names(model, free);
            const std::vector<double> values = values_of(model, start);
            // Other Python threads can run during the whole fit. The FitResult is a C++ value and
            // becomes a Python object after this guard has ended.
            py::gil_scoped_release unlocked;
            return dn_probes::fit(model, names, data, values);
        },
        py::arg("model"), py::arg("dataset"), py::arg("free") = py::none(),
        py::arg("start") = py::none(),
        "Minimises chi^2 (M marginalised) over the named parameters (None: the model's\n"
        "default_free; []: evaluate only), from start (as chi2's params).  Raises\n"
        "InputError for an unknown name, a free set the data cannot determine or a fit\n"
        "that does not converge.");
    m.def(
        "distance_moduli",
        [](const Model& model, const py::object& params, const py::object& z) {
            const std::vector<double> values = values_of(model, params);
            const std::vector<double> zs = to_vector(z, "z");
            std::vector<double> mu;
            {
                // The release ends before to_array, which allocates a NumPy array and needs the
                // GIL.
                py::gil_scoped_release unlocked;
                mu = dn_probes::distance_moduli(model, values, zs);
            }
            return to_array(mu);
        },
        py::arg("model"), py::arg("params"), py::arg("z"),
        "mu = log10(d_L [Mpc]) * 5 + 25 (mag) at each z (zhel = z), by the fit's\n"
        "Gauss-Legendre quadrature on fixed panels (not the library's 1000-interval\n"
        "trapezoid rule); a value depends on its own z alone.\n\n"
        "z: a 1-d array with every value in 0 < z <= 1100; z <= 0, NaN, infinities and\n"
        "larger z raise InputError (a ValueError) naming the value.");
    m.def("flat_lcdm_distance_modulus", &flat_lcdm_moduli, py::arg("z"), py::arg("Om"),
          py::arg("H0") = 70.0,
          "Flat LambdaCDM's distance modulus, mag, at z (zhel = z) for Om and H0 in km/s/Mpc.\n\n"
          "Arguments broadcast as in NumPy.  One pass of the fit's quadrature for the\n"
          "redshifts of each distinct (Om, H0), as distance_moduli takes it: a value depends\n"
          "on its own z, Om and H0 alone, not on the other redshifts of the call.  Every z must "
          "lie in 0 < z <= 1100: z <= 0, NaN, infinities and\n"
          "larger z raise InputError (a ValueError) naming the value, before anything is\n"
          "computed, as distance_moduli does.  (The editions' own distance_modulus\n"
          "functions validate nothing: -inf at z = 0, NaN below.)");
}

}  // namespace

void bind_sn(py::module_& m)
{
    // InputError's message in Python's words: "free=beta,beta: ...",
    // "columns: ..." where the command line says "--free" and "--columns".
    static py::handle input_error_type;
    // Kept in a static variable because the translator below is stored as a plain function
    // pointer, so its lambda cannot capture anything.
    input_error_type =
        py::register_exception<dn_probes::InputError>(m, "InputError", PyExc_ValueError);
    // pybind11 asks the translator registered last first, so this one takes precedence over the
    // one that register_exception installed, and the message appears in Python's words. An
    // exception of another type is not caught here and passes on to the next translator.
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown)
                std::rethrow_exception(thrown);
        } catch (const dn_probes::InputError& error) {
            PyErr_SetString(input_error_type.ptr(),
                            error.message(dn_probes::InputError::python_words).c_str());
        }
    });
    // The classes come before the functions that use them: pybind11 writes a function's signature
    // into its docstring when it is defined, and a type not yet registered would appear there
    // under its C++ name.
    bind_data(m);
    bind_models(m);
    bind_fits(m);
}

// values_of lives in the unnamed namespace and cannot be called from other source files; this
// function opens it to them under the same rules for params. The GIL must be held.
std::vector<double> parameter_values(const dn_probes::Model& model, const py::object& params)
{
    return values_of(model, params);
}

std::vector<std::string> free_names(const dn_probes::Model& model, const py::object& free)
{
    if (free.is_none()) {
        return model.default_free();
    }
    const char* expected = "free must be a list of parameter names, such as ['beta', 'gamma']";
    // A str is a sequence of its characters, so free='beta' would otherwise ask for the parameters
    // b, e, t and a. A set is refused as well, as it is no sequence.
    if (py::isinstance<py::str>(free) || !py::isinstance<py::sequence>(free)) {
        throw py::type_error(std::string(expected) + ", not " + py::repr(free).cast<std::string>());
    }
    std::vector<std::string> names;
    for (const auto& name : py::reinterpret_borrow<py::sequence>(free)) {
        if (!py::isinstance<py::str>(name)) {
            throw py::type_error(std::string(expected) + "; got " +
                                 py::repr(name).cast<std::string>() + " in it");
        }
        // Only the type of each name is checked here. Whether the model knows it is left to the
        // code that uses the list, and an empty list is passed on as it is, which for fit means to
        // evaluate without fitting.
        names.push_back(name.cast<std::string>());
    }
    return names;
}

}  // namespace dn_python
