// dn_model.probes: the probes of hubble_fit beside the supernovae (BAO,
// cosmic chronometers, Gdot/G), probes made from arrays or from a Python
// function, and the joint chi^2 over any of them, each probe's nuisance
// profiled out in closed form.
#include "batch.hpp"
#include "direct_call.hpp"
#include "editions.hpp"
#include "parameter_values.hpp"

#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/probes.hpp"

#include <nlohmann/json.hpp>
#include <pybind11/stl.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>

namespace dn_python {

namespace {

using dn_probes::Likelihood;
using dn_probes::Model;
using dn_probes::Probe;
using ProbePtr = std::shared_ptr<Probe>;

std::string path_text(const py::handle& value)
{
    try {
        const std::string path =
            py::module_::import("os").attr("fspath")(value).cast<std::string>();
        // A C file API stops at the first null, so "a\0b" would open "a". The value_error is
        // neither of the two types caught below and reaches the caller as it is.
        if (path.find('\0') != std::string::npos)
            throw py::value_error("embedded null character in a file name");
        return path;
    } catch (const py::error_already_set&) {
        throw py::type_error("a file name must be a str or a path, got " +
                             py::repr(value).cast<std::string>());
    } catch (const py::cast_error&) {
        throw py::type_error("a file name must be a str or a path, got bytes");
    }
}

// With no base object given, pybind11 copies the n values into memory that the new array owns.
// Callers may therefore pass a buffer that dies or changes after the call.
py::array_t<double> array_of(const double* values, std::size_t n)
{
    return py::array_t<double>(static_cast<py::ssize_t>(n), values);
}

py::array_t<double> array_of(const std::vector<double>& values)
{
    return array_of(values.data(), values.size());
}

// Copies a 1-d array-like into a vector; name is only for the error messages. An empty array gives
// an empty vector, and the length is for the caller to check.
std::vector<double> vector_of(const py::handle& value, const char* name)
{
    const DoubleArray a = real_array(value, name);
    if (a.ndim() != 1)
        throw py::value_error(std::string(name) + " must be a 1-d array, not " +
                              std::to_string(a.ndim()) + "-d");
    // Reads size() doubles in a row from data(), so it relies on real_array returning a contiguous
    // array.
    return std::vector<double>(a.data(), a.data() + a.size());
}

// The folder of a shipped data set as the package finds it (relative to its
// own folder: the wheel, an installed prefix, the build tree), else as the
// programs do.
std::string shipped_folder(const char* name)
{
    // The package answers None when it has no such folder, and only then is the programs' own
    // search used.
    const py::object found = py::module_::import("dn_model").attr("_shipped_data_directory")(name);
    if (!found.is_none())
        return found.cast<std::string>();
    const std::string pantheon = dn_probes::shipped_data_directory();
    if (pantheon.empty())
        throw dn_probes::InputError(
            "the shipped data folder (share/dn-suite/data) cannot be found");
    // The programs' search gives one data set's folder, so its last component is swapped for the
    // name asked for: share/dn-suite/data/pantheon with the name union3 becomes
    // share/dn-suite/data/union3. Both separators are looked for, because a Windows path may hold
    // either.
    return pantheon.substr(0, pantheon.find_last_of("/\\")) + "/" + name;
}

// The shipped data of one probe, from the package's data folders.
ProbePtr shipped_probe(const std::string& key)
{
    if (key == "sn") {
        const std::string folder = shipped_folder("pantheon");
        return std::make_shared<dn_probes::SupernovaProbe>(
            std::make_shared<const dn_probes::Dataset>(dn_probes::shipped_binned_dataset(folder)));
    }
    if (key == "bao") {
        const std::string folder = shipped_folder("desi_dr2_bao") + "/";
        dn_probes::BaoData data =
            dn_probes::read_bao(folder + dn_probes::BaoProbe::shipped_means,
                                folder + dn_probes::BaoProbe::shipped_covariance);
        // read_bao also serves the user's own files in bao(), so the flag is set here, where the
        // folder is known to be the package's. It must be set before data is moved into the probe.
        data.shipped = true;
        return std::make_shared<dn_probes::BaoProbe>(std::move(data));
    }
    if (key == "cc") {
        dn_probes::ChronometerData data =
            dn_probes::read_chronometers(shipped_folder("cosmic_chronometers") + "/" +
                                         dn_probes::ChronometerProbe::shipped_file);
        // Set for the same reason as in the BAO branch: chronometers() reads a user's file through
        // the same read_chronometers.
        data.shipped = true;
        return std::make_shared<dn_probes::ChronometerProbe>(std::move(data));
    }
    if (key == "gdot")
        return std::make_shared<dn_probes::GdotProbe>(
            dn_probes::shipped_gdot_in(shipped_folder("local_gravity")));
    if (key == "union3") {
        dn_probes::SupernovaNames names;
        // likelihood_of finds repeated and mutually excluded probes by key alone, so this
        // supernova set needs a key other than that of the Pantheon bins.
        names.key = "union3";
        names.title = "Union3 supernovae";
        return std::make_shared<dn_probes::SupernovaProbe>(
            std::make_shared<const dn_probes::Dataset>(
                dn_probes::shipped_union3_dataset(shipped_folder("union3"))),
            std::move(names));
    }
    if (key == "bao+cmb") {
        // Calls itself for the DESI data and adds the acoustic scale to them. The static cast is
        // unchecked and holds only because the "bao" branch returns a plain BaoProbe; if that
        // branch wrapped its probe in a KeyedProbe, the cast would be undefined behaviour.
        const auto bao = std::static_pointer_cast<dn_probes::BaoProbe>(shipped_probe("bao"));
        return std::make_shared<dn_probes::BaoProbe>(dn_probes::with_acoustic_scale(
            bao->data(), dn_probes::read_acoustic_scale(shipped_folder("cmb_acoustic_scale") +
                                                        "/theta_star.txt")));
    }
    throw py::value_error("unknown probe '" + key +
                          "' (expected sn, union3, bao, bao+cmb, cc, gdot)");
}

// A probe under another key and title (a second BAO survey beside DESI's):
// everything else is the inner probe's.
class KeyedProbe final : public Probe {
public:
    // Inner must not be null, since the forwarding methods use it without a test. The key is not
    // checked here; keyed does that before it builds the object.
    KeyedProbe(std::shared_ptr<const Probe> inner, std::string key, std::string title)
        : inner_(std::move(inner)), key_(std::move(key)), title_(std::move(title))
    {
    }
    // The pointer is into key_, which is not changed after construction, so it holds as long as
    // the probe does. A caller that keeps the key longer must copy it.
    const char* key() const override { return key_.c_str(); }
    const char* title() const override { return title_.c_str(); }
    const char* measurement() const override { return inner_->measurement(); }
    dn_probes::Nuisance nuisance() const override { return inner_->nuisance(); }
    std::size_t nuisance_count() const override { return inner_->nuisance_count(); }
    std::size_t size() const override { return inner_->size(); }
    const std::string& source() const override { return inner_->source(); }
    // Must stay in step with evaluate_with: the model values that arrive there are laid out by the
    // demands stated here, and both come from the same inner probe.
    dn_probes::Demands demands() const override { return inner_->demands(); }
    dn_probes::ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                                       const dn_probes::ModelValues& at, double* w) const override
    {
        // Passes the model values and the residual buffer on untouched, so a renamed probe gives
        // the same chi^2 to the bit.
        return inner_->evaluate_with(model, values, at, w);
    }
    void check_start(const Model& model, const std::vector<double>& values) const override
    {
        inner_->check_start(model, values);
    }
    bool holds_when_alone() const override { return inner_->holds_when_alone(); }
    std::string data_line() const override { return inner_->data_line(); }
    std::string heading() const override { return inner_->heading(); }
    void add_json(dn_probes::Json& entry) const override { inner_->add_json(entry); }
    void add_panels(const std::vector<dn_probes::ComparedModel>& rows, std::size_t p,
                    std::vector<figure::Panel>& panels) const override
    {
        inner_->add_panels(rows, p, panels);
    }

private:
    // Shared and const: the wrapper keeps the data alive but cannot change them, so one inner
    // probe can stand behind several keys.
    std::shared_ptr<const Probe> inner_;
    std::string key_;
    std::string title_;
};

// A key: a name of letters, digits and '_' that is not empty, as the
// likelihood's keys ("sn+bao") and the parts' dict show it.
std::string checked_key(const std::string& key)
{
    // The length is counted in bytes, 1 to 32. "sn_2" passes; "sn+bao" fails on the '+', which
    // joins the keys of a likelihood and would make the joined name ambiguous.
    bool plain = !key.empty() && key.size() <= 32;
    // The cast to unsigned char is needed because isalnum is undefined for a negative char, which
    // a byte of a non-ASCII letter can be.
    for (const char c : key)
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    if (!plain)
        throw py::value_error("key must be 1 to 32 letters, digits or '_', not " +
                              py::repr(py::str(key)).cast<std::string>());
    return key;
}

// Gives the probe the caller's key and title, wrapping it only when something changes. A wrapped
// probe reaches Python as a plain Probe, since KeyedProbe is not bound: a BaoProbe under a new key
// no longer offers distances().
ProbePtr keyed(ProbePtr probe, const std::string& key, const py::object& title)
{
    // An unchanged key without a title returns the same object, which keeps its own class and
    // title. A title given with the same key still leads to a wrapper.
    if (key == probe->key() && title.is_none())
        return probe;
    // Without a title the key stands in for it, not the inner probe's title: key="boss" alone
    // gives the title "boss".
    const std::string name = title.is_none() ? key : title.cast<std::string>();
    return std::make_shared<KeyedProbe>(std::move(probe), checked_key(key), name);
}

// A probe whose chi^2 a Python function gives from the model's values at
// the redshifts it names: D_M (Mpc; 0 at z = 0), D_H = c/H (Mpc), H
// (km/s/Mpc) and c = D_H H (km/s) at each z, and the parameters by name.
// The function returns its whitened residuals w, `size` of them, and
// chi^2 = |w|^2; it has no nuisance.  Each evaluation takes the GIL.
class FunctionProbe final : public Probe {
public:
    // Needs the GIL, as it holds a Python function and takes its repr. The members are initialised
    // in the order they are declared, so function_ is already filled when source_ reads it;
    // source_ must stay declared after function_.
    FunctionProbe(std::string key, std::string title, py::function function, std::size_t size,
                  std::vector<double> z)
        : key_(std::move(key)),
          title_(std::move(title)),
          function_(std::move(function)),
          size_(size),
          z_(std::move(z)),
          source_("the Python function " + py::repr(function_).cast<std::string>())
    {
        for (const double x : z_) {
            // Written as a negated range so that NaN, for which every comparison is false, is
            // refused too.
            if (!(x >= 0.0 && x <= dn_probes::max_redshift))
                throw py::value_error("z must lie in 0 <= z <= 1100, not " +
                                      py::repr(py::float_(x)).cast<std::string>());
            // The distance at z = 0 is known to be 0 and is not asked of the model. For z = {0,
            // 0.5, 1} distance_z_ becomes {0.5, 1}, in the order of z_, which evaluate_with relies
            // on.
            if (x > 0.0)
                distance_z_.push_back(x);
        }
    }
    // The last owner may let go in C++ code that runs without the GIL, and dropping a Python
    // reference needs it. The function is released here while the GIL is held, so the member's own
    // destructor, which runs after the GIL is given back, has nothing left to release.
    ~FunctionProbe() override
    {
        py::gil_scoped_acquire held;
        function_ = py::function();
    }
    const char* key() const override { return key_.c_str(); }
    const char* title() const override { return title_.c_str(); }
    const char* measurement() const override { return "a Python function of the user's"; }
    // Nothing is profiled out, which matches the NaN that evaluate_with returns as the best
    // nuisance.
    dn_probes::Nuisance nuisance() const override { return {}; }
    std::size_t size() const override { return size_; }
    const std::string& source() const override { return source_; }
    // Asks for the comoving distance at the positive redshifts only, and for c/H and H at every z.
    // evaluate_with indexes the results by these same lists, so a change to one needs a change to
    // the other.
    dn_probes::Demands demands() const override { return {distance_z_, z_, z_, {}}; }
    // The program's outputs never hold it; these are for completeness.
    std::string data_line() const override
    {
        return "  " + key_ + "  " + title_ + ", from " + source_ + "\n";
    }
    std::string heading() const override { return title_ + " alone"; }
    void add_json(dn_probes::Json& entry) const override { entry["source"] = source_; }
    void add_panels(const std::vector<dn_probes::ComparedModel>&, std::size_t,
                    std::vector<figure::Panel>&) const override
    {
    }
    dn_probes::ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                                       const dn_probes::ModelValues& at, double* w) const override
    {
        // Likelihood.chi2 releases the GIL around the evaluation, so it must be taken back before
        // any Python object is made. In a batch split over threads the calls of this probe
        // therefore run one at a time.
        py::gil_scoped_acquire held;
        const std::size_t n = z_.size();
        py::array_t<double> D_M(static_cast<py::ssize_t>(n));
        py::array_t<double> c(static_cast<py::ssize_t>(n));
        double* d = D_M.mutable_data();
        double* speed = c.mutable_data();
        // Two counters, because comoving has no entry for z = 0: i runs over z_ and k over the
        // positive ones. For z = {0, 0.5, 1} D_M is {0, comoving[0], comoving[1]}.
        for (std::size_t i = 0, k = 0; i < n; ++i) {
            d[i] = z_[i] > 0.0 ? at.comoving[k++] : 0.0;
            // c = D_H H at each z: 3000 Mpc times 100 km/s/Mpc gives 300000 km/s. It is an array
            // and not a constant because a model's c may change with z.
            speed[i] = at.ratio[i] * at.rate[i];
        }
        py::dict params;
        // Values must hold one entry for each parameter name, in the model's order, as they are
        // paired by index.
        for (std::size_t i = 0; i < values.size(); ++i)
            params[py::str(model.parameter_names()[i])] = values[i];
        // The dict and its arrays are new at each evaluation and hold copies, so a function that
        // changes or keeps them cannot disturb z_ or a later call.
        py::dict given;
        given["z"] = array_of(z_);
        given["D_M"] = D_M;
        given["D_H"] = array_of(at.ratio, n);
        given["H"] = array_of(at.rate, n);
        given["c"] = c;
        given["params"] = params;
        // An exception raised in the function leaves here as a C++ exception, and the evaluation
        // stops without a chi^2.
        const py::object result = function_(given);
        const std::vector<double> r = vector_of(result, "the residuals");
        // Checked before w is written, since the caller's buffer has room for size() values only.
        // One residual too many would run past its end.
        if (r.size() != size_)
            throw py::value_error("the probe '" + key_ + "' returned " + std::to_string(r.size()) +
                                  " residuals, not " + std::to_string(size_));
        double chi2 = 0.0;
        for (std::size_t i = 0; i < size_; ++i) {
            chi2 += r[i] * r[i];
            // A null w means that the caller wants chi^2 alone.
            if (w != nullptr)
                w[i] = r[i];
        }
        // NaN marks a probe without a nuisance, and parts() hands it on to Python as it is.
        return {chi2, std::nan("")};
    }

private:
    std::string key_;
    std::string title_;
    // Not const, because the destructor must be able to empty it while it holds the GIL.
    py::function function_;
    std::size_t size_;
    std::vector<double> z_;
    // The entries of z_ above 0, in the same order and with repeats kept.
    std::vector<double> distance_z_;
    std::string source_;
};

