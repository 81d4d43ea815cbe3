/*
 * Tests the figure library in two stages: axis builders turn a data range into ends, a scale and
 * labelled ticks, and to_svg turns a figure of panels and series into one SVG text. Axis tests
 * compare ends and labels directly. Drawing tests build a small figure with one_panel, render it
 * and then count or search for elements in the text, so they depend on the exact attribute order
 * and number format. Pixel positions follow from the panel frame that one_panel sets.
 */
#include "svg_figure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// The search resumes one character after each match, so overlapping matches would count as well.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::vector<std::string> labels(const figure::Axis& axis)
{
    std::vector<std::string> out;
    for (const figure::Tick& t : axis.ticks) {
        out.push_back(t.label);
    }
    return out;
}

// A value that rounds to zero loses its sign, as -0.001 does at two decimals, while -0.006 rounds
// to -0.01 and keeps it.
TEST(SvgFigure, FixedIsPrintfWithoutNegativeZero)
{
    EXPECT_EQ(figure::fixed(-0.001, 2), "0.00");
    EXPECT_EQ(figure::fixed(-0.0, 1), "0.0");
    EXPECT_EQ(figure::fixed(-0.006, 2), "-0.01");
    EXPECT_EQ(figure::fixed(2.675, 2), "2.67");  // 2.67499999... in binary
    EXPECT_EQ(figure::fixed(1e6, 2), "1000000.00");
}

