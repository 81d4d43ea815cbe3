/*
 * Turns a Figure, a title with panels of axes, bands, guides and series, into the text of one SVG
 * document, and builds the axes such panels use. The axis builders settle the range, scale, ticks
 * and tick labels from raw limits; to_svg then walks the panels, and the drawing helpers append
 * their elements to the one string passed down by reference. Data values become pixels through
 * fraction, by way of x_px and y_px, so ticks, bands and points agree on where a value lies. SVG
 * paints in document order, so the order of the appending calls is also the stacking order.
 */
#include "svg_figure.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace figure {
namespace {

// Sizes in pixels.
constexpr double title_size = 18.0;
constexpr double panel_title_size = 14.0;
// char_width below is an estimate for this size; change the two together, or legend boxes and the
// y label's offset no longer fit the text.
constexpr double text_size = 12.0;
constexpr double small_size = 11.0;
// Estimated advance of one character of text_size in a sans-serif font.
constexpr double char_width = 7.0;
constexpr double tick_length = 5.0;
constexpr double marker_radius = 3.5;
constexpr double legend_row = 18.0;
constexpr double legend_sample = 26.0;

constexpr const char* axis_color = "#222222";
constexpr const char* grid_color = "#e3e3e3";

// 10^e by exact decimal scaling: 1e0..1e22 are exact products, and a
// negative power is one correctly rounded division, as the literal 1e-e.
double decade(int e)
{
    // decade(-3) multiplies up to 1000 and divides once; multiplying by 0.1 three times would
    // round at each step.
    double p = 1.0;
    for (int i = 0; i < (e < 0 ? -e : e); ++i) {
        p *= 10.0;
    }
    return e < 0 ? 1.0 / p : p;
}

// Number of characters of a UTF-8 text (continuation bytes do not count).
std::size_t char_count(const std::string& text)
{
    std::size_t n = 0;
    for (const char ch : text) {
        // Continuation bytes have the form 10xxxxxx. The minus sign of symlog_axis's labels takes
        // three bytes but only its lead byte passes this test, so it counts as one character.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

// Replaces what would end element text or a double-quoted attribute; single quotes pass unchanged.
// Pass raw text only: an input that already holds "&lt;" comes out as "&amp;lt;" and is shown
// literally.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// A pixel coordinate with two decimals, held within +-1e6 so that a value
// far outside the axis (clipped anyway) cannot write hundreds of digits.
std::string px(double v) { return fixed(std::min(std::max(v, -1e6), 1e6), 2); }

// Tells whether v has a position on the scale at all, not whether it lies between from and to.
// Finite values outside the range pass and are left to the clip path; zero and negative values
// have no logarithm and fail on a log axis.
bool on_axis(const Axis& axis, double v)
{
    return std::isfinite(v) && (axis.scale != Scale::log10 || v > 0.0);
}

// A symlog axis's coordinate: v / w within +-w, sign(v) (1 + log10(|v| / w))
// beyond.
double symlog(double v, double w)
{
    // Both branches give 1 at |v| = w, so the mapping has no jump. With w = 1, the values 0.5, 1,
    // 10 and -100 map to 0.5, 1, 2 and -3. w must be greater than zero.
    const double a = std::fabs(v);
    if (a <= w) {
        return v / w;
    }
    const double t = 1.0 + portable_math::log10_cr(a / w);
    return v < 0.0 ? -t : t;
}

// Where v lies along the axis: 0 at from, 1 at to.
double fraction(const Axis& axis, double v)
{
    // With w = 1 and an axis from -10 to 10 the ends map to -2 and 2, so v = 1 lies at (1 + 2) / 4
    // = 0.75.
    if (axis.scale == Scale::symlog) {
        const double w = axis.linear_width;
        const double lo = symlog(axis.from, w);
        return (symlog(v, w) - lo) / (symlog(axis.to, w) - lo);
    }
    // Needs from, to and v above zero; callers check v with on_axis first. On an axis from 1 to
    // 1000, v = 10 lies at 1/3.
    if (axis.scale == Scale::log10) {
        const double lo = portable_math::log10_cr(axis.from);
        return (portable_math::log10_cr(v) - lo) / (portable_math::log10_cr(axis.to) - lo);
    }
    // from may be the larger end, which reverses the axis, but the two must differ. From 2.5 to
    // -0.5, v = 0 lies at -2.5 / -3, about 0.83.
    return (v - axis.from) / (axis.to - axis.from);
}

double x_px(const Panel& p, double v) { return p.left + p.width * fraction(p.x, v); }
// SVG's y grows downwards, so the fraction is flipped: from lands on the bottom edge of the plot
// and to on the top edge.
double y_px(const Panel& p, double v) { return p.top + p.height * (1.0 - fraction(p.y, v)); }

void add_line(std::string& svg, double x1, double y1, double x2, double y2,
              const std::string& color, double stroke_width, bool dashed = false)
{
    svg += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
           px(y2) + "\" stroke=\"" + color + "\" stroke-width=\"" + fixed(stroke_width, 1) + "\"" +
           (dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
}

// Text whose part after a '^' is raised as an exponent ("10^-3").
void add_text(std::string& svg, double x, double y, const std::string& text, const char* anchor,
              double size, const std::string& extra = "")
{
    // Only the first '^' counts, and everything after it to the end of the text is raised, so
    // nothing needs to return to the baseline. Without one, substr takes the whole text. The two
    // parts are escaped separately so that the tspan tags between them stay markup.
    const std::size_t caret = text.find('^');
    std::string body = escaped(text.substr(0, caret));
    if (caret != std::string::npos) {
        body += "<tspan dy=\"-5\" font-size=\"" + fixed(size * 0.75, 1) + "\">" +
                escaped(text.substr(caret + 1)) + "</tspan>";
    }
    // extra goes into the tag as it stands, so it must begin with a space and hold complete,
    // already escaped attributes.
    svg += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\" text-anchor=\"" + anchor +
           "\" font-size=\"" + fixed(size, 1) + "\"" + extra + ">" + body + "</text>\n";
}

void add_marker(std::string& svg, Marker marker, double x, double y, const std::string& color)
{
    const double r = marker_radius;
    switch (marker) {
        case Marker::none:
            break;
        case Marker::circle:
            svg += "<circle cx=\"" + px(x) + "\" cy=\"" + px(y) + "\" r=\"" + px(r) + "\" fill=\"" +
                   color + "\"/>\n";
            break;
        case Marker::square:
            svg += "<rect x=\"" + px(x - r) + "\" y=\"" + px(y - r) + "\" width=\"" + px(2.0 * r) +
                   "\" height=\"" + px(2.0 * r) + "\" fill=\"" + color + "\"/>\n";
            break;
        // With r = 3.5 the apex is 4.2 px above the point and the base 2.8 px below it, which
        // makes the triangle 7 px high, like the square.
        case Marker::triangle:
            svg += "<path d=\"M" + px(x) + " " + px(y - r * 1.2) + "L" + px(x + r * 1.1) + " " +
                   px(y + r * 0.8) + "L" + px(x - r * 1.1) + " " + px(y + r * 0.8) + "Z\" fill=\"" +
                   color + "\"/>\n";
            break;
    }
}

// Draws what surrounds the data. add_panel calls this before it opens the clipped group, because
// labels and titles lie outside the plot rectangle and the grid must end up beneath the data.
// Ticks are not checked with on_axis, so each tick value must have a position on its scale.
void add_axes(std::string& svg, const Panel& p)
{
    const double bottom = p.top + p.height;
    const double right = p.left + p.width;
    // Grid lines first, so that everything else lies on top of them.
    for (const Tick& t : p.x.ticks) {
        add_line(svg, x_px(p, t.value), p.top, x_px(p, t.value), bottom, grid_color, 1.0);
    }
    for (const Tick& t : p.y.ticks) {
        add_line(svg, p.left, y_px(p, t.value), right, y_px(p, t.value), grid_color, 1.0);
    }
    svg += "<rect x=\"" + px(p.left) + "\" y=\"" + px(p.top) + "\" width=\"" + px(p.width) +
           "\" height=\"" + px(p.height) + "\" fill=\"none\" stroke=\"" + axis_color + "\"/>\n";

    // Stays 0 when tick labels are off, which lets the y axis label move closer to the plot.
    std::size_t widest_y_label = 0;
    for (const Tick& t : p.x.ticks) {
        const double x = x_px(p, t.value);
        add_line(svg, x, bottom, x, bottom + tick_length, axis_color, 1.0);
        if (p.x.tick_labels) {
            add_text(svg, x, bottom + tick_length + text_size + 1.0, t.label, "middle", text_size);
        }
    }
    for (const Tick& t : p.y.ticks) {
        const double y = y_px(p, t.value);
        add_line(svg, p.left - tick_length, y, p.left, y, axis_color, 1.0);
        if (p.y.tick_labels) {
            // y is the text's baseline, so the 4 px shift roughly centres the label on its tick.
            add_text(svg, p.left - tick_length - 3.0, y + 4.0, t.label, "end", text_size);
            widest_y_label = std::max(widest_y_label, char_count(t.label));
        }
    }
    if (!p.x.label.empty()) {
        // 40 px with tick labels, whose own baseline is 18 px below the plot, and 22 px without
        // them.
        const double below = p.x.tick_labels ? 2.0 * text_size + 16.0 : text_size + 10.0;
        add_text(svg, p.left + p.width / 2.0, bottom + below, p.x.label, "middle", text_size);
    }
    if (!p.y.label.empty()) {
        // For tick labels of at most four characters this is 5 + 12 + 28 = 45 px left of the plot.
        const double x =
            p.left - tick_length - 12.0 - static_cast<double>(widest_y_label) * char_width;
        const double y = p.top + p.height / 2.0;
        // The rotation is about the text's own anchor point, so the label turns in place and stays
        // centred on the plot's height.
        add_text(svg, x, y, p.y.label, "middle", text_size,
                 " transform=\"rotate(-90 " + px(x) + " " + px(y) + ")\"");
    }
    // A negative title_left stands for the plot's left edge.
    const double title_x = p.title_left < 0.0 ? p.left : p.title_left;
    if (!p.title.empty()) {
        add_text(svg, title_x, p.top - (p.subtitle.empty() ? 10.0 : 28.0), p.title, "start",
                 panel_title_size, " font-weight=\"bold\"");
    }
    if (!p.subtitle.empty()) {
        add_text(svg, title_x, p.top - 9.0, p.subtitle, "start", text_size);
    }
}

// Fills the stretch between two values across the whole plot. If either end has no position, such
// as 0 on a log axis, the whole band is dropped rather than cut short.
void add_band(std::string& svg, const Panel& p, const Band& b)
{
    const Axis& axis = b.vertical ? p.x : p.y;
    if (!on_axis(axis, b.from) || !on_axis(axis, b.to)) {
        return;
    }
    // Starts as the full plot area; the branch below narrows one dimension only.
    double x = p.left;
    double y = p.top;
    double w = p.width;
    double h = p.height;
    if (b.vertical) {
        // The ends may come in either order and an axis may run backwards, while a rect needs its
        // smaller corner and a width that is not negative.
        x = std::min(x_px(p, b.from), x_px(p, b.to));
        w = std::fabs(x_px(p, b.to) - x_px(p, b.from));
    } else {
        y = std::min(y_px(p, b.from), y_px(p, b.to));
        h = std::fabs(y_px(p, b.to) - y_px(p, b.from));
    }
    svg += "<rect x=\"" + px(x) + "\" y=\"" + px(y) + "\" width=\"" + px(w) + "\" height=\"" +
           px(h) + "\" fill=\"" + b.color + "\"/>\n";
}

// The label is drawn inside the clipped group along with the line, so a guide well outside the
// axis range vanishes completely.
void add_guide(std::string& svg, const Panel& p, const Guide& g)
{
    if (g.vertical) {
        if (!on_axis(p.x, g.value)) {
            return;
        }
        const double x = x_px(p, g.value);
        add_line(svg, x, p.top, x, p.top + p.height, g.color, 1.2, true);
        // Read upwards, ending just below the top of the plot area.
        const double tx = x - 4.0;
        const double ty = p.top + 6.0;
        add_text(
            svg, tx, ty, g.label, "end", small_size,
            " fill=\"" + g.color + "\" transform=\"rotate(-90 " + px(tx) + " " + px(ty) + ")\"");
    } else {
        if (!on_axis(p.y, g.value)) {
            return;
        }
        const double y = y_px(p, g.value);
        add_line(svg, p.left, y, p.left + p.width, y, g.color, 1.2, true);
        add_text(svg, p.left + p.width - 6.0, y - 5.0, g.label, "end", small_size,
                 " fill=\"" + g.color + "\"");
    }
}

void add_polyline(std::string& svg, const std::string& points, const Series& s)
{
    svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + s.color +
           "\" stroke-width=\"2.0\" stroke-linejoin=\"round\"" +
           (s.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
}

void add_series(std::string& svg, const Panel& p, const Series& s)
{
    // If the two vectors differ in length, the surplus values are ignored.
    const std::size_t n = std::min(s.x.size(), s.y.size());
    auto drawn = [&](std::size_t i) { return on_axis(p.x, s.x[i]) && on_axis(p.y, s.y[i]); };
    if (s.line) {
        std::string points;
        for (std::size_t i = 0; i < n; ++i) {
            // A point without a position breaks the line instead of being bridged: with a NaN
            // third among five points, the first two and the last two form separate polylines. A
            // lone point between two gaps has no segment, so only its marker can show it.
            if (!drawn(i)) {
                if (!points.empty()) {
                    add_polyline(svg, points, s);
                }
                points.clear();
                continue;
            }
            // Points beyond the axis range are kept, so that the line runs on to the edge of the
            // plot, where the clip path cuts it.
            points += (points.empty() ? "" : " ") + px(x_px(p, s.x[i])) + "," + px(y_px(p, s.y[i]));
        }
        if (!points.empty()) {
            add_polyline(svg, points, s);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!drawn(i)) {
            continue;
        }
        const double x = x_px(p, s.x[i]);
        // y_error may be empty or shorter than the data. Both ends need a position: on a log axis,
        // y = 1 with an error of 1 reaches 0, so the bar is left out but the marker is still
        // drawn.
        if (i < s.y_error.size() && on_axis(p.y, s.y[i] - s.y_error[i]) &&
            on_axis(p.y, s.y[i] + s.y_error[i])) {
            const double lo = y_px(p, s.y[i] - s.y_error[i]);
            const double hi = y_px(p, s.y[i] + s.y_error[i]);
            add_line(svg, x, lo, x, hi, s.color, 1.2);
            add_line(svg, x - 3.0, lo, x + 3.0, lo, s.color, 1.2);
            add_line(svg, x - 3.0, hi, x + 3.0, hi, s.color, 1.2);
        }
        // Comes after the line and the error bar so that the marker lies on top of both.
        add_marker(svg, s.marker, x, y_px(p, s.y[i]), s.color);
    }
}

// A series without a label is drawn but not listed. The pointers refer into p.series, so they hold
// only while the panel lives and that vector is not changed.
std::vector<const Series*> legend_entries(const Panel& p)
{
    std::vector<const Series*> entries;
    for (const Series& s : p.series) {
        if (!s.label.empty()) {
            entries.push_back(&s);
        }
    }
    return entries;
}

// Sample, gap and estimated text width: a label of five characters takes 26 + 6 + 35 = 67 px.
double entry_width(const Series& s)
{
    return legend_sample + 6.0 + static_cast<double>(char_count(s.label)) * char_width;
}

// Top left corner of each legend entry below the panel, wrapping into rows.
std::vector<std::pair<double, double>> entries_below(const Panel& p,
                                                     const std::vector<const Series*>& entries)
{
    constexpr double spacing = 20.0;
    std::vector<std::pair<double, double>> at;
    double x = p.left;
    // 50 px below the plot, which clears the x axis label's baseline at 40 px.
    double y = p.top + p.height + 2.0 * text_size + 26.0;
    for (const Series* s : entries) {
        // The first test keeps an entry wider than the panel from leaving an empty row before it.
        // With left = 50, width = 200 and entries of 102 px, the second would start at 172 and end
        // at 274, past 250, so it wraps to x = 50, 18 px lower.
        if (x > p.left && x + entry_width(*s) > p.left + p.width) {
            x = p.left;
            y += legend_row;
        }
        at.emplace_back(x, y);
        x += entry_width(*s) + spacing;
    }
    return at;
}

// y is the vertical centre of the row, not its top; both callers add half a row.
void add_legend_entry(std::string& svg, const Series& s, double x, double y)
{
    if (s.line) {
        add_line(svg, x, y, x + legend_sample, y, s.color, 2.0, s.dashed);
    }
    if (!s.y_error.empty()) {
        add_line(svg, x + legend_sample / 2.0, y - 6.0, x + legend_sample / 2.0, y + 6.0, s.color,
                 1.2);
    }
    add_marker(svg, s.marker, x + legend_sample / 2.0, y, s.color);
    add_text(svg, x + legend_sample + 6.0, y + 4.0, s.label, "start", text_size);
}

void add_legend(std::string& svg, const Panel& p)
{
    const std::vector<const Series*> entries = legend_entries(p);
    if (entries.empty()) {
        return;
    }
    // Below the panel the entries have no box, and entries_below gives the top of each row.
    if (p.legend == Corner::below) {
        const std::vector<std::pair<double, double>> at = entries_below(p, entries);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            add_legend_entry(svg, *entries[i], at[i].first, at[i].second + legend_row / 2.0);
        }
        return;
    }
    double widest = 0.0;
    for (const Series* s : entries) {
        widest = std::max(widest, entry_width(*s));
    }
    // 6 px of padding at each side and 4 px above and below: three entries make a box 62 px high.
    const double w = widest + 12.0;
    const double h = 8.0 + legend_row * static_cast<double>(entries.size());
    // bottom_right is what remains when both flags are false.
    const bool left = p.legend == Corner::top_left || p.legend == Corner::bottom_left;
    const bool top = p.legend == Corner::top_left || p.legend == Corner::top_right;
    const double x0 = left ? p.left + 10.0 : p.left + p.width - 10.0 - w;
    const double y0 = top ? p.top + 10.0 : p.top + p.height - 10.0 - h;
    // Drawn after the data and not quite opaque, so that the entries stay readable while curves
    // behind them show faintly.
    svg += "<rect x=\"" + px(x0) + "\" y=\"" + px(y0) + "\" width=\"" + px(w) + "\" height=\"" +
           px(h) + "\" fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#999999\"/>\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        add_legend_entry(svg, *entries[i], x0 + 6.0,
                         y0 + 4.0 + legend_row * (static_cast<double>(i) + 0.5));
    }
}

void add_panel(std::string& svg, const Panel& p, std::size_t index)
{
    // Ids are shared by the whole SVG document, so the panel's index keeps one panel from being
    // clipped to another's rectangle.
    const std::string clip = "plot" + std::to_string(index);
    svg += "<g>\n";
    if (!p.metadata.empty()) {
        svg += "<metadata>" + escaped(p.metadata) + "</metadata>\n";
    }
    add_axes(svg, p);
    svg += "<clipPath id=\"" + clip + "\"><rect x=\"" + px(p.left) + "\" y=\"" + px(p.top) +
           "\" width=\"" + px(p.width) + "\" height=\"" + px(p.height) + "\"/></clipPath>\n";
    svg += "<g clip-path=\"url(#" + clip + ")\">\n";
    // Bands first, then guides, then series, so that shading never hides a line or a point.
    for (const Band& b : p.bands) {
        add_band(svg, p, b);
    }
    for (const Guide& g : p.guides) {
        add_guide(svg, p, g);
    }
    for (const Series& s : p.series) {
        add_series(svg, p, s);
    }
    svg += "</g>\n";
    // Added after the clipped group is closed; inside it, a legend below the plot would be cut
    // away.
    add_legend(svg, p);
    svg += "</g>\n";
}

}  // namespace

std::string fixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Drops the sign of a value that rounds to zero: -0.001 with two decimals prints as "-0.00"
    // and becomes "0.00", while "-0.01" holds another digit and keeps its sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) {
        s.erase(0, 1);
    }
    return s;
}