// The Gaussian data vector from arrays: values[i] of quantities[i] at z[i]
// with their covariance, checked by dn_probes::DataVectorProbe as the files
// are; rows whose quantities share a nuisance share it (every D/r_d row one
// 1/r_d).
ProbePtr data_vector(const py::object& z, const py::object& values, const py::object& quantities,
                     const py::object& covariance, const std::string& key, const py::object& title,
                     const std::string& source)
{
    dn_probes::DataVector data;
    // The source text takes the place of the file names that data read from files would carry.
    data.sources = {source};
    data.cov_sources = {source + " covariance"};
    data.z = vector_of(z, "z");
    data.value = vector_of(values, "values");
    // A str is itself a sequence in Python, so without this test "mu" would be read as the two
    // quantities "m" and "u".
    if (py::isinstance<py::str>(quantities) || !py::isinstance<py::sequence>(quantities))
        throw py::type_error("quantities must be a list of names such as ['DM_over_rs']");
    for (const auto& q : py::reinterpret_borrow<py::sequence>(quantities)) {
        if (!py::isinstance<py::str>(q))
            throw py::type_error("quantities must be names, not " +
                                 py::repr(q).cast<std::string>());
        const auto quantity = dn_probes::data_quantity_named(q.cast<std::string>());
        if (!quantity)
            throw py::value_error("unknown quantity " + py::repr(q).cast<std::string>() +
                                  " (expected DM_over_rs, DH_over_rs, DV_over_rs, mu, H, H_abs "
                                  "or Gdot_over_G)");
        data.quantity.push_back(*quantity);
    }
    const std::size_t n = data.z.size();
    // The shape is tested before the conversion to doubles, so a wrong shape is reported first and
    // with the shape that was given. For 3 redshifts the covariance must be 3 x 3.
    const py::array matrix = real_input(covariance, "covariance");
    if (matrix.ndim() != 2 || static_cast<std::size_t>(matrix.shape(0)) != n ||
        static_cast<std::size_t>(matrix.shape(1)) != n)
        throw py::value_error("covariance must be a " + std::to_string(n) + " x " +
                              std::to_string(n) + " array, not of shape " + shape_text(matrix));
    const DoubleArray c = doubles_of(matrix, "covariance");
    // Eigen stores by columns unless told otherwise, so the map states that the array lies row by
    // row: for n = 2 the doubles 0 and 1 are the first row. The assignment copies them, so the
    // matrix does not depend on c afterwards.
    data.covariance =
        Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            c.data(), static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
    return keyed(std::make_shared<dn_probes::DataVectorProbe>(std::move(data)), key, title);
}

