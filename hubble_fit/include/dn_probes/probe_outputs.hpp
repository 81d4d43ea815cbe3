// What the probes' pieces of the outputs share with each other and with
// hubble_fit's text, JSON document and figure: the printf-style text, a
// comparison's rows as a table, the lines where chi^2 rises by 1, and the
// figure's panels, curves and points.
#pragma once

#include "dn_probes/comparison.hpp"

#include "dn_common/printf_format.hpp"

#include "svg_figure.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace dn_probes {

std::string formatted(const char* format, ...) DN_PRINTF_FORMAT(1, 2);

// The value, or null when it is NaN or infinite (JSON holds neither).
Json json_number(double value);

// "beta = 0.3609 ± 0.0123", or, for a fit that stopped at the edge of the
// model's domain, which gives no error, "Om = -0.0242 at the domain's edge".
std::string estimate_text(const FitResult& fit, const Estimate& e);

// How a probe's nuisance is printed in its table's column.
struct NuisanceColumn {
    const char* name;
    const char* format;  // of one double, 9 wide
};

// The rows of one comparison, with the nuisance of probe `part` (or none,
// for the joint table) in the column after the parameters.
std::string rows_text(const std::vector<ComparedModel>& rows, const NuisanceColumn& column,
                      std::size_t part);

// Where chi^2 rises by 1 for each refitted parameter; with `probes`, each
// line names the probes fitted ("flat LCDM, bao: ...").
std::string crossings_text(const std::vector<ComparedModel>& rows, bool probes = false);

// The note on k, AIC and BIC under every report.
extern const char* const scores_note;

namespace figures {

inline constexpr double figure_width = 900.0;
inline constexpr double plot_left = 90.0;
inline constexpr double plot_right = 30.0;
inline constexpr double panel_height = 260.0;
inline constexpr double pull_height = 170.0;
inline constexpr double single_left = 330.0;  // a panel of one number per model
inline constexpr double figure_margin = 20.0;
inline constexpr int curve_points = 120;

// Gives the curve of row r of the comparison its colour and line style.
void style_curve(figure::Series& s, std::size_t r);

// z from lo to hi evenly, each point from its index (curve_points + 1).
std::vector<double> linear_grid(double lo, double hi);

// A panel of the figure's width, its legend below it.
figure::Panel panel_at(double top, const std::string& title);

// Row r's curve, labelled with the row's label when `legend`.
figure::Series curve(const ComparedModel& row, std::size_t r, std::vector<double> x,
                     std::vector<double> y, bool legend);

// Measured points with their errors.
figure::Series points(const std::string& label, std::vector<double> x, std::vector<double> y,
                      std::vector<double> error, figure::Marker marker = figure::Marker::circle);

// The y axis over every series' finite values and their errors.
void fit_y(figure::Panel& panel, const std::string& label);

// Each row's whitened residuals for the probe at the row's fit, its
// nuisances at their best: the pulls whose squares sum to the probe's
// chi^2 in the tables (|w|^2 = chi^2).
std::vector<std::vector<double>> pulls_of(const Probe& probe,
                                          const std::vector<ComparedModel>& rows);

// What a pull panel draws: some of a probe's rows (`rows`, their indices
// into the probe's data) at positions x, and each model's pulls there.
// With `bin` (each row's bin, 0 to bins - 1) the rows of a bin are drawn
// as one point at bin_x[b], their pulls summed and divided by sqrt(n), so
// that each bin's pull has unit variance.
struct PullData {
    std::vector<std::size_t> rows;
    std::vector<double> x;
    std::vector<std::vector<double>> pulls;  // pulls[r][i]: model r at rows[i]
    std::vector<int> bin;
    std::vector<double> bin_x;
};

// The rows `keep` of every model's pulls, at positions x (x[i] that of
// keep[i]), ordered by x.
PullData pull_data(const std::vector<std::vector<double>>& pulls,
                   const std::vector<std::size_t>& keep, const std::vector<double>& x);

// The panel of pulls against flat LCDM (the first row): the data's pulls
// with their +-1, and for each other model the pull of flat LCDM less its
// own, so that a point's distance from a curve is that model's pull and
// its sum of squares that model's chi^2.  With `legend`, each model is
// named with its chi^2 for the probe (part p of its fit).  The panel's
// metadata holds the pulls it is drawn from, unbinned (JSON: "probe",
// "rows", "x", "pulls" by model, "bins").
figure::Panel pull_panel(const Probe& probe, std::size_t p, const std::vector<ComparedModel>& rows,
                         const PullData& data, const std::string& title, figure::Axis x,
                         bool legend);

// Each model's pull for a probe of one number, on a symmetric-log axis
// (linear within +-1 sigma, logarithmic beyond) with the measurement's
// +-1 sigma band; the title and a line under it (`subtitle`, or empty)
// start at the figure's margin; the models (`rows`) are the axis's rows, named by
// `names`.  The metadata as pull_panel's, by the rows' labels, for the
// probe's row `row`.
figure::Panel single_pull_panel(const char* key, const std::string& title,
                                const std::string& subtitle, const std::vector<ComparedModel>& rows,
                                const std::vector<std::string>& names,
                                const std::vector<double>& pulls, std::size_t row = 0);

}  // namespace figures

}  // namespace dn_probes