Axis linear_axis(const std::string& label, double lo, double hi, int max_ticks)
{
    // Limits that are not finite, as with no usable data, give the range 0 to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 1.0;
    }
    if (hi < lo) {
        std::swap(lo, hi);
    }
    // A single value gets one unit on each side, 5 becoming 4 to 6, since fraction divides by the
    // axis's span.
    if (hi == lo) {
        lo -= 1.0;
        hi += 1.0;
    }
    // The smallest step m * 10^e (m = 1, 2, 5) that needs at most max_ticks.
    const double multiples[] = {1.0, 2.0, 5.0};
    // Steps are tried in rising order, so the first that fits is the finest. For 0.3 to 9.7 and
    // max_ticks = 6, step 1 needs 11 ticks; step 2 gives k from 0 to 5, six ticks, and an axis
    // from 0 to 10.
    for (int e = -15; e <= 300; ++e) {
        for (const double m : multiples) {
            const double step = m * decade(e);
            const double k_lo = std::floor(lo / step);
            const double k_hi = std::ceil(hi / step);
            if (k_hi - k_lo + 1.0 > static_cast<double>(max_ticks)) {
                continue;
            }
            Axis axis;
            axis.label = label;
            // floor and ceil move the ends outwards to whole steps, so the axis covers the data
            // and has a tick at each end.
            axis.from = k_lo * step;
            axis.to = k_hi * step;
            for (double k = k_lo; k <= k_hi; k += 1.0) {
                // Each tick is k times the step instead of a running sum, so rounding errors do
                // not add up. A negative e sets the decimals: step 0.05 is 5 * 10^-2 and gets two.
                axis.ticks.push_back({k * step, fixed(k * step, e < 0 ? -e : 0)});
            }
            return axis;
        }
    }
    // Reached when no step fits, for instance with max_ticks = 2 and a range on both sides of
    // zero, which needs at least three. The range is kept as it is, without ticks.
    return Axis{label, lo, hi, Scale::linear, {}, true, 1.0};
}