// Every way of making a Likelihood from Python passes through here, so these checks hold for each
// of them: one probe at least, no None, no key twice and no excluded pair. The order of the list
// is kept.
std::shared_ptr<Likelihood> likelihood_of(const std::vector<ProbePtr>& probes)
{
    if (probes.empty())
        throw py::value_error("a Likelihood needs one probe at least");
    std::vector<std::shared_ptr<const Probe>> held;
    std::set<std::string> keys;
    for (const ProbePtr& p : probes) {
        if (!p)
            throw py::type_error("probes must be Probe objects, not None");
        // The insertion fails when the key is already there. Keys must differ because parts() uses
        // them as dict keys, where a second probe of the same name would replace the first.
        if (!keys.insert(p->key()).second)
            throw py::value_error("probes: two probes have the key '" + std::string(p->key()) +
                                  "' (each probe may be given once; a second survey of one "
                                  "kind takes a key of its own, key=...)");
        held.push_back(p);
    }
    // The pairs hubble_fit --probes refuses (Union3 with Pantheon), by the
    // probe kinds' own rule and reason.
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        if (kind->excludes != nullptr && keys.count(kind->key) != 0 &&
            keys.count(kind->excludes) != 0)
            throw py::value_error(std::string("probes: ") + kind->excludes + " and " + kind->key +
                                  ": " + kind->excluded_reason);
    // The likelihood shares the probes with Python and does not copy them, so they live on when
    // the caller drops the list.
    return std::make_shared<Likelihood>(std::move(held));
}

