/*
 * Tests a model's present rate of change of G against one measured value, with no nuisance to fit.
 * The measurement is a shipped one chosen by name, a file, or a VALUE,SIGMA pair from the command
 * line, and each route checks its numbers before a GdotProbe is made. The prediction needs only
 * the model's H(0) and its log_G_slope. The same static prediction serves the fit, the text, the
 * figure and the entry each model gets in the JSON, so they agree on sign and units.
 */
#include "dn_probes/probes/gdot.hpp"

#include "dn_probes/probe_outputs.hpp"

#include "../probe_files.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dn_probes {

using detail::where;

namespace {

GdotMeasurement read_gdot_row(const std::string& path)
{
    const std::vector<detail::Row> rows = detail::data_rows(path);
    if (rows.size() != 1)
        throw InputError(where(path, rows[1].line) + "one measurement only, not " +
                         std::to_string(rows.size()));
    const detail::Row& row = rows.front();
    if (row.fields.front() != "Gdot_over_G")
        throw InputError(where(path, row.line) + "unknown quantity '" +
                         detail::printable(row.fields.front()) + "' (expected Gdot_over_G)");
    // The size test comes first so that fields[3] exists when it is compared. The unit is
    // compulsory because the value is used as a per-year rate without conversion.
    if (row.fields.size() < 4 || row.fields[3] != "per_year")
        throw InputError(where(path, row.line) + "the unit must be per_year");
    // The fifth column is the optional source, which is not stored.
    detail::require_columns(row, 5, path);
    GdotMeasurement m;
    m.source = path;
    m.value = detail::number_at(row, 1, "value", path);
    m.sigma = detail::positive_at(row, 2, "sigma", path);
    detail::check_size(m.value, detail::max_rate_per_year, "value", where(path, row.line));
    detail::check_size(m.sigma, detail::max_rate_per_year, "sigma", where(path, row.line));
    return m;
}

}  // namespace

GdotMeasurement read_gdot(const std::string& path)
{
    return detail::naming_format(
        "one row 'Gdot_over_G value sigma per_year [source]', whitespace- or comma-separated",
        [&] { return read_gdot_row(path); });
}

// Reads a pair such as "1e-14,2e-14" into value and sigma. Shipped names do not parse here, so
// callers must try is_shipped_gdot first.
GdotMeasurement parse_gdot(const std::string& text)
{
    const std::vector<std::string> fields = detail::split_fields(text, true);
    GdotMeasurement m;
    m.source = "--gdot";
    if (fields.size() != 2 || !detail::parse_finite(fields[0], m.value) ||
        !detail::parse_finite(fields[1], m.sigma))
        throw InputError("--gdot: expected VALUE,SIGMA (per year), llr2021 or llr2018, not '" +
                         detail::printable(text) + "'");
    // The checks name VALUE and SIGMA as the option's usage text does, so the message points to
    // the part at fault.
    check_gdot(m, "--gdot: ", "VALUE", "SIGMA");
    return m;
}

void check_gdot(const GdotMeasurement& m, const std::string& at, const char* value_name,
                const char* sigma_name)
{
    if (!std::isfinite(m.value))
        throw InputError(at + value_name + " must be a finite number, not " +
                         detail::shortest(m.value));
    // The first test, negated, also turns away NaN; isnormal refuses infinity and subnormals such
    // as 1e-310, by which a pull could overflow when divided.
    if (!(m.sigma > 0.0) || !std::isnormal(m.sigma))
        throw InputError(at + sigma_name + " must be a normal number > 0, not " +
                         detail::shortest(m.sigma));
    detail::check_size(m.value, detail::max_rate_per_year, value_name, at);
    detail::check_size(m.sigma, detail::max_rate_per_year, sigma_name, at);
}

namespace {

// The strings are literals that live as long as the program, so shipped_gdot_in can hand on file
// and citation as plain pointers.
struct ShippedGdot {
    const char* name;
    const char* file;
    const char* citation;
};

// The names also appear in the error messages and in the option's help, which must be kept in step
// with this table.
constexpr ShippedGdot shipped_gdots[] = {
    {"llr2021", "gdot_over_g_llr2021.txt", "lunar laser ranging, Biskupek, Mueller and Torre 2021"},
    {"llr2018", "gdot_over_g.txt", "lunar laser ranging, Hofmann and Mueller 2018"},
};

}  // namespace

