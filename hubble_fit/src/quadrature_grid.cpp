#include "sn_fit/quadrature_grid.hpp"

#include "sn_fit/dataset.hpp"
#include "text_fields.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sn_fit::detail {

namespace {

// Panels no wider than this; gaps narrower than narrow_gap take the 2-node
// rule.  With 4 nodes the rule is exact for degree 7; over 0.025 its error
// is near 1e-17 relative for integrands as smooth as c/H.
constexpr double widest_panel = 0.025;
constexpr double narrow_gap = 0.002;
// Above this redshift the integrands vary on the scale of 1 + z (as powers
// of it), so the panels grow with it: no wider than widest_panel in
// ln(1 + z), as they are near z = 0.  Up to z = 1100 that is at most 225
// panels above log_from, and 120 below it: the cost is bounded in z.
constexpr double log_from = 3.0;

// Gauss-Legendre nodes on [-1, 1] and their weights.
constexpr double gauss2_node = 0.57735026918962576451;  // 1/sqrt(3), weight 1
constexpr double gauss4_nodes[4] = {-0.86113631159405257522, -0.33998104358485626480,
                                    0.33998104358485626480, 0.86113631159405257522};
constexpr double gauss4_weights[4] = {0.34785484513745385737, 0.65214515486254614263,
                                      0.65214515486254614263, 0.34785484513745385737};

void add_panel(QuadratureGrid& grid, double a, double b, bool narrow)
{
    const double half = (b - a) * 0.5;
    const double mid = (a + b) * 0.5;
    if (narrow) {
        grid.nodes.push_back(mid - half * gauss2_node);
        grid.nodes.push_back(mid + half * gauss2_node);
        grid.weights.push_back(half);
        grid.weights.push_back(half);
    } else {
        for (int k = 0; k < 4; ++k) {
            grid.nodes.push_back(mid + half * gauss4_nodes[k]);
            grid.weights.push_back(half * gauss4_weights[k]);
        }
    }
    grid.panel_ends.push_back(grid.nodes.size());
}

// Panels over [a, b] of equal width, the last one ending at b exactly.
void add_even_gap(QuadratureGrid& grid, double a, double b)
{
    const double gap = b - a;
    const double count = std::ceil(gap / widest_panel);
    const bool narrow = gap < narrow_gap;
    double start = a;
    for (double j = 1.0; j <= count; j += 1.0) {
        const double end = j == count ? b : a + (gap * j) / count;
        add_panel(grid, start, end, narrow);
        start = end;
    }
}

// Panels over [a, b], a >= log_from, of equal width in ln(1 + z).
void add_log_gap(QuadratureGrid& grid, double a, double b)
{
    const double span = portable_math::log_cr((b + 1.0) / (a + 1.0));
    const double count = std::ceil(span / widest_panel);
    const bool narrow = span < narrow_gap;
    double start = a;
    for (double j = 1.0; j <= count; j += 1.0) {
        const double end =
            j == count ? b : (a + 1.0) * portable_math::exp_cr((span * j) / count) - 1.0;
        add_panel(grid, start, end, narrow);
        start = end;
    }
}

void add_gap(QuadratureGrid& grid, double a, double b)
{
    if (b <= log_from) {
        add_even_gap(grid, a, b);
    } else if (a >= log_from) {
        add_log_gap(grid, a, b);
    } else {
        add_even_gap(grid, a, log_from);
        add_log_gap(grid, log_from, b);
    }
}

}  // namespace

QuadratureGrid quadrature_grid(const std::vector<double>& z)
{
    std::vector<std::size_t> order(z.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t i, std::size_t j) { return z[i] < z[j]; });
    QuadratureGrid grid;
    grid.row_panels.assign(z.size(), 0);
    for (const double x : z)
        if (!(x > 0.0 && x <= max_redshift))
            throw InputError("the quadrature takes redshifts 0 < z <= " +
                             detail::shortest(max_redshift) + ", not " + detail::shortest(x));
    double previous = 0.0;
    for (const std::size_t i : order) {
        if (z[i] > previous) {
            add_gap(grid, previous, z[i]);
            previous = z[i];
        }
        grid.row_panels[i] = grid.panel_ends.size();
    }
    grid.log_nodes.reserve(grid.nodes.size());
    for (const double x : grid.nodes)
        grid.log_nodes.push_back(portable_math::log_cr(x + 1.0));
    return grid;
}

void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out)
{
    // The sums of the panels from z = 0 up, in ascending z, in a buffer
    // each thread keeps from call to call.
    thread_local std::vector<double> running;
    running.resize(grid.panel_ends.size() + 1);
    running[0] = 0.0;
    std::size_t node = 0;
    for (std::size_t p = 0; p < grid.panel_ends.size(); ++p) {
        double panel = 0.0;
        for (; node < grid.panel_ends[p]; ++node)
            panel += grid.weights[node] * f[node];
        running[p + 1] = running[p] + panel;
    }
    for (std::size_t i = 0; i < grid.row_panels.size(); ++i)
        out[i] = running[grid.row_panels[i]];
}

std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f)
{
    std::vector<double> integrals(grid.row_panels.size());
    cumulative_integrals(grid, f.data(), integrals.data());
    return integrals;
}

}  // namespace sn_fit::detail