Axis log_axis(const std::string& label, double lo, double hi)
{
    // The negated comparisons are also true for NaN, which "lo <= 0.0" would let through.
    if (!(lo > 0.0) || !(hi >= lo) || !std::isfinite(hi)) {
        lo = 1.0;
        hi = 10.0;
    }
    // Widens the range to whole decades: 3 to 250 becomes 1 to 1000, with ticks at 1, 10, 100 and
    // 1000. Starting e_hi one above e_lo gives at least one decade even when lo equals hi.
    int e_lo = -300;
    while (e_lo < 300 && decade(e_lo + 1) <= lo) {
        ++e_lo;
    }
    int e_hi = e_lo + 1;
    while (e_hi < 300 && decade(e_hi) < hi) {
        ++e_hi;
    }
    Axis axis;
    axis.label = label;
    axis.scale = Scale::log10;
    axis.from = decade(e_lo);
    axis.to = decade(e_hi);
    for (int e = e_lo; e <= e_hi; ++e) {
        // 0.001 to 1000 are written out; other decades get the '^' form that add_text raises.
        const bool plain = e >= -3 && e <= 3;
        axis.ticks.push_back(
            {decade(e), plain ? fixed(decade(e), e < 0 ? -e : 0) : "10^" + std::to_string(e)});
    }
    return axis;
}

