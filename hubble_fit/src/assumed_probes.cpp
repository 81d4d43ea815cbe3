/*
 * Reads measurements that bear on the models only under a stated assumption, and sets each against
 * a model's prediction. A table of quantities drives it: read_assumed_probes matches a row's first
 * field to an entry, copies that entry's template probe and fills in source, z, value and sigma.
 * The probe's key later leads back to the entry, whose kind picks the formula in
 * assumed_prediction. add_assumed_panels turns the predictions of fitted rows into one pull panel
 * per probe.
 */
#include "dn_probes/assumed_probes.hpp"

#include "dn_probes/input_error.hpp"
#include "dn_probes/probe.hpp"
#include "dn_probes/probe_outputs.hpp"

#include "probe_files.hpp"

#include <algorithm>

namespace dn_probes {

namespace {

constexpr double max_value = 1e12;

// A new kind needs its own case in assumed_prediction; without one the function ends in 0.0, which
// would pass for a real prediction.
enum class Kind { clock, quasar, bbn };

// What each quantity of the files is, as data.
struct Quantity {
    const char* name;  // in the file
    const char* unit;  // in the file
    Kind kind;
    AssumedProbe probe;  // without source, z, value, sigma
};

// The keys here and the list in assumed_probe_keys() are kept by hand, so an entry added to one
// must be added to the other.
const Quantity quantities[] = {
    {"alphadot_over_alpha",
     "per_year",
     Kind::clock,
     {"clock",
      "atomic clocks",
      "alphadot/alpha [1/yr]",
      "alpha ~ 1/c (e, hbar and eps0 fixed)",
      "Godun et al. 2014",
      {}}},
    {"delta_alpha_over_alpha",
     "none",
     Kind::quasar,
     {"quasar",
      "quasar absorber",
      "Delta alpha/alpha",
      "alpha ~ 1/c (e, hbar and eps0 fixed)",
      "Murphy et al. 2022 (ESPRESSO)",
      {}}},
    {"G_over_G0",
     "none",
     Kind::bbn,
     {"bbn",
      "nucleosynthesis",
      "G/G0",
      "the model's G(z) holds back to z = 3e8, far beyond its distances (z <= 1100)",
      "Alvey, Sabti, Escudero and Fairbairn 2020",
      {}}},
};

const Quantity& quantity_of(const AssumedProbe& probe)
{
    // Wrapping the key in std::string makes == compare text, so a probe matches by what its key
    // says.
    for (const Quantity& q : quantities)
        if (std::string(q.probe.key) == probe.key)
            return q;
    throw InputError(std::string("unknown assumed probe '") + probe.key + "'");
}

}  // namespace

const std::vector<std::string>& assumed_probe_keys()
{
    static const std::vector<std::string> keys = {"clock", "quasar", "bbn"};
    return keys;
}

// The match is exact and takes keys, not the quantity names of the files: "bbn" is known,
// "G_over_G0" is not.
bool is_assumed_probe(const std::string& key)
{
    const std::vector<std::string>& keys = assumed_probe_keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::vector<AssumedProbe> read_assumed_probes(const std::string& path)
{
    std::vector<AssumedProbe> probes;
    for (const detail::Row& row : detail::data_rows(path)) {
        const std::vector<std::string>& fields = row.fields;
        const std::string at = detail::where(path, row.line);
        // A sixth field is accepted but not read; the citation shown with a probe comes from its
        // table entry.
        if (fields.size() < 5 || fields.size() > 6)
            throw InputError(at + "expected quantity z value sigma unit [source], not " +
                             std::to_string(fields.size()) + " columns");
        const Quantity* quantity = nullptr;
        for (const Quantity& q : quantities)
            if (fields[0] == q.name)
                quantity = &q;
        if (quantity == nullptr)
            throw InputError(at + "unknown quantity '" + detail::printable(fields[0]) +
                             "' (expected alphadot_over_alpha, delta_alpha_over_alpha or "
                             "G_over_G0)");
        // No unit is converted, so a row in another unit is refused before its number can be taken
        // at face value.
        if (fields[4] != quantity->unit)
            throw InputError(at + "the unit of " + quantity->name + " must be " + quantity->unit);
        AssumedProbe probe = quantity->probe;
        probe.source = path;
        probe.z = detail::finite_field(fields[1], "z", path, row.line);
        probe.value = detail::finite_field(fields[2], "value", path, row.line);
        probe.sigma = detail::finite_field(fields[3], "sigma", path, row.line);
        detail::check_size(probe.value, max_value, "value", at);
        detail::check_size(probe.sigma, max_value, "sigma", at);
        // z = 0 is let in, unlike in a data set's rows, and the upper end leaves room for the z =
        // 3e8 of nucleosynthesis.
        if (!(probe.z >= 0.0 && probe.z <= 1e12))
            throw InputError(at + "z must lie in [0, 1e12], not " + detail::shortest(probe.z));
        // sigma divides the difference in add_assumed_panels, so zero cannot be let through.
        if (!(probe.sigma > 0.0))
            throw InputError(at + "sigma must be > 0, not " + detail::shortest(probe.sigma));
        probes.push_back(probe);
    }
    return probes;
}

std::vector<AssumedProbe> shipped_assumed_probes()
{
    std::vector<AssumedProbe> probes =
        read_assumed_probes(detail::shipped_folder("fine_structure") + "/fine_structure.txt");
    for (const AssumedProbe& p :
         read_assumed_probes(detail::shipped_folder("nucleosynthesis") + "/g_bbn.txt"))
        probes.push_back(p);
    return probes;
}

double assumed_prediction(const AssumedProbe& probe, const Model& model,
                          const std::vector<double>& values)
{
    switch (quantity_of(probe).kind) {
        case Kind::clock: {
            // hubble_rate fills a vector for a list of redshifts, here only z = 0, so H0[0] is
            // today's rate. per_year brings it to the unit the file demands; probe.z plays no
            // part.
            std::vector<double> H0;
            model.hubble_rate(values, {0.0}, H0);
            return model.log_c_slope(values) * per_year(H0[0]);
        }
        case Kind::quasar:
            // With alpha ~ 1/c, alpha(z)/alpha today is 1/c_ratio. A c_ratio of 1.00001 gives
            // about -1e-5.
            return 1.0 / model.c_ratio(values, probe.z) - 1.0;
        case Kind::bbn:
            return model.G_ratio(values, probe.z);
    }
    return 0.0;
}

void add_assumed_panels(const std::vector<AssumedProbe>& probes,
                        const std::vector<ComparedModel>& rows, std::vector<figure::Panel>& panels)
{
    for (const AssumedProbe& probe : probes) {
        std::vector<std::string> names;
        std::vector<double> pulls;
        for (const ComparedModel& row : rows) {
            const double prediction = assumed_prediction(probe, *row.model, row.fit.values);
            names.push_back(formatted("%s: %+.3g", row.label.c_str(), prediction));
            // Positive where the model predicts more than was measured: a prediction of 1.10
            // against 0.98 with sigma 0.06 gives +2.
            pulls.push_back((prediction - probe.value) / probe.sigma);
        }
        figure::Panel panel = figures::single_pull_panel(
            probe.key,
            formatted("%s (%s): pulls against %s = %.3g ± %.3g", probe.title, probe.citation,
                      probe.quantity, probe.value, probe.sigma),
            formatted("under an assumption, never in a χ²: %s", probe.assumption), rows, names,
            pulls);
        panels.push_back(std::move(panel));
    }
}

}  // namespace dn_probes
