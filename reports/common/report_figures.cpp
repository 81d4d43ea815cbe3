/*
 * Lays out the reports' figure as data: axis ranges, pixel positions, series and guide lines.
 * Callers begin with start_figure, whose width the panels derive their own from, then add panels,
 * and call finish_figure last because the height follows from the last panel. The figure's panel
 * list is the shared state: next_panel_top reads its last entry, so each group of panels lands
 * below the one added before it.
 */
#include "report_figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace report {
namespace {

// Pixels.
constexpr double plot_left = 90.0;
constexpr double plot_right_margin = 40.0;
constexpr double hubble_height = 300.0;
constexpr double residual_gap = 20.0;
constexpr double residual_height = 140.0;
constexpr double constant_row = 22.0;
// Rows kept free above the first constant for the grade limits' labels.
constexpr double label_rows = 2.0;
// Below a panel's plot area: tick labels and the axis label, then the gap
// and the next panel's title.
constexpr double below_panel = 110.0;
constexpr double first_panel_top = 80.0;
constexpr double bottom_margin = 30.0;
constexpr double char_width = 7.0;

// Smallest and largest finite value of a - e and a + e over the points (e
// zero when errors is empty), widened to include `also`.
void finite_range(const std::vector<double>& a, const std::vector<double>& errors, double& lo,
                  double& hi)
{
    // lo and hi are widened, never reset, so calls can be chained over several vectors and the
    // caller's starting values count: zeros keep 0 in the range, while +infinity and -infinity let
    // the first finite value set both. A NaN or infinite error makes both sums non-finite, so that
    // point leaves the range unchanged.
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double e = i < errors.size() ? errors[i] : 0.0;
        for (const double v : {a[i] - e, a[i] + e}) {
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
}

// "0.1 %", "5 %": the limit with at most three decimals, trailing zeros
// dropped.
std::string percent_label(double percent)
{
    std::string text = figure::fixed(percent, 3);
    // The three decimals stop the stripping at the point, so 10 goes from "10.000" to "10." and
    // keeps its own zero; the bare point is removed next.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text + " %";
}

}  // namespace

figure::Figure start_figure(const std::string& title)
{
    figure::Figure f;
    f.width = figure_width;
    f.title = title;
    return f;
}

double next_panel_top(const figure::Figure& figure)
{
    if (figure.panels.empty()) {
        return first_panel_top;
    }
    const figure::Panel& last = figure.panels.back();
    return last.top + last.height + below_panel + figure::legend_height_below(last);
}

void finish_figure(figure::Figure& figure)
{
    const double top = next_panel_top(figure);
    // Takes back the space next_panel_top reserves for a following panel and leaves 40 pixels for
    // the labels plus the bottom margin, while any legend below the last panel stays counted.
    figure.height = figure.panels.empty() ? top : top - below_panel + 40.0 + bottom_margin;
}

void add_hubble_panels(figure::Figure& figure, const std::string& title, const HubbleData& data)
{
    double z_lo = 0.0;
    double z_hi = 0.0;
    finite_range(data.z, {}, z_lo, z_hi);
    finite_range(data.curve_z, {}, z_lo, z_hi);
    const figure::Axis z_axis = figure::linear_axis("redshift z", z_lo, z_hi, 9);

    double mu_lo = std::numeric_limits<double>::infinity();
    double mu_hi = -mu_lo;
    finite_range(data.mu, data.sigma, mu_lo, mu_hi);
    finite_range(data.curve_mu, {}, mu_lo, mu_hi);

    figure::Panel hubble;
    hubble.title = title;
    hubble.left = plot_left;
    hubble.top = next_panel_top(figure);
    hubble.width = figure.width - plot_left - plot_right_margin;
    hubble.height = hubble_height;
    // Both panels use one z axis, so their points line up; only the lower one keeps the label and
    // tick labels.
    hubble.x = z_axis;
    hubble.x.label.clear();
    hubble.x.tick_labels = false;
    hubble.y = figure::linear_axis("distance modulus μ (mag)", mu_lo, mu_hi);
    hubble.legend = figure::Corner::bottom_right;
    hubble.series.push_back({data.curve_label,
                             model_color,
                             data.curve_z,
                             data.curve_mu,
                             {},
                             figure::Marker::none,
                             true});
    hubble.series.push_back(
        {data.mu_label, data_color, data.z, data.mu, data.sigma, figure::Marker::circle, false});

    // Starting from zero keeps the model's guide line at 0 inside the axis even when all residuals
    // have one sign.
    double r_lo = 0.0;
    double r_hi = 0.0;
    finite_range(data.residual, data.sigma, r_lo, r_hi);
    figure::Panel residuals;
    residuals.left = hubble.left;
    // Placed directly rather than through next_panel_top, since no labels stand between the two:
    // as first panels they start at 80 and 80 + 300 + 20 = 400.
    residuals.top = hubble.top + hubble.height + residual_gap;
    residuals.width = hubble.width;
    residuals.height = residual_height;
    residuals.x = z_axis;
    residuals.y = figure::linear_axis(data.residual_label, r_lo, r_hi, 5);
    residuals.guides.push_back({false, 0.0, "model", model_color});
    residuals.series.push_back(
        {"", data_color, data.z, data.residual, data.sigma, figure::Marker::circle, false});

    figure.panels.push_back(hubble);
    // The residuals must go in last, because next_panel_top measures from the last entry.
    figure.panels.push_back(residuals);
}

void add_constant_errors_panel(figure::Figure& figure, const std::string& title,
                               const ConstantErrors& data)
{
    std::size_t widest_name = 0;
    for (const std::string& name : data.names) {
        widest_name = std::max(widest_name, name.size());
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = 0.0;
    for (const double e : data.error_percent) {
        // A logarithmic axis has no place for zero or negative values, so they do not take part in
        // the range.
        if (std::isfinite(e) && e > 0.0) {
            lo = std::min(lo, e);
            hi = std::max(hi, e);
        }
    }
    for (const GradeBand& band : data.grades) {
        if (std::isfinite(band.below_percent)) {
            lo = std::min(lo, band.below_percent);
            // Room to the right of the last limit for the grade beyond it.
            hi = std::max(hi, band.below_percent * 1.5);
        }
    }

    figure::Panel p;
    p.title = title;
    // The left margin grows with the longest name, counted in bytes: 10 bytes give 40 + 70 = 110,
    // leaving a width of 820 - 110 - 40 = 670.
    p.left = 40.0 + static_cast<double>(widest_name) * char_width;
    p.top = next_panel_top(figure);
    p.width = figure.width - p.left - plot_right_margin;
    p.height = constant_row * (static_cast<double>(data.names.size()) + label_rows);
    p.x = figure::log_axis("relative error (%)", lo, hi);
    p.y = figure::category_axis("", data.names, label_rows);
    p.legend = figure::Corner::below;
    for (std::size_t g = 0; g < data.grades.size(); ++g) {
        const GradeBand& band = data.grades[g];
        // An infinite limit marks the last grade, as grade_bands sets it. Its label borrows the
        // previous grade's limit, so after a limit of 5 it reads "≥ 5 %", and it gets no guide
        // line.
        const bool last = !std::isfinite(band.below_percent);
        const std::string limit = last && g > 0
                                      ? "≥ " + percent_label(data.grades[g - 1].below_percent)
                                      : "< " + percent_label(band.below_percent);
        figure::Series s;
        s.label = band.name + " (" + limit + ")";
        s.color = band.color;
        s.marker = figure::Marker::circle;
        // Each point's y is its index in names, which ties it to its row. A constant lacking an
        // error or a grade joins no series, but its name still keeps its row.
        for (std::size_t i = 0; i < data.names.size() && i < data.error_percent.size(); ++i) {
            if (i < data.grade.size() && data.grade[i] == static_cast<int>(g)) {
                s.x.push_back(data.error_percent[i]);
                s.y.push_back(static_cast<double>(i));
            }
        }
        p.series.push_back(s);
        if (!last) {
            p.guides.push_back({true, band.below_percent, percent_label(band.below_percent)});
        }
    }
    figure.panels.push_back(p);
}

}  // namespace report