// Unlike log_axis, keeps lo and hi themselves as the ends. Limits it cannot use, and lo equal to
// hi, go to log_axis, which repairs or widens them.
Axis log_axis_over(const std::string& label, double lo, double hi)
{
    if (!(lo > 0.0) || !(hi > lo) || !std::isfinite(hi)) {
        return log_axis(label, lo, hi);
    }
    Axis axis;
    axis.label = label;
    axis.scale = Scale::log10;
    axis.from = lo;
    axis.to = hi;
    // Begins at the decade at or below lo, because its multiples by 2 and 5 may still lie in
    // range: 30 to 400 gets ticks at 50, 100 and 200.
    int e = -300;
    while (e < 300 && decade(e + 1) <= lo) {
        ++e;
    }
    // More than four decades: a tick at each decade alone.
    const bool decades_only = hi / lo > 1e4;
    for (; e < 300 && decade(e) <= hi; ++e) {
        for (const int m : {1, 2, 5}) {
            if (decades_only && m != 1) {
                continue;
            }
            const double v = m * decade(e);
            if (v < lo || v > hi) {
                continue;
            }
            const bool plain = e >= -3 && e <= 3;
            axis.ticks.push_back({v, plain ? fixed(v, e < 0 ? -e : 0)
                                           : std::to_string(m) + "e" + std::to_string(e)});
        }
    }
    // Too narrow a range for two such ticks: a linear axis reads better.
    if (axis.ticks.size() < 2) {
        // 6 to 9, for example, contains no such tick. The axis returned here has linear scale and
        // rounded ends, so callers must not count on log10.
        return linear_axis(label, lo, hi);
    }
    return axis;
}

