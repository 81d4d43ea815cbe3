// A probe: one measurement a model is confronted with, as one unit.  Each
// probe's file (dn_probes/probes/*.hpp) holds everything that names it: its
// key and title, the measurement by its source, its reader and shipped data,
// its nuisance, what it asks of the model (Demands), its chi^2, and its
// pieces of the program's text, JSON document and figure.  The likelihood,
// the fit, the program and the Python package only loop over probes, and
// the command line over the kinds of probe (ProbeKind, listed in
// dn_probes/probes.hpp).
#pragma once

#include "dn_probes/models.hpp"

#include <Eigen/Core>
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace figure {
struct Panel;
struct Figure;
}  // namespace figure

namespace dn_probes {

struct ComparedModel;
struct Confrontation;

using Json = nlohmann::ordered_json;

// km/s/Mpc to 1/year: 1 Mpc = 3.0856775814913673e19 km, 1 year = 365.25 d.
double per_year(double hubble_rate);

// A probe's chi^2 at its best nuisance, and that nuisance in the units the
// outputs give it (M in mag, r_d in Mpc, H0 in km/s/Mpc); NaN for none.
struct ProbeChi2 {
    double chi2 = 0.0;
    double nuisance = 0.0;
};

// What a probe asks of the model at each parameter point.
struct Demands {
    std::vector<double> comoving_z;   // integral_0^z c/H dz' at each z
    std::vector<double> ratio_z;      // c/H at each z
    std::vector<double> rate_z;       // H at each z (0 <= z)
    std::vector<double> log_ratio_z;  // log10(D(z) / z), D = integral_0^z c/H dz'
};

// The model's values for a probe, in the order of its Demands.
struct ModelValues {
    const double* comoving;   // Mpc
    const double* ratio;      // Mpc
    const double* rate;       // km/s/Mpc
    const double* log_ratio;  // log10 of Mpc
};

// How a probe's nuisance is named and reported.
struct Nuisance {
    const char* name = "";    // in the JSON and the joint table ("M", "r_d", "H0"); "": none
    const char* unit = "";    // of the value reported ("mag", "Mpc", "km/s/Mpc")
    const char* column = "";  // its column's head in the probe's own table ("r_d [Mpc]")
    const char* format = "";  // of one double, 9 wide, in that column
};

class Probe {
public:
    virtual ~Probe() = default;
    // "sn", "bao", "cc", "gdot": the names --probes takes.
    virtual const char* key() const = 0;
    // "supernovae", "BAO", "cosmic chronometers", "Gdot/G".
    virtual const char* title() const = 0;
    // What the shipped data measure, by source ("lunar laser ranging,
    // Hofmann & Müller 2018"); a user's data are named by source().
    virtual const char* measurement() const = 0;
    virtual Nuisance nuisance() const = 0;
    const char* nuisance_name() const { return nuisance().name; }
    bool has_nuisance() const { return *nuisance_name() != '\0'; }
    // How many nuisances it profiles out (counted in k); nuisance() is the
    // one reported.
    virtual std::size_t nuisance_count() const { return has_nuisance() ? 1 : 0; }
    virtual std::size_t size() const = 0;
    // The data's file as given (for the means, with BAO).
    virtual const std::string& source() const = 0;
    virtual Demands demands() const = 0;
    // chi^2 at the best nuisance from the model's values at these
    // parameters; with w, also the whitened residuals (size() of them,
    // |w|^2 = chi^2) from w[0] on.
    virtual ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                                    const ModelValues& at, double* w) const = 0;
    // The same alone: one pass over this probe's own redshifts.
    ProbeChi2 evaluate(const Model& model, const std::vector<double>& values,
                       double* w = nullptr) const;
    // Throws InputError when the model's values at a fit's start values
    // leave its chi^2 without meaning.
    virtual void check_start(const Model&, const std::vector<double>&) const {}
    // Run by itself, whether a free name it cannot determine is held and
    // said so (confront()); else it is an error.
    virtual bool holds_when_alone() const { return true; }