TEST(SvgFigure, LinearAxisWidensToWholeSteps)
{
    struct Case {
        double lo, hi;
        int max_ticks;
        double from, to;
        std::vector<std::string> labels;
    };
    // The step is the finest that keeps within max_ticks: 33.1 to 45.4 in steps of 2 would need 8
    // ticks from 32 to 46, one over the limit of 7, so steps of 5 give 30 to 50. An empty range at
    // 0 opens to -1..1, and a NaN end gives 0..1.
    const Case cases[] = {
        {0.0, 1.5, 9, 0.0, 1.6, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6"}},
        {33.1, 45.4, 7, 30.0, 50.0, {"30", "35", "40", "45", "50"}},
        {-0.3, 0.3, 5, -0.4, 0.4, {"-0.4", "-0.2", "0.0", "0.2", "0.4"}},
        {0.0, 0.0, 7, -1.0, 1.0, {"-1.0", "-0.5", "0.0", "0.5", "1.0"}},
        {std::nan(""), 1.0, 7, 0.0, 1.0, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0.00123,
         0.00171,
         7,
         0.0012,
         0.0018,
         {"0.0012", "0.0013", "0.0014", "0.0015", "0.0016", "0.0017", "0.0018"}},
    };
    for (const Case& c : cases) {
        const figure::Axis a = figure::linear_axis("x", c.lo, c.hi, c.max_ticks);
        // Multiples of a decimal step are not exact in binary, so the ends get a tolerance; the
        // labels are compared exactly.
        EXPECT_NEAR(a.from, c.from, 1e-12) << c.lo << " " << c.hi;
        EXPECT_NEAR(a.to, c.to, 1e-12) << c.lo << " " << c.hi;
        EXPECT_EQ(labels(a), c.labels) << c.lo << " " << c.hi;
        EXPECT_EQ(a.scale, figure::Scale::linear);
    }
}

TEST(SvgFigure, LogAxisWidensToWholeDecades)
{
    // 0.026 goes down to 0.01 and 15 up to 100, the nearest powers of ten outside the range.
    // Labels are plain down to 0.001 and take the power form from 10^-4.
    const figure::Axis a = figure::log_axis("e", 0.026, 15.0);
    EXPECT_EQ(a.from, 0.01);
    EXPECT_EQ(a.to, 100.0);
    EXPECT_EQ(labels(a), (std::vector<std::string>{"0.01", "0.1", "1", "10", "100"}));

    const figure::Axis b = figure::log_axis("e", 7e-6, 7.5);
    EXPECT_EQ(b.from, 1e-6);
    EXPECT_EQ(b.to, 10.0);
    EXPECT_EQ(labels(b), (std::vector<std::string>{"10^-6", "10^-5", "10^-4", "0.001", "0.01",
                                                   "0.1", "1", "10"}));
    // Ends on decades stay; a lower end that is no number falls back to 1..10.
    EXPECT_EQ(labels(figure::log_axis("e", 0.1, 10.0)),
              (std::vector<std::string>{"0.1", "1", "10"}));
    EXPECT_EQ(labels(figure::log_axis("e", 0.0, 10.0)), (std::vector<std::string>{"1", "10"}));
}

TEST(SvgFigure, CategoryAxisListsTheFirstNameAtTheTop)
{
    const figure::Axis a = figure::category_axis("", {"a", "b", "c"}, 1.0);
    // The start is greater than the end, which turns the axis so that the first name is uppermost.
    // With three names, 2.5 lies half a step past index 2, and -1.5 leaves more room before index
    // 0.
    EXPECT_EQ(a.from, 2.5);
    EXPECT_EQ(a.to, -1.5);
    EXPECT_EQ(labels(a), (std::vector<std::string>{"a", "b", "c"}));
}

// Wraps one series in a panel that spans 50 to 350 px across and 50 to 250 px down; the
// coordinates expected in later tests come from this frame. The title holds the characters that
// XML must escape.
figure::Figure one_panel(const figure::Series& s, figure::Axis y)
{
    figure::Figure f;
    f.width = 400.0;
    f.height = 300.0;
    f.title = "t <&> \"q\"";
    figure::Panel p;
    p.left = 50.0;
    p.top = 50.0;
    p.width = 300.0;
    p.height = 200.0;
    p.x = figure::linear_axis("x", 0.0, 4.0);
    p.y = std::move(y);
    p.series.push_back(s);
    f.panels.push_back(p);
    return f;
}

TEST(SvgFigure, PointsOffTheAxisAreLeftOutAndBreakTheLine)
{
    figure::Series s;
    s.color = "#123456";
    s.x = {0.0, 1.0, 2.0, 3.0, 4.0};
    // The NaN splits the line into points 0-1 and 3-4, hence two polylines, and four of the five
    // points get a circle.
    s.y = {1.0, 2.0, std::nan(""), 3.0, 4.0};
    s.marker = figure::Marker::circle;
    s.line = true;
    const std::string svg = figure::to_svg(one_panel(s, figure::linear_axis("y", 0.0, 4.0)));
    EXPECT_EQ(occurrences(svg, "<polyline"), 2u);
    EXPECT_EQ(occurrences(svg, "<circle"), 4u);
    EXPECT_EQ(svg.find("nan"), std::string::npos);

    // On a logarithmic axis zero and negative values are off the axis too.
    s.y = {1.0, 0.0, 10.0, -1.0, 100.0};
    // Only 1, 10 and 100 can be placed, and none of them are neighbours, so each makes a polyline
    // of a single point.
    const std::string log_svg = figure::to_svg(one_panel(s, figure::log_axis("y", 1.0, 100.0)));
    EXPECT_EQ(occurrences(log_svg, "<polyline"), 3u);
    EXPECT_EQ(occurrences(log_svg, "<circle"), 3u);
}

TEST(SvgFigure, ErrorBarsTextAndDocumentFrame)
{
    figure::Series s;
    s.label = "a & b";
    s.color = "#123456";
    s.x = {1.0, 2.0};
    s.y = {1.0, 2.0};
    s.y_error = {0.5, 0.25};
    s.marker = figure::Marker::square;
    // The axis starts at 1e-5 so that a tick in power form is drawn: its exponent becomes a
    // raised, smaller tspan.
    const std::string svg = figure::to_svg(one_panel(s, figure::log_axis("y", 1e-5, 10.0)));
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_NE(svg.find(">t &lt;&amp;&gt; &quot;q&quot;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">a &amp; b</text>"), std::string::npos);
    EXPECT_NE(svg.find(">10<tspan dy=\"-5\" font-size=\"9.0\">-5</tspan></text>"),
              std::string::npos);
    // Two points with a bar and two caps each, one more bar in the legend.
    EXPECT_EQ(occurrences(svg, "stroke=\"#123456\""), 7u);
    // Two points and the legend's sample.
    EXPECT_EQ(occurrences(svg, "fill=\"#123456\""), 3u);
}

TEST(SvgFigure, LogAxisOverKeepsTheDataRange)
{
    // Data from 0.0101 to 2.26 end within a decade: no axis to 10.
    const figure::Axis a = figure::log_axis_over("z", 0.0088, 2.6);
    EXPECT_EQ(a.from, 0.0088);
    EXPECT_EQ(a.to, 2.6);
    // Ticks stand at 1, 2 and 5 times each power of ten, as far as they lie inside the range: 0.01
    // is the first above 0.0088 and 2 the last below 2.6. The ends themselves are not rounded.
    EXPECT_EQ(labels(a),
              (std::vector<std::string>{"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2"}));
    // Beyond four decades, a tick at each decade alone.
    EXPECT_EQ(labels(figure::log_axis_over("e", 0.5, 2e5)),
              (std::vector<std::string>{"1", "10", "100", "1000", "1e4", "1e5"}));
    // Too narrow for two ticks: linear.
    EXPECT_EQ(figure::log_axis_over("z", 0.26, 0.45).scale, figure::Scale::linear);
}

TEST(SvgFigure, SymlogAxisIsSignedLinearNearZeroAndLogarithmicBeyond)
{
    struct Case {
        double lo, hi;
        double from, to;
        std::vector<std::string> labels;
    };
    // Each end moves outwards to a power of ten, and at least to 1 on either side of zero: -682.7
    // becomes -1000 and 0.3 becomes 1. The labels use the typographic minus sign, not the hyphen
    // of log_axis, so the strings must be typed with it. In the last case 1 + 17 decades exceed
    // 12, so 10 and 1000 go unlabelled.
    const Case cases[] = {
        {-682.7, 0.3, -1000.0, 1.0, {"−1000", "−100", "−10", "−1", "0", "1"}},
        {-0.5, 0.5, -1.0, 1.0, {"−1", "0", "1"}},
        {0.0, 25.0, -1.0, 100.0, {"−1", "0", "1", "10", "100"}},
        {-2e5, 0.0, -1e6, 1.0, {"−10^6", "−10^5", "−10^4", "−1000", "−100", "−10", "−1", "0", "1"}},
        // Beyond 12 decades in all, every other one is marked.
        {-5.0,
         3e16,
         -10.0,
         1e17,
         {"−1", "0", "1", "100", "10^4", "10^6", "10^8", "10^10", "10^12", "10^14", "10^16"}},
    };
    for (const Case& c : cases) {
        const figure::Axis a = figure::symlog_axis("pull", c.lo, c.hi);
        EXPECT_EQ(a.scale, figure::Scale::symlog);
        EXPECT_EQ(a.from, c.from) << c.lo;
        EXPECT_EQ(a.to, c.to) << c.hi;
        EXPECT_EQ(labels(a), c.labels) << c.lo;
    }
    // Across 300 px from -1000 to 10 (six units: three decades, the linear
    // +-1, one decade): -10 at 2/6, 0 at 4/6, 0.5 at 4.5/6, 10 at the end.
    figure::Series s;
    s.color = "#123456";
    s.x = {-10.0, 0.0, 0.5, 10.0};
    s.y = {1.0, 1.0, 1.0, 1.0};
    s.marker = figure::Marker::circle;
    figure::Figure f = one_panel(s, figure::linear_axis("y", 0.0, 2.0));
    // The range widens to -1000..10, six units of 50 px each. So -10 falls at 50 + 2 * 50 = 150
    // and 0.5 at 250 + 25 = 275.
    f.panels[0].x = figure::symlog_axis("pull", -682.7, 5.0);
    const std::string svg = figure::to_svg(f);
    for (const char* cx : {"cx=\"150.00\"", "cx=\"250.00\"", "cx=\"275.00\"", "cx=\"350.00\""}) {
        EXPECT_NE(svg.find(cx), std::string::npos) << cx;
    }
}

TEST(SvgFigure, BandsAndMetadataAreDrawnOnlyWhenGiven)
{
    figure::Series s;
    figure::Figure f = one_panel(s, figure::linear_axis("y", -2.0, 2.0));
    const std::string plain = figure::to_svg(f);
    EXPECT_EQ(plain.find("<metadata>"), std::string::npos);
    // With false the band limits y and spans the panel's full width. One y unit is 50 px, so y = 1
    // is at 100 and y = -1 at 200, a height of 100.
    f.panels[0].bands.push_back({false, -1.0, 1.0, "#eeeeee"});
    // Metadata is escaped like other text, so quotes and "<" cannot break the document.
    f.panels[0].metadata = "{\"a\": 1 < 2}";
    const std::string svg = figure::to_svg(f);
    EXPECT_NE(svg.find("<metadata>{&quot;a&quot;: 1 &lt; 2}</metadata>"), std::string::npos);
    // y from -2 to 2 over 200 px from 50: the band from y = 1 to -1.
    EXPECT_NE(svg.find("<rect x=\"50.00\" y=\"100.00\" width=\"300.00\" height=\"100.00\" "
                       "fill=\"#eeeeee\"/>"),
              std::string::npos);
}

TEST(SvgFigure, LegendBelowWrapsIntoRows)
{
    figure::Series s;
    s.label = "a label of twenty ch";
    s.marker = figure::Marker::circle;
    figure::Figure f = one_panel(s, figure::linear_axis("y", 0.0, 1.0));
    figure::Panel& p = f.panels[0];
    EXPECT_EQ(figure::legend_height_below(p), 0.0);  // in a corner
    // Only a legend below the panel needs height of its own. The checks compare heights rather
    // than fixed numbers, so they hold if the row height changes.
    p.legend = figure::Corner::below;
    const double one_row = figure::legend_height_below(p);
    EXPECT_GT(one_row, 0.0);
    p.series.push_back(s);  // two entries of about 170 px do not fit 300 px
    EXPECT_GT(figure::legend_height_below(p), one_row);
}

}  // namespace
