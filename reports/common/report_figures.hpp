// The panels both reports draw with --plot, built from plain values: a
// Hubble diagram with its residual panel, and the relative errors of the
// graded constants on a logarithmic axis.  Panels are stacked top to bottom
// in one column of a figure_width wide figure.
#pragma once

#include "grade_table.hpp"
#include "svg_figure.hpp"

#include <cstddef>
#include <limits>

#include <string>
#include <vector>

namespace report {

inline constexpr double figure_width = 820.0;

// Colours (Okabe-Ito palette, distinguishable with colour-blindness).
inline constexpr const char* data_color = "#222222";
inline constexpr const char* model_color = "#0072B2";

// A figure_width wide figure with its title and no panels yet.
figure::Figure start_figure(const std::string& title);

// Where the next panel's plot area starts, below the figure's last panel
// (or the title) and its tick and axis labels.
double next_panel_top(const figure::Figure& figure);

// Sets the figure's height to hold all its panels.
void finish_figure(figure::Figure& figure);

struct HubbleData {
    std::vector<double> z;
    std::vector<double> mu;     // stored distance moduli, mag
    std::vector<double> sigma;  // their uncertainties, mag; empty when the report has none
    std::string mu_label;       // legend entry of the stored moduli
    std::vector<double> residual;
    std::string residual_label;  // y axis of the residual panel, with its definition
    std::vector<double> curve_z;
    std::vector<double> curve_mu;  // the model's distance modulus at curve_z, mag
    std::string curve_label;
};

// The Hubble diagram (stored moduli and the model's curve) and under it,
// on the same z axis, the residual panel.
void add_hubble_panels(figure::Figure& figure, const std::string& title, const HubbleData& data);

// A grade of the constants: its name, upper limit of the relative error in
// percent (the last grade has none and takes infinity) and colour.
struct GradeBand {
    std::string name;
    double below_percent;
    std::string color;
};

// The figure's bands of a grade table whose limits are in units of
// `percent_per_unit` percent (100 for fractions, 1 for percent).
template <std::size_t N>
std::vector<GradeBand> grade_bands(const Grade (&grades)[N], double percent_per_unit)
{
    std::vector<GradeBand> bands;
    for (std::size_t g = 0; g < N; ++g) {
        const double below = g + 1 < N ? grades[g].below * percent_per_unit
                                       : std::numeric_limits<double>::infinity();
        bands.push_back({grades[g].band, below, grades[g].color});
    }
    return bands;
}

struct ConstantErrors {
    std::vector<std::string> names;
    std::vector<double> error_percent;
    std::vector<int> grade;  // index into grades
    std::vector<GradeBand> grades;
};

// The constants' relative errors, one row each, on a logarithmic axis with a
// marked line at each grade limit and each point coloured by its grade.
void add_constant_errors_panel(figure::Figure& figure, const std::string& title,
                               const ConstantErrors& data);

}  // namespace report
