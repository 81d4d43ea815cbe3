// A small SVG writer for the programs' figures (--plot): panels of x-y plots with
// linear, logarithmic or named-category axes, ticks, grid lines, points with
// error bars, lines, reference lines, a legend and titles.
//
// Our own because no plotting library packaged by Debian builds for both
// Linux and the MinGW cross build (PLplot and MathGL have no MinGW build
// there), and an SVG file is plain text that a few hundred lines can write.
//
// The bytes are the same on every system: every number is written through
// snprintf with a fixed number of decimals (glibc and MinGW's ANSI printf
// agree), logarithms go through portable_math's correctly rounded log10, and
// nothing depends on the locale, the clock or the fonts installed.  Text
// widths are estimated from the character count, since a writer cannot
// measure fonts.
#pragma once

#include <string>
#include <vector>

namespace figure {

// A tick mark and its label.  A label "10^-3" is drawn as 10 with the
// exponent -3 raised.
struct Tick {
    double value;
    std::string label;
};

// symlog: linear within +-linear_width of 0, base-10 logarithmic beyond
// (a signed quantity that spans decades, as pulls do).
enum class Scale { linear, log10, symlog };

// An axis maps [from, to] onto the plot area: for x from left to right, for
// y from bottom to top.  from may exceed to (a category axis that lists its
// first name at the top).
struct Axis {
    std::string label;  // with its unit
    double from = 0.0;
    double to = 1.0;
    Scale scale = Scale::linear;
    std::vector<Tick> ticks;    // each also draws a grid line
    bool tick_labels = true;    // false: marks and grid lines only
    double linear_width = 1.0;  // of a symlog axis: the linear part's half-width
};

// A linear axis over at least [lo, hi], widened to whole steps of 1, 2 or 5
// times a power of ten so that there are at most max_ticks ticks.
Axis linear_axis(const std::string& label, double lo, double hi, int max_ticks = 7);

// A base-10 logarithmic axis over at least [lo, hi] (both > 0), widened to
// whole decades, with a tick at every decade.
Axis log_axis(const std::string& label, double lo, double hi);

// A base-10 logarithmic axis over [lo, hi] as given (both > 0), its ticks
// at 1, 2 and 5 times each power of ten within it (fewer where the range
// spans many decades): for data that end within a decade.  A range too
// narrow for two of those ticks gets linear_axis() instead.
Axis log_axis_over(const std::string& label, double lo, double hi);

// A symmetric-log axis over at least [lo, hi], linear within +-linear_width
// (a power of ten) and logarithmic beyond, widened to whole decades of
// linear_width on each side that reaches beyond it and to +-linear_width at
// least; ticks at 0, +-linear_width and each decade beyond.
Axis symlog_axis(const std::string& label, double lo, double hi, double linear_width = 1.0);

// A y axis of named rows at 0, 1, ..., n-1, the first at the top.  The top
// end lies extra_rows_above rows above the first name (room for labels).
Axis category_axis(const std::string& label, const std::vector<std::string>& names,
                   double extra_rows_above = 0.0);

enum class Marker { none, circle, square, triangle };

// Points joined by a line, or marked, or both.  A point whose coordinates
// are not finite (or not positive on a logarithmic axis) is left out and
// breaks the line.
struct Series {
    std::string label;  // legend entry; empty: not in the legend
    std::string color;  // "#rrggbb"
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> y_error;  // half-lengths of vertical error bars, or empty
    Marker marker = Marker::none;
    bool line = false;
    bool dashed = false;
};

// A reference line across the whole plot area at x = value (vertical) or
// y = value, labelled along its length at the top or right end.
struct Guide {
    bool vertical = false;
    double value = 0.0;
    std::string label;
    std::string color = "#555555";
};

// A shaded strip across the plot area: x in [from, to] (vertical) or y in
// [from, to], under the guides and series.
struct Band {
    bool vertical = false;
    double from = 0.0;
    double to = 0.0;
    std::string color = "#dddddd";
};

// Where a panel's legend goes: inside the plot area at a corner, or below
// the panel's axis label in rows that wrap at the plot area's width.
enum class Corner { top_left, top_right, bottom_left, bottom_right, below };

struct Panel {
    std::string title;  // above the plot area, left-aligned
    // A line of smaller text between the title and the plot area, or empty.
    std::string subtitle;
    // Where the title and subtitle start, in pixels; below 0: at the plot
    // area's left (for a panel whose tick labels reach far to the left).
    double title_left = -1.0;
    // Plot area in pixels; tick labels, axis labels and the title lie
    // outside it.
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    Axis x;
    Axis y;
    std::vector<Band> bands;
    std::vector<Guide> guides;
    std::vector<Series> series;  // drawn in order, clipped to the plot area
    Corner legend = Corner::top_left;
    // Written as the panel's <metadata> element (escaped) when not empty:
    // the numbers it is drawn from, for a reader of the file.
    std::string metadata;
};

struct Figure {
    double width = 0.0;  // pixels
    double height = 0.0;
    std::string title;
    std::vector<Panel> panels;
};

// Height in pixels that a legend below the panel takes (0 for a legend in a
// corner), to be kept free under the panel's axis label.
double legend_height_below(const Panel& panel);

// The whole SVG document, UTF-8, lines ending in "\n".
std::string to_svg(const Figure& figure);

// value with the given number of decimals as printf's "%.*f" writes it, but
// never "-0" (a negative value that rounds to zero is written as zero).
std::string fixed(double value, int decimals);

}  // namespace figure
