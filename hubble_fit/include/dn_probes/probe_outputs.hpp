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

}  // namespace figures

}  // namespace dn_probes