    // Its pieces of the outputs (probe_outputs.hpp has what they share).
    // Its line under "Probes:", ending in "\n".
    virtual std::string data_line() const = 0;
    // The title of its own table ("BAO alone (...)").
    virtual std::string heading() const = 0;
    // Its own table: by default the rows of the probe alone (result.single[p])
    // with its nuisance's column.
    virtual std::string alone_text(const Confrontation& result, std::size_t p) const;
    // Its line of an edition's verdict, from the edition's stored row among
    // `rows` (the probe alone, flat LCDM first).
    virtual std::string verdict_line(const ComparedModel& stored,
                                     const std::vector<ComparedModel>& rows) const;
    // Its fields in the JSON document's "probes", after "key", "title", "N".
    virtual void add_json(Json& entry) const = 0;
    // Its panels of the figure, the curves at `rows` (p: its index among
    // the fit's parts): its data and, under them, its pulls (the whitened
    // residuals, figures::pull_panel and single_pull_panel in
    // probe_outputs.hpp); their tops are set by the figure.
    virtual void add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                            std::vector<figure::Panel>& panels) const = 0;
    // When it is the only probe: the whole text report and figure, if it
    // has its own (an empty text, false: the common ones).
    virtual std::string sole_text(const Confrontation&) const { return {}; }
    virtual bool sole_figure(const Confrontation&, figure::Figure&) const { return false; }
    // When it comes first: the JSON document's fields before "probes".
    virtual void add_lead_json(Json&) const {}
};

// The values of a kind's options as given, by option name: a repeatable
// option's values one after another, a switch with none.  An option not
// given has no entry.
using ProbeArguments = std::map<std::string, std::vector<std::string>>;

// One command-line option of a kind of probe.
struct ProbeOption {
    const char* name;
    int values;       // 0: a switch
    bool repeatable;  // else given once at most
    const char* label;
    const char* help;  // --help's text, lines separated by '\n'
    // Whether giving it runs the probe without --probes (its data do); an
    // option of how it is drawn does not.
    bool selects = true;
};

// A word on the command line that is not an option, standing for one of a
// kind's options (hubble_fit's DATA and COVARIANCE).
struct ProbeOperand {
    const char* option;
    const char* noun;  // in "'WORD': the NOUN is given already"
};

// A kind of probe as the command line knows it.
struct ProbeKind {
    const char* key;
    std::vector<ProbeOption> options;
    std::vector<ProbeOperand> operands;
    const char* too_many_operands;  // the refusal of one more, or null
    // Checks the values given before any file is read; throws InputError.
    void (*check)(const ProbeArguments& given);
    // The probe of the values given (with none, the shipped data).
    std::shared_ptr<const Probe> (*make)(const ProbeArguments& given);
    // The report's closing note: its nuisance ("1/r_d (BAO)"), or its
    // title where it has none (has_nuisance false); null: not in the note.
    const char* nuisance_note;
    bool has_nuisance;
    // Fields every model's entry of the JSON document has, whichever
    // probes run (null: none).
    void (*model_json)(Json& entry, const ComparedModel& row);
    // Whether it has shipped data: run when no probe's data are given.
    bool shipped = true;
    // A kind that joins the probe of another (`joins`, its key) instead of
    // being one: join() gives that probe with it (the CMB point, one more
    // row of the BAO's sharing their 1/r_d); refused without it, for
    // `joined_reason`.
    const char* joins = nullptr;
    std::shared_ptr<const Probe> (*join)(const std::shared_ptr<const Probe>& probe) = nullptr;
    const char* joined_reason = nullptr;
    // A kind never run with another (`excludes`, its key), for
    // `excluded_reason` (Union3 and Pantheon share supernovae).
    const char* excludes = nullptr;
    const char* excluded_reason = nullptr;
};

// True when any of the kind's options is given.
bool any_given(const ProbeKind& kind, const ProbeArguments& given);

// The one value of an option, or "" when it is not given.
std::string given_value(const ProbeArguments& given, const char* option, std::size_t k = 0);

namespace detail {

// The best scale a of |u - a t|^2 (a linear nuisance) and the chi^2 at it;
// with w, also w = u - a t.
ProbeChi2 profile_scale(const Eigen::VectorXd& u, const Eigen::VectorXd& t, double* w);

Eigen::VectorXd vector_of(const std::vector<double>& v);

// L^-1 v for a lower triangular L (Eigen's column-major n x n, n = v.size();
// only the lower triangle is read), by forward substitution column by column:
// v_j /= L_jj, then v_i -= L_ij v_j for i > j, each column read once in
// memory order.  At the probes' sizes (13 to 40 rows) this takes a quarter
// of the time of Eigen's blocked triangular solve; it is the one whitening
// of every probe, so that a data vector and a built-in probe of the same
// data give the same bits.
Eigen::VectorXd forward_substituted(const Eigen::MatrixXd& L, Eigen::VectorXd v);

}  // namespace detail

}  // namespace dn_probes