// The rows of a batch evaluated in C++ alone, over and over for `seconds`,
// in the calling thread: (evaluations, wall seconds, processor seconds), the
// C++ speed that bench/python_likelihood.py holds the Python calls against
// in the same process.
py::tuple timed_rows(const Likelihood& likelihood, const Model& model, const py::object& points,
                     const py::object& names, double seconds)
{
    // Reading the points needs Python objects, so it is done before the GIL is released and
    // outside the time measured. The 1 is the thread count.
    const Batch batch = batch_of(model, points, names, py::int_(1));
    if (batch.rows == 0)
        throw py::value_error("params must hold one row at least");
    using Clock = std::chrono::steady_clock;
    std::size_t count = 0;
    double wall = 0.0;
    double processor = 0.0;
    // Adding up the results and returning them keeps the compiler from dropping evaluations whose
    // value nobody reads.
    double sum = 0.0;
    {
        py::gil_scoped_release unlocked;
        const Clock::time_point start = Clock::now();
        const std::clock_t cpu_start = std::clock();
        // Starts from the batch's base point, and each row overwrites only the named columns. The
        // other parameters keep their base values through the whole run.
        std::vector<double> values = batch.base;
        const std::size_t width = batch.columns.size();
        // The clock is read once per pass over the rows, so the run ends with a whole pass and can
        // last longer than asked by up to one pass. With seconds at 0 or below no pass is made and
        // the count is 0.
        while (wall < seconds) {
            for (std::size_t i = 0; i < batch.rows; ++i) {
                for (std::size_t j = 0; j < width; ++j)
                    values[batch.columns[j]] = batch.points.data()[i * width + j];
                sum += likelihood.chi2(model, values);
            }
            count += batch.rows;
            wall = std::chrono::duration<double>(Clock::now() - start).count();
        }
        processor = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    }
    return py::make_tuple(count, wall, processor, sum);
}