Axis symlog_axis(const std::string& label, double lo, double hi, double linear_width)
{
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0.0;
        hi = 0.0;
    }
    if (hi < lo) {
        std::swap(lo, hi);
    }
    // Rounds linear_width down to a power of ten, 0.5 to 0.1, so that the edges of the linear part
    // and the ticks beyond it fall on decades.
    int e_w = -300;
    while (e_w < 300 && decade(e_w + 1) <= linear_width) {
        ++e_w;
    }
    const double w = decade(e_w);
    // The decades beyond w that each side needs.
    const auto reach = [&](double v) {
        // The smallest k with w * 10^k at or above v: for w = 0.1 and v = 30 it is 3, since 10 is
        // too small and 100 is enough.
        int k = 0;
        while (k < 300 && w * decade(k) < v) {
            ++k;
        }
        return k;
    };
    // A side without data gets no decades but still reaches to w, so zero always lies inside the
    // axis.
    const int below = lo < 0.0 ? reach(-lo) : 0;
    const int above = hi > 0.0 ? reach(hi) : 0;
    const auto label_of = [&](int e, bool negative) {
        const bool plain = e >= -3 && e <= 3;
        const std::string text =
            plain ? fixed(decade(e), e < 0 ? -e : 0) : "10^" + std::to_string(e);
        return (negative ? "−" : "") + text;
    };
    Axis axis;
    axis.label = label;
    axis.scale = Scale::symlog;
    axis.linear_width = w;
    axis.from = -w * decade(below);
    axis.to = w * decade(above);
    // A tick every `step` decades, so that about 12 decades at most are
    // marked in all.
    const int step = std::max(1, (below + above + 11) / 12);
    // k falls here and rises in the second loop, so the ticks run from lowest to highest. k = 0
    // suits every step, so -w and w are always marked.
    for (int k = below; k >= 0; --k) {
        if (k % step == 0) {
            axis.ticks.push_back({-w * decade(k), label_of(e_w + k, true)});
        }
    }
    axis.ticks.push_back({0.0, "0"});
    for (int k = 0; k <= above; ++k) {
        if (k % step == 0) {
            axis.ticks.push_back({w * decade(k), label_of(e_w + k, false)});
        }
    }
    return axis;
}

