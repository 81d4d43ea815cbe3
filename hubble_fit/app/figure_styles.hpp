// What the Hubble diagram and the figure of several probes share: the
// figure's width, the panels' side margins and the style of each model's
// curve.
#pragma once

#include "svg_figure.hpp"

#include <cstddef>
#include <iterator>

namespace hubble_fit {

inline constexpr double figure_width = 900.0;
inline constexpr double plot_left = 90.0;
inline constexpr double plot_right = 30.0;

// One colour and line style per row of the comparison, in its order (flat
// LCDM; each edition stored, matter held, refitted).
struct CurveStyle {
    const char* color;
    bool dashed;
};
inline constexpr CurveStyle curve_styles[] = {
    {"#000000", false}, {"#E69F00", true},  {"#CC79A7", false}, {"#D55E00", false},
    {"#56B4E9", true},  {"#009E73", false}, {"#0072B2", false},
};

// Gives the curve of row r of the comparison its colour and line style.
inline void style_curve(figure::Series& s, std::size_t r)
{
    const CurveStyle& style = curve_styles[r % std::size(curve_styles)];
    s.color = style.color;
    s.dashed = style.dashed;
}

}  // namespace hubble_fit