// Likelihood.chi2 at one point, the form a sampler's log-probability calls
// point by point: chi2(model), chi2(model, {name: value}) with str keys and
// float values (NumPy's float64 among them) or chi2(model, values) with a
// C-contiguous float64 array of every parameter's value (model= and params=
// by keyword too), on a Likelihood and a Model of exactly the bound
// classes.  Any other call goes to the pybind11 method, which takes every
// form parameter_values does and raises its errors.
struct DirectChi2 {
    // Keeps the pybind11 method as general, to which chi2_at_a_point passes the calls it does not
    // serve.
    DirectMethod method;
    BoundType likelihood;
    BoundType model;
};

// Null until bind_probes has set it. chi2_at_a_point uses it without a test, so that function must
// be reachable only through the method installed there.
const DirectChi2* direct_chi2 = nullptr;

// The parameter named by `key` (a str), or names.size() when none is.
std::size_t index_of(const std::vector<std::string>& names, PyObject* key)
{
    Py_ssize_t length = 0;
    // The text belongs to the str object and is valid while that lives; nothing is copied. The
    // call fails for a str that has no UTF-8 form, such as one with a lone surrogate, and sets an
    // error that is cleared below.
    const char* text = PyUnicode_Check(key) ? PyUnicode_AsUTF8AndSize(key, &length) : nullptr;
    if (text == nullptr) {
        PyErr_Clear();
        return names.size();
    }
    // The lengths are compared first, so a name that only begins like a parameter does not match
    // it, and a key with an embedded null is compared whole.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].size() == static_cast<std::size_t>(length) &&
            names[i].compare(0, names[i].size(), text, names[i].size()) == 0)
            return i;
    return names.size();
}

// The values of `params` as parameter_values takes them, for None, a dict
// of floats keyed by the model's names (over the stored values) and a 1-d
// C-contiguous float64 array of every value; false for anything else, which
// parameter_values converts or refuses.
bool point_values(const Model& model, PyObject* params, std::vector<double>& values)
{
    values = model.stored_values();
    if (params == Py_None)
        return true;
    if (PyDict_Check(params)) {
        const std::vector<std::string>& names = model.parameter_names();
        PyObject* key = nullptr;
        PyObject* value = nullptr;
        Py_ssize_t at = 0;
        // PyDict_Next lends its references, and the dict must not change during the walk. The loop
        // body runs no Python code that could change it.
        while (PyDict_Next(params, &at, &key, &value)) {
            const std::size_t i = index_of(names, key);
            // An unknown name, or a value that is not a float, gives up the short way: {"beta": 1}
            // with an int goes to the general method. Subclasses of float pass, which is how
            // NumPy's float64 does.
            if (i == names.size() || !PyFloat_Check(value))
                return false;
            values[i] = PyFloat_AS_DOUBLE(value);
        }
        return true;
    }
    const py::handle given(params);
    // Tests the type and the memory order without converting anything. A list, a float32 array or
    // a strided slice such as a[::2] is turned away here.
    if (!py::array_t<double, py::array::c_style>::check_(given))
        return false;
    const auto array = py::reinterpret_borrow<py::array>(given);
    // The dimension is tested first, as a 0-d array has no shape(0). The length must match
    // exactly, because the copy below takes its byte count from values.
    if (array.ndim() != 1 || static_cast<std::size_t>(array.shape(0)) != values.size())
        return false;
    // A plain byte copy is right only because the checks above established contiguous doubles. The
    // evaluation then works on this copy, so Python code may change the array while the GIL is
    // released.
    std::memcpy(values.data(), array.data(), values.size() * sizeof(double));
    return true;
}

// Follows CPython's fast calling form: args holds the nargs positional arguments and after them
// the keyword values, whose names are in the tuple kwnames, null when there are none. All
// references are borrowed.
PyObject* chi2_at_a_point(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                          PyObject* kwnames)
{
    const DirectChi2& direct = *direct_chi2;
    // model and params, by position or keyword; names= and threads= (a
    // batch), a third argument or a name given twice are pybind11's.
    PyObject* given[2] = {nargs > 0 ? args[0] : nullptr, nargs > 1 ? args[1] : nullptr};
    // Stays true while the call has a form this function can answer. Once false, the arguments go
    // unchanged to pybind11, which accepts them or raises its own error.
    bool served = nargs <= 2;
    const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; served && k < keywords; ++k) {
        PyObject* name = PyTuple_GET_ITEM(kwnames, k);
        int slot = -1;
        if (PyUnicode_CompareWithASCIIString(name, "model") == 0)
            slot = 0;
        else if (PyUnicode_CompareWithASCIIString(name, "params") == 0)
            slot = 1;
        // The slot is tested before it is used as an index, since -1 stands for an unknown
        // keyword. For chi2(m, model=m2) the slot is already filled by position, so the call is
        // not served.
        served = slot >= 0 && given[slot] == nullptr;
        if (served)
            given[slot] = args[nargs + k];
    }
    const Likelihood* likelihood = direct.likelihood.value_of<Likelihood>(self);
    // A missing model also gives null here, so chi2() without arguments reaches the general method
    // and gets its error message.
    const Model* model =
        served && given[0] != nullptr ? direct.model.value_of<Model>(given[0]) : nullptr;
    if (likelihood == nullptr || model == nullptr)
        return direct.method.general(self, args, nargs, kwnames);
    try {
        std::vector<double> values;
        // Params left out counts as None, which means the stored values, like the default of the
        // bound method.
        if (!point_values(*model, given[1] == nullptr ? Py_None : given[1], values))
            return direct.method.general(self, args, nargs, kwnames);
        double chi2 = 0.0;
        {
            // From here to the end of the block no Python object may be touched. The caller's
            // references keep the likelihood and the model alive meanwhile.
            py::gil_scoped_release unlocked;
            chi2 = likelihood->chi2(*model, values);
        }
        return PyFloat_FromDouble(chi2);
    } catch (...) {
        // The interpreter calls this function directly, with no pybind11 layer to translate
        // exceptions, and a C++ exception must not pass through C frames. Unwinding has already
        // taken the GIL back, so the Python error can be set, and null tells the interpreter to
        // raise it.
        set_python_error();
        return nullptr;
    }
}