bool is_shipped_gdot(const std::string& name)
{
    for (const ShippedGdot& g : shipped_gdots)
        if (name == g.name)
            return true;
    return false;
}

GdotMeasurement shipped_gdot(const std::string& name)
{
    return shipped_gdot_in(detail::shipped_folder("local_gravity"), name);
}

// Reads the named measurement from the given folder, then sets the flag, file name and citation
// that the output methods use for shipped data. The name is matched exactly, and an unknown one
// throws.
GdotMeasurement shipped_gdot_in(const std::string& folder, const std::string& name)
{
    for (const ShippedGdot& g : shipped_gdots) {
        if (name != g.name)
            continue;
        GdotMeasurement m = read_gdot(folder + "/" + g.file);
        m.shipped = true;
        m.file = g.file;
        m.citation = g.citation;
        return m;
    }
    throw InputError("--gdot: no shipped measurement '" + detail::printable(name) +
                     "' (expected llr2021 or llr2018)");
}

double GdotProbe::prediction(const Model& model, const std::vector<double>& values, double H0)
{
    // The rate is minus the yearly expansion rate times the slope: 7e-11 per year and a slope of
    // 0.01 give -7e-13. Subtracting from 0.0 instead of negating makes a zero slope give +0, where
    // a unary minus would give -0 and print as such in signed formats.
    return 0.0 - per_year(H0) * model.log_G_slope(values);
}

// For callers without precomputed model values, such as the text and JSON output: it asks the
// model for H(0) itself. evaluate_with passes the rate it already has to the other overload.
double GdotProbe::prediction(const Model& model, const std::vector<double>& values)
{
    std::vector<double> H0;
    model.hubble_rate(values, {0.0}, H0);
    return prediction(model, values, H0[0]);
}

// H(0) is the single rate requested, hence at.rate[0] in evaluate_with.
Demands GdotProbe::demands() const { return {{}, {}, {0.0}, {}}; }

ProbeChi2 GdotProbe::evaluate_with(const Model& model, const std::vector<double>& values,
                                   const ModelValues& at, double* w) const
{
    // The sign is prediction minus measurement, so a positive pull means the model lies above the
    // data. A prediction of 0 against (-5.0 ± 9.6)e-15 gives a pull of 0.52 and a chi2 of 0.27.
    const double pull = (prediction(model, values, at.rate[0]) - data_.value) / data_.sigma;
    if (w != nullptr)
        w[0] = pull;
    // NaN tells the caller that no nuisance was fitted.
    return {pull * pull, std::numeric_limits<double>::quiet_NaN()};
}

std::string GdotProbe::data_line() const
{
    return data_.shipped ? formatted(
                               "  %-8s Gdot/G = (%.3g ± %.3g) per year, from the shipped %s "
                               "(%s)\n",
                               "gdot", data_.value, data_.sigma, data_.file, data_.citation)
                         : formatted("  %-8s Gdot/G = (%.3g ± %.3g) per year, from %s\n", "gdot",
                                     data_.value, data_.sigma, data_.source.c_str());
}

std::string GdotProbe::heading() const
{
    return "Gdot/G alone (no nuisance; the model's own H(0))";
}

// The prediction of each stored record, and of each joint refit, against
// the measurement.
std::string GdotProbe::alone_text(const Confrontation& result, std::size_t) const
{
    std::string text =
        formatted("%-45s %14s %12s %12s\n", "model", "Gdot/G [1/yr]", "pull [sigma]", "chi^2");
    const auto line = [&](const std::string& label, const ComparedModel& row) {
        const double predicted = prediction(*row.model, row.fit.values);
        const double pull = (predicted - data_.value) / data_.sigma;
        text += formatted("%-45s %+14.3e %+12.1f %12.4g\n", label.c_str(), predicted, pull,
                          pull * pull);
    };
    // The joint refits take precedence; without them the last set of single results is listed,
    // which must then exist.
    const std::vector<ComparedModel>& rows =
        result.joint.empty() ? result.single.back() : result.joint;
    // A row with no free parameters keeps its plain label even among the joint results, since
    // nothing in it was refitted.
    for (const ComparedModel& row : rows)
        line(row.label + (result.joint.empty() || row.fit.free.empty() ? "" : " (joint fit)"), row);
    return text;
}

