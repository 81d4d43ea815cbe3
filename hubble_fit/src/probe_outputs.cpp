#include "dn_probes/probe_outputs.hpp"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace dn_probes {

std::string formatted(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

Json json_number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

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
    for (const Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") + estimate_text(fit, e);
    if (row.too_few_data)
        return "stored record: too few data to refit";
    if (!row.undetermined.empty()) {
        std::string names;
        for (const std::string& name : row.undetermined)
            names += (names.empty() ? "" : ",") + name;
        return "stored record: " + names + " not determined here";
    }
    if (!row.held.empty()) {
        std::string held;
        for (const std::string& name : row.held)
            held += (held.empty() ? "" : ",") + name;
        return text + (text.empty() ? "" : "; ") + held + " held (no effect here)";
    }
    if (fit.free.empty())
        return row.label.find("refitted") != std::string::npos
                   ? "stored record: none of --free in it"
                   : "stored record, nothing refitted";
    return text;
}

constexpr const char* header_format = "%-32s %-74s %9s %9s %5s %2s %8s %9s %9s %8s %8s  %s\n";

// The ± sign takes two bytes and one column: the field is widened by one
// for each, so that the columns line up on the screen.
int parameters_width(const std::string& parameters)
{
    int width = 74;
    for (std::size_t at = parameters.find("±"); at != std::string::npos;
         at = parameters.find("±", at + 1))
        ++width;
    return width;
}

}  // namespace

std::string rows_text(const std::vector<ComparedModel>& rows, const NuisanceColumn& column,
                      std::size_t part)
{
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

const char* const scores_note =
    "k counts the free parameters with M; AIC = chi^2 + 2k, BIC = chi^2 + k ln N;\n"
    "dAIC and dBIC are taken against flat LCDM.\n";

std::string Probe::alone_text(const Confrontation& result, std::size_t p) const
{
    const Nuisance n = nuisance();
    return rows_text(result.single[p], {n.column, n.format}, 0);
}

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
constexpr CurveStyle curve_styles[] = {
    {"#000000", false}, {"#E69F00", true},  {"#CC79A7", false}, {"#D55E00", false},
    {"#56B4E9", true},  {"#009E73", false}, {"#0072B2", false},
};

}  // namespace

void style_curve(figure::Series& s, std::size_t r)
{
    const CurveStyle& style = curve_styles[r % std::size(curve_styles)];
    s.color = style.color;
    s.dashed = style.dashed;
}

std::vector<double> linear_grid(double lo, double hi)
{
    std::vector<double> z;
    for (int i = 0; i <= curve_points; ++i)
        z.push_back(lo + (hi - lo) * i / curve_points);
    return z;
}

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

void fit_y(figure::Panel& panel, const std::string& label)
{
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const figure::Series& s : panel.series)
        for (std::size_t i = 0; i < s.y.size(); ++i) {
            const double e = s.y_error.empty() ? 0.0 : s.y_error[i];
            if (std::isfinite(s.y[i])) {
                lo = std::min(lo, s.y[i] - e);
                hi = std::max(hi, s.y[i] + e);
            }
        }
    panel.y = figure::linear_axis(label, lo, hi);
}

}  // namespace figures

}  // namespace dn_probes
