/*
 * Turns fit results into the text tables, JSON metadata and figure panels that probes share. The
 * text functions walk a list of compared models and print a line per model or estimate, with flat
 * LCDM expected as the first row. For the pull panels, pulls_of evaluates a probe for the models,
 * pull_data picks and sorts the wanted rows, and pull_panel draws them relative to the first
 * model. A model's position in the list picks its colour and its pulls, so the same order has to
 * be kept through all these steps.
 */
#include "dn_probes/probe_outputs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace dn_probes {

// The arguments must match the format as for printf, so a std::string is passed by its c_str().
std::string formatted(const char* format, ...)
{
    // A longer result is cut at 511 bytes plus the closing NUL, since vsnprintf never writes past
    // the size given; the limit is for one call, so long texts are put together line by line.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// JSON has no form for NaN or infinity, so such a value is written as null.
Json json_number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// The edge belongs to the fit and not to one estimate: once domain_edge is set, the fit's
// estimates are all printed without an error.
std::string estimate_text(const FitResult& fit, const Estimate& e)
{
    if (!fit.domain_edge.empty())
        return formatted("%s = %.4f at the domain's edge", e.name.c_str(), e.value);
    return formatted("%s = %.4f ± %.4f", e.name.c_str(), e.value, e.error);
}

namespace {

// "beta = 0.3609 ± 0.0123, gamma = ..." or, with nothing free, the note
// that the record's values were used; with names held, those after a ';'.
std::string parameters_text(const ComparedModel& row)
{
    const FitResult& fit = row.fit;
    std::string text;
    // The list is built before the cases below, as both the held case and the plain one use it.
    for (const Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") + estimate_text(fit, e);
    // The order of the tests ranks the notes: too few data hides undetermined names, and these
    // hide held ones. The two stored-record notes drop the list built above.
    if (row.too_few_data)
        return "stored record: too few data to refit";
    if (!row.undetermined.empty()) {
        std::string names;
        for (const std::string& name : row.undetermined)
            names += (names.empty() ? "" : ",") + name;
        return "stored record: " + names + " not determined here";
    }
    // With beta free and gamma held this gives "beta = ...; gamma held (no effect here)"; with
    // nothing free, the part before the semicolon and the semicolon itself fall away.
    if (!row.held.empty()) {
        std::string held;
        for (const std::string& name : row.held)
            held += (held.empty() ? "" : ",") + name;
        return text + (text.empty() ? "" : "; ") + held + " held (no effect here)";
    }
    // The row's label decides the note, so a label that loses the word "refitted" changes this
    // text too.
    if (fit.free.empty())
        return row.label.find("refitted") != std::string::npos
                   ? "stored record: none of --free in it"
                   : "stored record, nothing refitted";
    return text;
}

// The widths repeat those of the row format in rows_text(), and a column changed in one must
// change in the other.
constexpr const char* header_format = "%-32s %-74s %9s %9s %5s %2s %8s %9s %9s %8s %8s  %s\n";

// The ± sign takes two bytes and one column: the field is widened by one
// for each, so that the columns line up on the screen.
int parameters_width(const std::string& parameters)
{
    // Two estimates with errors hold two signs and give 76, one at the domain's edge holds none
    // and leaves 74. The result is passed to printf as the '*' width.
    int width = 74;
    for (std::size_t at = parameters.find("±"); at != std::string::npos;
         at = parameters.find("±", at + 1))
        ++width;
    return width;
}

}  // namespace

// The column's format is itself a printf format for one double and should fill nine columns, like
// the header's field. The part is the probe's index within each row's fit.
std::string rows_text(const std::vector<ComparedModel>& rows, const NuisanceColumn& column,
                      std::size_t part)
{
    // An empty column name means that there is no nuisance to show: the parts are then not read at
    // all, and nine blanks keep the later columns in place.
    const bool nuisance = *column.name != '\0';
    std::string text = formatted(header_format, "model", "free parameters (± from the curvature)",
                                 column.name, "chi^2", "N", "k", "chi2/dof", "AIC", "BIC", "dAIC",
                                 "dBIC", "reading of dBIC (Kass-Raftery)");
    for (const ComparedModel& row : rows) {
        const FitResult& f = row.fit;
        const std::string parameters = parameters_text(row);
        const std::string value =
            nuisance ? formatted(column.format, f.parts[part].nuisance) : formatted("%9s", "");
        text += formatted("%-32s %-*s %s %9.3f %5zu %2zu %8.4f %9.3f %9.3f %+8.3f %+8.3f  %s\n",
                          row.label.c_str(), parameters_width(parameters), parameters.c_str(),
                          value.c_str(), f.chi2, f.n, f.k, f.chi2_per_dof, f.aic, f.bic,
                          row.delta_aic, row.delta_bic, row.reading.c_str());
    }
    return text;
}

// Lists where chi^2 has risen by 1 on both sides of an estimate. An estimate with a crossing
// missing on either side is left out. The signed offsets come last: a value of 0.36 with crossings
// at 0.35 and 0.372 ends in (-0.0100, +0.0120). The probes' names follow the label when asked for.
std::string crossings_text(const std::vector<ComparedModel>& rows, bool probes)
{
    std::string text;
    for (const ComparedModel& row : rows)
        for (const Estimate& e : row.fit.free)
            if (std::isfinite(e.lower) && std::isfinite(e.upper))
                text += formatted("%s%s%s: chi^2 rises by 1 at %s = %.4f and %.4f (%+.4f, %+.4f)\n",
                                  row.label.c_str(), probes ? ", " : "",
                                  probes ? row.fit.probes.c_str() : "", e.name.c_str(), e.lower,
                                  e.upper, e.lower - e.value, e.upper - e.value);
    return text;
}

// Explains the score columns of rows_text(), so it has to follow any change in how they are
// counted or in which model is the reference.
const char* const scores_note =
    "k counts the free parameters with M; AIC = chi^2 + 2k, BIC = chi^2 + k ln N;\n"
    "dAIC and dBIC are taken against flat LCDM.\n";

std::string Probe::alone_text(const Confrontation& result, std::size_t p) const
{
    // The fits in single[p] are of this probe alone, so its part is at index 0 there and not at p.
    const Nuisance n = nuisance();
    return rows_text(result.single[p], {n.column, n.format}, 0);
}

// The rows must not be empty and must start with flat LCDM. A negative dchi2 favours the stored
// record: 10.20 against 12.70 prints -2.50.
std::string Probe::verdict_line(const ComparedModel& stored,
                                const std::vector<ComparedModel>& rows) const
{
    return formatted(
        "  stored record, %s alone: chi^2 = %.2f against flat LCDM's %.2f, dchi2 %+.2f "
        "(dBIC %+.1f: %s)\n",
        title(), stored.fit.chi2, rows.front().fit.chi2, stored.fit.chi2 - rows.front().fit.chi2,
        stored.delta_bic, stored.reading.c_str());
}

namespace figures {

namespace {

// One colour and line style per row of the comparison, in its order (flat
// LCDM; each edition stored, matter held, refitted).
struct CurveStyle {
    const char* color;
    bool dashed;
};
// After the black of flat LCDM come two groups of three, whose dashed first entries, at 1 and 4,
// are the stored records. A change in the order of the rows needs the same change here.
constexpr CurveStyle curve_styles[] = {
    {"#000000", false}, {"#E69F00", true},  {"#CC79A7", false}, {"#D55E00", false},
    {"#56B4E9", true},  {"#009E73", false}, {"#0072B2", false},
};

}  // namespace

// The styles start again after the seventh row, so row 7 is black like row 0.
void style_curve(figure::Series& s, std::size_t r)
{
    const CurveStyle& style = curve_styles[r % std::size(curve_styles)];
    s.color = style.color;
    s.dashed = style.dashed;
}

// Gives curve_points + 1 values, with both ends among them.
std::vector<double> linear_grid(double lo, double hi)
{
    std::vector<double> z;
    // The product with the double range is taken before the division, so no whole-number division
    // can cut the fraction to 0.
    for (int i = 0; i <= curve_points; ++i)
        z.push_back(lo + (hi - lo) * i / curve_points);
    return z;
}

// Sets the common frame only: the axes, the series and any other height or left edge are left to
// the caller.
figure::Panel panel_at(double top, const std::string& title)
{
    figure::Panel panel;
    panel.title = title;
    panel.left = plot_left;
    panel.top = top;
    panel.width = figure_width - plot_left - plot_right;
    panel.height = panel_height;
    panel.legend = figure::Corner::below;
    return panel;
}

// The style comes from the row's index r, which keeps a model's colour the same from panel to
// panel. The vectors are taken by value and moved on, so a caller can reuse one grid for several
// curves.
figure::Series curve(const ComparedModel& row, std::size_t r, std::vector<double> x,
                     std::vector<double> y, bool legend)
{
    figure::Series s;
    s.label = legend ? row.label : "";
    style_curve(s, r);
    s.line = true;
    s.x = std::move(x);
    s.y = std::move(y);
    return s;
}

// An empty error vector means no error bars; otherwise it needs one entry per y, as fit_y() reads
// them by the same index.
figure::Series points(const std::string& label, std::vector<double> x, std::vector<double> y,
                      std::vector<double> error, figure::Marker marker)
{
    figure::Series s;
    s.label = label;
    s.color = "#444444";
    s.x = std::move(x);
    s.y = std::move(y);
    s.y_error = std::move(error);
    s.marker = marker;
    return s;
}

// Call this once the series are in the panel, since the range is taken from them.
void fit_y(figure::Panel& panel, const std::string& label)
{
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const figure::Series& s : panel.series)
        for (std::size_t i = 0; i < s.y.size(); ++i) {
            // The range covers the whole bar: y = 2 with an error of 0.5 reaches from 1.5 to 2.5.
            // A y that is not finite is passed over, so that it cannot spoil the limits.
            const double e = s.y_error.empty() ? 0.0 : s.y_error[i];
            if (std::isfinite(s.y[i])) {
                lo = std::min(lo, s.y[i] - e);
                hi = std::max(hi, s.y[i] + e);
            }
        }
    panel.y = figure::linear_axis(label, lo, hi);
}

// One vector per model, in the order of the rows, each with an entry for every measurement of the
// probe.
std::vector<std::vector<double>> pulls_of(const Probe& probe,
                                          const std::vector<ComparedModel>& rows)
{
    std::vector<std::vector<double>> pulls;
    for (const ComparedModel& row : rows) {
        std::vector<double> w(probe.size());
        // Called for the residuals it writes to w, at the row's own best-fit values; w must
        // already have room for probe.size() numbers.
        probe.evaluate(*row.model, row.fit.values, w.data());
        pulls.push_back(std::move(w));
    }
    return pulls;
}

// keep holds indices into the full pull vectors, and x[i] belongs to keep[i]. With keep {4, 7, 9}
// and x {0.5, 0.3, 0.4} the rows become {7, 9, 4} and x {0.3, 0.4, 0.5}.
PullData pull_data(const std::vector<std::vector<double>>& pulls,
                   const std::vector<std::size_t>& keep, const std::vector<double>& x)
{
    // In the order of x, so that the curves join them left to right.
    std::vector<std::size_t> order(keep.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Positions are sorted rather than the values, so that rows and x can follow the same order.
    // Being stable, the sort leaves measurements at equal x in their given order; x must hold no
    // NaN, which has no place in an ordering.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return x[a] < x[b]; });
    PullData d;
    for (const std::size_t i : order) {
        d.rows.push_back(keep[i]);
        d.x.push_back(x[i]);
    }
    for (const std::vector<double>& w : pulls) {
        std::vector<double> kept;
        // The rows are already sorted here, so each model's pulls come out in step with d.x.
        for (const std::size_t i : d.rows)
            kept.push_back(w[i]);
        d.pulls.push_back(std::move(kept));
    }
    // The bins stay empty, which makes drawn() show each value by itself. A caller that wants bins
    // fills them in this sorted order, one index into bin_x per row.
    return d;
}

namespace {

// The drawn values: each row's, or each bin's sum over sqrt(its count).
std::vector<double> drawn(const PullData& d, const std::vector<double>& v)
{
    if (d.bin.empty())
        return v;
    const std::size_t bins = d.bin_x.size();
    std::vector<double> sum(bins, 0.0);
    std::vector<double> count(bins, 0.0);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Four pulls of 1 in a bin sum to 4 and are drawn as 4 / sqrt(4) = 2. A sum of n
        // independent pulls of unit variance has variance n, so the division keeps the scatter of
        // a bin at 1.
        sum[static_cast<std::size_t>(d.bin[i])] += v[i];
        count[static_cast<std::size_t>(d.bin[i])] += 1.0;
    }
    std::vector<double> out;
    // Empty bins are passed over, which avoids 0/0; drawn_x() passes over the same ones, so both
    // results have equal length.
    for (std::size_t b = 0; b < bins; ++b)
        if (count[b] > 0.0)
            out.push_back(sum[b] / std::sqrt(count[b]));
    return out;
}

std::vector<double> drawn_x(const PullData& d)
{
    if (d.bin.empty())
        return d.x;
    // Marks the bins that hold a row, since x may be given only for those that drawn() returns.
    std::vector<bool> used(d.bin_x.size(), false);
    for (const int b : d.bin)
        used[static_cast<std::size_t>(b)] = true;
    std::vector<double> out;
    for (std::size_t b = 0; b < used.size(); ++b)
        if (used[b])
            out.push_back(d.bin_x[b]);
    return out;
}

std::string pull_metadata(const char* key, const std::vector<std::size_t>& kept,
                          const std::vector<double>& x, const std::vector<std::string>& labels,
                          const std::vector<std::vector<double>>& pulls, std::size_t bins)
{
    // The rows, x and pulls are stored unbinned even when the panel draws bins; the number of bins
    // in use is noted beside them, or null for none.
    Json j;
    j["probe"] = key;
    j["rows"] = kept;
    j["x"] = Json::array();
    for (const double v : x)
        j["x"].push_back(json_number(v));
    // The labels become the keys of an object, so each model needs a label of its own or the later
    // one replaces the earlier.
    Json by_model = Json::object();
    for (std::size_t r = 0; r < labels.size(); ++r) {
        Json w = Json::array();
        for (const double v : pulls[r])
            w.push_back(json_number(v));
        by_model[labels[r]] = w;
    }
    j["pulls"] = by_model;
    j["bins"] = bins == 0 ? Json(nullptr) : Json(bins);
    return j.dump();
}

// The leading false sets the guide at a y value; single_pull_panel(), whose pulls run along x,
// passes true.
figure::Guide zero_line() { return {false, 0.0, "", "#555555"}; }

}  // namespace

// Draws the data as points at their pulls against flat LCDM, and each model as a curve at its
// shift from flat LCDM. The gap from a point down to a curve is then that model's own pull. The
// rows and data.pulls must have the same order, with flat LCDM first.
figure::Panel pull_panel(const Probe& probe, std::size_t p, const std::vector<ComparedModel>& rows,
                         const PullData& data, const std::string& title, figure::Axis x,
                         bool legend)
{
    figure::Panel panel = panel_at(0.0, title);
    panel.height = pull_height;
    panel.x = std::move(x);
    panel.bands.push_back({false, -1.0, 1.0, "#eeeeee"});
    panel.guides.push_back(zero_line());
    const std::vector<double> at = drawn_x(data);
    const std::vector<double>& reference = data.pulls.front();
    std::vector<std::string> labels;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        labels.push_back(rows[r].label);
        std::vector<double> offset;
        // Both pulls are data minus model, so their difference is model minus flat LCDM in units
        // of σ. With 1.5 for flat LCDM and 0.5 for a model, the curve is at 1.0 and the point at
        // 1.5 lies 0.5 above it. Row 0 gives zeros.
        for (std::size_t i = 0; i < reference.size(); ++i)
            offset.push_back(reference[i] - data.pulls[r][i]);
        const std::string name =
            legend ? formatted("%s: χ² = %.2f", rows[r].label.c_str(), rows[r].fit.parts[p].chi2)
                   : std::string();
        // Binning is linear, so the binned shift still equals the difference of the binned pulls.
        // The label set by curve() is then replaced by the one that carries this probe's chi^2.
        figure::Series s = curve(rows[r], r, at, drawn(data, offset), legend);
        s.label = name;
        panel.series.push_back(std::move(s));
    }
    const std::vector<double> points_y = drawn(data, reference);
    panel.series.push_back(points(legend ? "data: pull against flat LCDM ± 1" : "", at, points_y,
                                  std::vector<double>(points_y.size(), 1.0)));
    fit_y(panel, "pull (σ)");
    // Counts the bins that hold data, not all those defined.
    std::size_t bins = 0;
    if (!data.bin.empty())
        bins = at.size();
    panel.metadata = pull_metadata(probe.key(), data.rows, data.x, labels, data.pulls, bins);
    return panel;
}

// Shows one measurement with a line per model, the pull along x. The names, pulls and rows run in
// parallel, while row is the measurement's index in the probe's data and goes only into the
// metadata.
figure::Panel single_pull_panel(const char* key, const std::string& title,
                                const std::string& subtitle, const std::vector<ComparedModel>& rows,
                                const std::vector<std::string>& names,
                                const std::vector<double>& pulls, std::size_t row)
{
    figure::Panel panel = panel_at(0.0, title);
    // A decade beyond the band on each side at least, so that it lies
    // near the middle.
    double lo = -10.0;
    double hi = 10.0;
    // The range only ever grows from ±10, and pulls that are not finite leave it as it is.
    for (const double v : pulls)
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // Room on the left for the models' names.
    panel.left = single_left;
    // panel_at() worked out the width from the usual left edge, so it is taken again after the
    // edge has moved.
    panel.width = figure_width - panel.left - plot_right;
    // Thirty units per model and thirty more: seven models make 240.
    panel.height = 30.0 * static_cast<double>(names.size()) + 30.0;
    panel.title_left = figure_margin;
    panel.subtitle = subtitle;
    panel.x = figure::symlog_axis(
        "pull = (model − measurement) / σ: linear within ±1, logarithmic beyond", lo, hi);
    panel.y = figure::category_axis("", names, 0.3);
    panel.bands.push_back({true, -1.0, 1.0, "#dddddd"});
    panel.guides.push_back({true, 0.0, "", "#555555"});
    std::vector<std::vector<double>> one;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < pulls.size(); ++i) {
        labels.push_back(rows[i].label);
        // The y value is the model's index, which puts the point on the line of its name in the
        // category axis.
        figure::Series s = points("", {pulls[i]}, {static_cast<double>(i)}, {});
        style_curve(s, i);
        s.dashed = false;
        panel.series.push_back(s);
        one.push_back({pulls[i]});
    }
    panel.legend = figure::Corner::top_left;
    // These pulls are model minus measurement, the opposite sign of those that pull_panel()
    // stores.
    panel.metadata = pull_metadata(key, {row}, {0.0}, labels, one, 0);
    return panel;
}

}  // namespace figures

}  // namespace dn_probes