std::string GdotProbe::verdict_line(const ComparedModel& stored,
                                    const std::vector<ComparedModel>&) const
{
    // The values are the stored record's own, not a refit. Flat LCDM predicts 0, so its distance
    // from the measurement is simply |value| / sigma.
    const double predicted = prediction(*stored.model, stored.fit.values);
    return formatted(
        "  stored record, Gdot/G: predicts %+.3e per year, %.0f sigma from "
        "the measurement (flat LCDM: 0, %.1f sigma)\n",
        predicted, std::fabs(predicted - data_.value) / data_.sigma,
        std::fabs(data_.value) / data_.sigma);
}

void GdotProbe::add_json(Json& entry) const
{
    entry["data"] = data_.shipped ? data_.file : data_.source;
    if (data_.shipped)
        entry["measurement"] = data_.citation;
    entry["value_per_year"] = data_.value;
    entry["sigma_per_year"] = data_.sigma;
}

// Each model's pull (prediction - value) / sigma on a signed axis, beside
// the measurement's +-1 sigma band; each model named with its prediction.
void GdotProbe::add_panels(const std::vector<ComparedModel>& rows, std::size_t,
                           std::vector<figure::Panel>& panels) const
{
    std::vector<std::string> labels;
    std::vector<double> pulls;
    // Each model has a single pull, hence the index 0 below. Labels and pulls are pushed in the
    // order of rows, so one index names the same model in all three.
    const std::vector<std::vector<double>> w = figures::pulls_of(*this, rows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        labels.push_back(formatted("%s: %+.2e", rows[r].label.c_str(),
                                   prediction(*rows[r].model, rows[r].fit.values)));
        pulls.push_back(w[r][0]);
    }
    panels.push_back(figures::single_pull_panel(
        key(),
        formatted("Gdot/G today: each model's pull against the measured (%.2g ± %.2g) per year",
                  data_.value, data_.sigma),
        "beside each name its prediction, per year; shaded: the measurement's ±1σ", rows, labels,
        pulls));
}

namespace {

// Refuses contradictory options and malformed pairs before a probe is built. parse_gdot is called
// only for the error it may throw, and its result is dropped. A file named by --gdot-file is not
// opened until make.
void check(const ProbeArguments& given)
{
    if (given.count("--gdot") != 0 && given.count("--gdot-file") != 0)
        throw InputError("--gdot and --gdot-file: one of them");
    if (given.count("--gdot") != 0 && !is_shipped_gdot(given_value(given, "--gdot")))
        parse_gdot(given_value(given, "--gdot"));
}

std::shared_ptr<const Probe> make(const ProbeArguments& given)
{
    if (given.count("--gdot") != 0) {
        const std::string value = given_value(given, "--gdot");
        // A shipped name wins over parsing, in the same order as in check.
        return std::make_shared<GdotProbe>(is_shipped_gdot(value) ? shipped_gdot(value)
                                                                  : parse_gdot(value));
    }
    if (given.count("--gdot-file") != 0)
        return std::make_shared<GdotProbe>(read_gdot(given_value(given, "--gdot-file")));
    // With neither option the default shipped measurement is used, llr2021 according to the help
    // text below.
    return std::make_shared<GdotProbe>(shipped_gdot());
}

// Every model's entry holds its prediction, whichever probes run.
void model_json(Json& entry, const ComparedModel& row)
{
    entry["Gdot_over_G_per_year"] = json_number(GdotProbe::prediction(*row.model, row.fit.values));
}

}  // namespace

const ProbeKind& gdot_kind()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Its last entry, model_json, is the hook that adds the prediction to a model's JSON
    // entry.
    static const ProbeKind kind{
        "gdot",
        {{"--gdot", 1, false, "--gdot VALUE,SIGMA | NAME",
          "the measured Gdot/G and its error, per year, or a shipped\n"
          "measurement by NAME: llr2021 (the default, (-5.0 +- 9.6)e-15)\n"
          "or llr2018 ((7.1 +- 7.6)e-14)"},
         {"--gdot-file", 1, false, "--gdot-file FILE",
          "the same from a file: 'Gdot_over_G value sigma per_year'"}},
        {},
        nullptr,
        check,
        make,
        "Gdot/G",
        false,
        model_json,
    };
    return kind;
}

}  // namespace dn_probes