// Probes come from the functions of the module only: __new__ is a TypeError,
// so that no Probe exists without its C++ state.
template <typename Class>
void refuse_new(Class& cls)
{
    // The lambda always throws; its return type is there only because a bound function needs one
    // that pybind11 can convert.
    cls.def_static(
        "__new__", [](const py::handle&, const py::args&, const py::kwargs&) -> ProbePtr {
            throw py::type_error(
                "Probe objects come from shipped(), bao(), chronometers(), gdot(), supernovae(), "
                "data_vector() and from_function()");
        });
}

}  // namespace

// The order matters: Probe is bound before the classes derived from it, as pybind11 requires of a
// base, and the direct chi2 is installed only after the Likelihood class exists.
void bind_probes(py::module_& m)
{
    // Held by shared_ptr, as are the derived classes, so Python and any number of likelihoods can
    // own one probe together. pybind11 requires a base and its derived classes to agree on this
    // kind of holder.
    py::class_<Probe, ProbePtr> probe(
        m, "Probe",
        "One probe: its data and the chi^2 of a model against them, the nuisance profiled out.");
    refuse_new(probe);
    probe.def_property_readonly("key", [](const Probe& p) { return std::string(p.key()); })
        .def_property_readonly("title", [](const Probe& p) { return std::string(p.title()); })
        .def_property_readonly("nuisance_name",
                               [](const Probe& p) { return std::string(p.nuisance_name()); })
        .def_property_readonly("source", &Probe::source)
        .def("__len__", &Probe::size)
        .def("__repr__", [](const Probe& p) {
            return "<Probe " + std::string(p.key()) + ": " + std::to_string(p.size()) +
                   " values from " + p.source() + ">";
        });
    // Binding the derived type lets pybind11 return a BaoProbe object even where the C++ function
    // returns a ProbePtr, as shipped("bao") does.
    py::class_<dn_probes::BaoProbe, Probe, std::shared_ptr<dn_probes::BaoProbe>> bao(m, "BaoProbe");
    refuse_new(bao);
    bao.def(
           "distances",
           [](const dn_probes::BaoProbe& p, const Model& model, const py::object& params) {
               return array_of(p.distances(model, parameter_values(model, params)));
           },
           py::arg("model"), py::arg("params") = py::none(),
           "D_M, D_H or D_V in Mpc at each measurement's z, as its quantity names it.")
        .def_property_readonly("z",
                               [](const dn_probes::BaoProbe& p) { return array_of(p.data().z); })
        .def_property_readonly(
            "values", [](const dn_probes::BaoProbe& p) { return array_of(p.data().value); })
        .def_property_readonly("quantities", [](const dn_probes::BaoProbe& p) {
            std::vector<std::string> names;
            // One name for each measurement, in the order of z and values, so that the three can
            // be read side by side.
            for (const dn_probes::BaoQuantity q : p.data().quantity)
                names.emplace_back(dn_probes::bao_quantity_name(q));
            return names;
        });
    // These classes add no methods; they give Python a distinct type for each kind of probe, with
    // everything else inherited from Probe.
    py::class_<dn_probes::ChronometerProbe, Probe, std::shared_ptr<dn_probes::ChronometerProbe>>
        chronometers(m, "ChronometerProbe");
    refuse_new(chronometers);
    py::class_<dn_probes::GdotProbe, Probe, std::shared_ptr<dn_probes::GdotProbe>> gdot(
        m, "GdotProbe");
    refuse_new(gdot);
    py::class_<dn_probes::SupernovaProbe, Probe, std::shared_ptr<dn_probes::SupernovaProbe>>
        supernovae(m, "SupernovaProbe");
    refuse_new(supernovae);

    m.def(
        "bao",
        [](const py::object& means, const py::object& covariance, const std::string& key,
           const py::object& title) {
            // Both names are checked by path_text before a file is read. The probe keeps its
            // BaoProbe class only if keyed has nothing to change.
            return keyed(std::make_shared<dn_probes::BaoProbe>(
                             dn_probes::read_bao(path_text(means), path_text(covariance))),
                         key, title);
        },
        py::arg("means"), py::arg("covariance"), py::arg("key") = "bao",
        py::arg("title") = py::none(),
        "BAO distances ('z value quantity' a line) and their N x N covariance; r_d free.\n"
        "key (and title): another name, for a second survey beside the first.");
    m.def("data_vector", &data_vector, py::arg("z"), py::arg("values"), py::arg("quantities"),
          py::arg("covariance"), py::kw_only(), py::arg("key") = "data",
          py::arg("title") = py::none(), py::arg("source") = "arrays",
          "A Gaussian data vector from arrays: values[i] of quantities[i] at z[i], with\n"
          "their N x N covariance, as hubble_fit --data reads it from files.  The quantities:\n"
          "DM_over_rs, DH_over_rs, DV_over_rs (every D/r_d row shares one 1/r_d), mu (one\n"
          "free offset), H (one free scale), H_abs (H as the model gives it) and Gdot_over_G\n"
          "(at z = 0); each nuisance profiled out.  With the BAO's rows it gives the BAO\n"
          "probe's chi^2 to the bit.");
    m.def(
        "from_function",
        [](const std::string& key, const py::function& residuals, std::size_t size,
           const py::object& z, const py::object& title) {
            // A function that returns no residuals would give chi^2 = 0 for every model and so say
            // nothing about any of them.
            if (size == 0)
                throw py::value_error("size must be 1 at least");
            const std::string name = title.is_none() ? key : title.cast<std::string>();
            // The redshifts are copied when the probe is made, so later changes to the caller's
            // array have no effect on it. The key is checked here because the FunctionProbe
            // constructor takes it as it comes.
            return ProbePtr(std::make_shared<FunctionProbe>(checked_key(key), name, residuals, size,
                                                            vector_of(z, "z")));
        },
        py::arg("key"), py::arg("residuals"), py::arg("size"), py::arg("z"),
        py::arg("title") = py::none(),
        "A probe whose chi^2 a Python function gives.  residuals(values) is called with a\n"
        "dict of the model's values at the redshifts z (0 <= z <= 1100): 'z', 'D_M' (Mpc,\n"
        "the comoving distance; 0 at z = 0), 'D_H' (c/H, Mpc), 'H' (km/s/Mpc), 'c' (km/s)\n"
        "and 'params' (the record's parameters by name).  It returns `size` whitened\n"
        "residuals w, and chi^2 = |w|^2; the probe has no nuisance.  Every evaluation\n"
        "calls Python with the GIL held (see docs/python.md for what that costs).");
    m.def(
        "chronometers",
        [](const py::object& path) {
            return std::make_shared<dn_probes::ChronometerProbe>(
                dn_probes::read_chronometers(path_text(path)));
        },
        py::arg("path"), "H(z) in km/s/Mpc ('z H sigma [source]' a line); the scale of H free.");
    m.def(
        "gdot",
        [](double value, double sigma) {
            dn_probes::GdotMeasurement measurement;
            measurement.source = "gdot()";
            measurement.value = value;
            measurement.sigma = sigma;
            // Runs before the probe is built, so no GdotProbe comes from numbers it refuses. The
            // strings are the prefix and the argument names for its message.
            dn_probes::check_gdot(measurement, "gdot: ", "value", "sigma");
            return std::make_shared<dn_probes::GdotProbe>(measurement);
        },
        py::arg("value"), py::arg("sigma"),
        "A measured Gdot/G and its error, per year: sigma a normal number > 0, both within\n"
        "+-1, as hubble_fit --gdot takes them.");
    m.def(
        "supernovae",
        [](const std::shared_ptr<dn_probes::Dataset>& data) {
            // The probe shares the Dataset that the Python object holds, without a copy. The
            // argument refuses None, so data is not null here.
            return std::make_shared<dn_probes::SupernovaProbe>(data);
        },
        py::arg("dataset").none(false), "A dn_model.sn.Dataset as a probe; M marginalised.");
    m.def("shipped", &shipped_probe, py::arg("key"),
          "The shipped data of one probe: 'sn' (the 40 Pantheon bins), 'union3' (Union3's 22\n"
          "nodes, total covariance; never with 'sn'), 'bao' (DESI DR2), 'bao+cmb' (the same\n"
          "with the CMB acoustic scale, one 1/r_d for both), 'cc' (30 cosmic-chronometer H(z))\n"
          "or 'gdot' (lunar laser ranging, 2021).");
    m.def(
        "under_an_assumption",
        [](const Model& model, const py::object& params) {
            // The parameters are read before the files, so a wrong params argument is reported
            // first.
            const std::vector<double> values = parameter_values(model, params);
            py::dict out;
            std::vector<dn_probes::AssumedProbe> probes = dn_probes::read_assumed_probes(
                shipped_folder("fine_structure") + "/fine_structure.txt");
            // The nucleosynthesis entries are added after those of the fine structure, and the
            // dict keeps that order.
            for (const dn_probes::AssumedProbe& p :
                 dn_probes::read_assumed_probes(shipped_folder("nucleosynthesis") + "/g_bbn.txt"))
                probes.push_back(p);
            for (const dn_probes::AssumedProbe& p : probes) {
                py::dict entry;
                entry["title"] = p.title;
                entry["quantity"] = p.quantity;
                entry["measurement"] = p.citation;
                entry["z"] = p.z;
                entry["value"] = p.value;
                entry["sigma"] = p.sigma;
                entry["assumption"] = p.assumption;
                entry["prediction"] = dn_probes::assumed_prediction(p, model, values);
                // Keyed by the probe's own key, so an entry with a key met before would replace
                // the earlier one.
                out[p.key] = entry;
            }
            return out;
        },
        py::arg("model"), py::arg("params") = py::none(),
        "The shipped probes that test a model only under an assumption, never part of a\n"
        "chi^2: {'clock', 'quasar', 'bbn'} each with its measurement, the assumption and\n"
        "the model's prediction (alphadot/alpha per year if alpha ~ 1/c; Delta alpha/alpha\n"
        "= c(0)/c(z) - 1 at the quasar's z; G(3e8)/G0 if the model's G(z) holds there).");
    m.def(
        "gdot_prediction",
        [](const Model& model, const py::object& params) {
            // A static function: the prediction depends on the model alone, and no measurement or
            // probe is needed.
            return dn_probes::GdotProbe::prediction(model, parameter_values(model, params));
        },
        py::arg("model"), py::arg("params") = py::none(),
        "-H(0) (d ln G/dz)(0), per year, from the model's own H(0) and G(z).");

    // __new__ builds the likelihood whole (Likelihood.__new__(Likelihood)
    // without probes is a TypeError), as sn.Table does.
    py::class_<Likelihood, std::shared_ptr<Likelihood>>(
        m, "Likelihood", "Probes confronted together: chi^2 is the sum of theirs.")
        .def_static(
            "__new__",
            [](const py::handle&, const std::vector<ProbePtr>& probes) {
                // Uses the same likelihood_of as __init__, so an object made through either has
                // passed the same checks.
                return likelihood_of(probes);
            },
            py::arg("cls"), py::arg("probes"))
        .def(py::init(&likelihood_of), py::arg("probes"),
             "probes: a list of Probe objects, each key once; never 'union3' with 'sn'.")
        .def_property_readonly("probes",
                               [](const Likelihood& l) {
                                   std::vector<ProbePtr> probes;
                                   // The cast drops const only because the bound holder is a
                                   // shared_ptr to a non-const Probe; the methods bound in this
                                   // function only read the probe. Python gets a new list, so
                                   // changing the list leaves the likelihood as it was.
                                   for (const auto& p : l.probes())
                                       probes.push_back(std::const_pointer_cast<Probe>(p));
                                   return probes;
                               })
        .def_property_readonly("keys", &Likelihood::keys)
        .def("__len__", &Likelihood::size)
        .def(
            "chi2",
            [](const Likelihood& l, const Model& model, const py::object& params,
               const py::object& names, const py::object& threads) -> py::object {
                // Names decides between the two forms: without it params is a single point, and
                // threads is not looked at.
                if (!names.is_none()) {
                    const Batch batch = batch_of(model, params, names, threads);
                    // The lambda uses no Python object, so it can run on several threads with the
                    // GIL released; a FunctionProbe among the probes takes the GIL for itself.
                    return run_batch(batch, [&](const std::vector<double>& values) {
                        return l.chi2(model, values);
                    });
                }
                // Reads the Python values while the GIL is still held; the evaluation below sees
                // only the C++ copy.
                const std::vector<double> values = parameter_values(model, params);
                double chi2 = 0.0;
                {
                    py::gil_scoped_release unlocked;
                    chi2 = l.chi2(model, values);
                }
                return py::float_(chi2);
            },
            py::arg("model"), py::arg("params") = py::none(), py::kw_only(),
            py::arg("names") = py::none(), py::arg("threads") = py::none(),
            "The joint chi^2: the sum of every probe's, each at its best nuisance, from one\n"
            "pass of the model over the union of the probes' redshifts.\n\n"
            "A batch, as emcee's vectorize=True passes it: with names=['beta', 'gamma'], params\n"
            "is a 2-d array with a column for each name and a point in each row (the other\n"
            "parameters at their stored values), and the result an array of one chi^2 a row,\n"
            "each the bits of chi2(model, dict(zip(names, row))).  The rows are evaluated with\n"
            "the GIL released, split over threads (None: every core when the batch holds 64\n"
            "rows a core or more; 1: in the calling thread alone).")
        .def("_timed_rows", &timed_rows, py::arg("model"), py::arg("params"), py::arg("names"),
             py::arg("seconds"),
             "For the benchmark: the rows of a batch evaluated in C++ alone, over and over for\n"
             "`seconds`, in the calling thread; (evaluations, wall s, processor s, sum of chi^2).")
        .def(
            "parts",
            [](const Likelihood& l, const Model& model, const py::object& params) {
                // The parts come in the order of l.probes(), which is how the loop below pairs
                // each with its key. The GIL stays held here, and a FunctionProbe can still
                // acquire it, since acquiring nests.
                const std::vector<dn_probes::ProbeChi2> parts =
                    l.evaluate(model, parameter_values(model, params));
                py::dict d;
                for (std::size_t i = 0; i < parts.size(); ++i)
                    d[py::str(l.probes()[i]->key())] =
                        py::make_tuple(parts[i].chi2, parts[i].nuisance);
                return d;
            },
            py::arg("model"), py::arg("params") = py::none(),
            "{key: (chi2, best nuisance)}: M in mag, r_d in Mpc, H0 in km/s/Mpc, NaN for none.");
    // Lives as long as the process: the method descriptor points into it.
    auto* direct = new DirectChi2();
    direct->likelihood = BoundType(typeid(Likelihood));
    direct->model = BoundType(typeid(Model));
    // Replaces the chi2 attribute of the finished class, so it must come after the class
    // definition above: the pybind11 method bound there is the one that general calls go to.
    direct->method.install(m.attr("Likelihood"), "chi2", &chi2_at_a_point);
    direct_chi2 = direct;
    m.def(
        "fit",
        [](const Model& model, const Likelihood& likelihood, const py::object& free,
           const py::object& start) {
            // Names and starting values are resolved while the GIL is held, since both read Python
            // objects.
            const std::vector<std::string> names = free_names(model, free);
            const std::vector<double> values = parameter_values(model, start);
            // Held to the end of the lambda, so the whole minimisation runs without the GIL and
            // other Python threads go on. It is taken back on return, before pybind11 converts the
            // result, and also when fit throws.
            py::gil_scoped_release unlocked;
            return dn_probes::fit(model, names, likelihood, values);
        },
        py::arg("model"), py::arg("likelihood"), py::arg("free") = py::none(),
        py::arg("start") = py::none(),
        "Minimises the joint chi^2 over the named parameters (None: the model's default_free),\n"
        "every probe's nuisance profiled out and counted in k.");
}

}  // namespace dn_python