Axis category_axis(const std::string& label, const std::vector<std::string>& names,
                   double extra_rows_above)
{
    Axis axis;
    axis.label = label;
    // Row i is centred on i with half a row on each side. The axis runs backwards so that, used as
    // a y axis, the first name is at the top; three names and one extra row give 2.5 to -1.5.
    axis.from = static_cast<double>(names.size()) - 0.5;
    axis.to = -0.5 - extra_rows_above;
    for (std::size_t i = 0; i < names.size(); ++i) {
        axis.ticks.push_back({static_cast<double>(i), names[i]});
    }
    return axis;
}

// The room to leave for a legend below the plot: 28 px for one row, 46 px for two. The wrapping
// depends on the panel's left and width, so set those and the series first.
double legend_height_below(const Panel& panel)
{
    const std::vector<const Series*> entries = legend_entries(panel);
    if (panel.legend != Corner::below || entries.empty()) {
        return 0.0;
    }
    const std::vector<std::pair<double, double>> at = entries_below(panel, entries);
    return at.back().second - at.front().second + legend_row + 10.0;
}

std::string to_svg(const Figure& figure)
{
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The fill set on the root is inherited by text that names no colour of its own.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + px(figure.width) +
           "\" height=\"" + px(figure.height) + "\" viewBox=\"0 0 " + px(figure.width) + " " +
           px(figure.height) +
           "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" fill=\"#222222\">\n";
    // The background must come first, or it would paint over the rest.
    svg += "<rect x=\"0\" y=\"0\" width=\"" + px(figure.width) + "\" height=\"" +
           px(figure.height) + "\" fill=\"#ffffff\"/>\n";
    add_text(svg, figure.width / 2.0, 32.0, figure.title, "middle", title_size,
             " font-weight=\"bold\"");
    for (std::size_t i = 0; i < figure.panels.size(); ++i) {
        add_panel(svg, figure.panels[i], i);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace figure
