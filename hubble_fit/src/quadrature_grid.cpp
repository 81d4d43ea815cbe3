#include "sn_fit/quadrature_grid.hpp"

#include "sn_fit/dataset.hpp"
#include "text_fields.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sn_fit::detail {

namespace {

// Panels of this width in ln(1 + z) (quadrature_grid.hpp).
constexpr double panel_width = 0.25;

// The 16 Gauss-Legendre nodes on [-1, 1] in ascending order, and their
// weights (to 22 digits).
constexpr std::array<double, panel_nodes> gauss_nodes = {
    -0.9894009349916499325962, -0.9445750230732325760780, -0.8656312023878317438805,
    -0.7554044083550030338951, -0.6178762444026437484467, -0.4580167776572273863424,
    -0.2816035507792589132305, -0.0950125098376374401853, 0.0950125098376374401853,
    0.2816035507792589132305,  0.4580167776572273863424,  0.6178762444026437484467,
    0.7554044083550030338951,  0.8656312023878317438805,  0.9445750230732325760780,
    0.9894009349916499325962};
constexpr std::array<double, panel_nodes> gauss_weights = {
    0.02715245941175409485178, 0.06225352393864789286284, 0.09515851168249278480993,
    0.1246289712555338720525,  0.1495959888165767320815,  0.1691565193950025381893,
    0.1826034150449235888668,  0.1894506104550684962854,  0.1894506104550684962854,
    0.1826034150449235888668,  0.1691565193950025381893,  0.1495959888165767320815,
    0.1246289712555338720525,  0.09515851168249278480993, 0.06225352393864789286284,
    0.02715245941175409485178};

using Matrix = std::array<std::array<double, panel_nodes>, panel_nodes>;

// w_k P_m(x_k), row m: the Legendre sums g_m of f at a panel's nodes.
const Matrix& legendre_weights()
{
    static const Matrix matrix = [] {
        Matrix m{};
        for (std::size_t k = 0; k < panel_nodes; ++k) {
            const double x = gauss_nodes[k];
            double previous = 1.0;
            double current = x;
            m[0][k] = gauss_weights[k];
            m[1][k] = gauss_weights[k] * x;
            for (std::size_t n = 1; n + 1 < panel_nodes; ++n) {
                const double d = static_cast<double>(n);
                const double next = ((2.0 * d + 1.0) * x * current - d * previous) / (d + 1.0);
                previous = current;
                current = next;
                m[n + 1][k] = gauss_weights[k] * current;
            }
        }
        return m;
    }();
    return matrix;
}

// e_j, the start of panel j.
double panel_start(std::size_t j)
{
    return j == 0 ? 0.0 : portable_math::exp_cr(static_cast<double>(j) * panel_width) - 1.0;
}

// The panel j with e_j < z <= e_(j+1), for 0 < z; edge(j) gives e_j.
template <typename Edge>
std::size_t panel_of(double z, Edge edge)
{
    std::size_t j = static_cast<std::size_t>(portable_math::log_cr(z + 1.0) / panel_width);
    while (j > 0 && z <= edge(j))
        --j;
    while (z > edge(j + 1))
        ++j;
    return j;
}

void check_domain(double z)
{
    if (!(z > 0.0 && z <= max_redshift))
        throw InputError("the quadrature takes redshifts 0 < z <= " +
                         detail::shortest(max_redshift) + ", not " + detail::shortest(z));
}

// The factors R_m of integral_a^z on panel [a, b] (quadrature_grid.hpp).
Place place_in(std::size_t panel, double a, double b, double z)
{
    const double half = (b - a) * 0.5;
    const double s = (z - (a + b) * 0.5) / half;
    const double s_plus_1 = (z - a) / half;
    const double s_minus_1 = (z - b) / half;
    const double ends = s_plus_1 * s_minus_1;
    Place place{panel, {}};
    place.factors[0] = s_plus_1 * 0.5;
    // P_m and P_m' by their recurrences, from P_0 = 1, P_1 = s, P_0' = 0,
    // P_1' = 1: P_(m+1) = ((2m + 1) s P_m - m P_(m-1)) / (m + 1),
    // P_(m+1)' = P_(m-1)' + (2m + 1) P_m.
    double p_previous = 1.0;
    double p = s;
    double dp_previous = 0.0;
    double dp = 1.0;
    for (std::size_t m = 1; m < panel_nodes; ++m) {
        const double d = static_cast<double>(m);
        place.factors[m] = (((2.0 * d + 1.0) * ends) * dp) / ((2.0 * d) * (d + 1.0));
        const double p_next = ((2.0 * d + 1.0) * s * p - d * p_previous) / (d + 1.0);
        const double dp_next = dp_previous + (2.0 * d + 1.0) * p;
        p_previous = p;
        p = p_next;
        dp_previous = dp;
        dp = dp_next;
    }
    return place;
}

Place place_of(const QuadratureGrid& grid, double z)
{
    const std::size_t last = grid.half_widths.size();
    const std::size_t j = panel_of(z, [&](std::size_t i) {
        return i <= last ? grid.edges[i] : std::numeric_limits<double>::infinity();
    });
    if (j >= last)
        throw InputError("the quadrature grid ends at z = " + detail::shortest(grid.edges[last]) +
                         ", not at " + detail::shortest(z));
    return place_in(j, grid.edges[j], grid.edges[j + 1], z);
}

// The Legendre sums g_m of every panel, and the running sums of the Gauss
// rule before each, in buffers each thread keeps from call to call.
struct PanelSums {
    std::vector<double> g;        // panel_nodes per panel
    std::vector<double> running;  // one per panel, and the total
};

const PanelSums& panel_sums(const QuadratureGrid& grid, const double* f)
{
    thread_local PanelSums sums;
    const std::size_t panels = grid.half_widths.size();
    const Matrix& legendre = legendre_weights();
    sums.g.resize(panels * panel_nodes);
    sums.running.resize(panels + 1);
    sums.running[0] = 0.0;
    for (std::size_t j = 0; j < panels; ++j) {
        const double* fj = f + j * panel_nodes;
        double* gj = sums.g.data() + j * panel_nodes;
        for (std::size_t m = 0; m < panel_nodes; ++m) {
            double sum = 0.0;
            for (std::size_t k = 0; k < panel_nodes; ++k)
                sum += legendre[m][k] * fj[k];
            gj[m] = sum;
        }
        sums.running[j + 1] = sums.running[j] + grid.half_widths[j] * gj[0];
    }
    return sums;
}

// The partial panel's sum in four interleaved parts, m = q mod 4, added as
// (q0 + q1) + (q2 + q3): four chains of additions in flight instead of one.
// At a panel's end only R_0 = 1 is not zero, so the sum is g_0 exactly.
double integral_at(const QuadratureGrid& grid, const PanelSums& sums, const Place& place)
{
    const double* g = sums.g.data() + place.panel * panel_nodes;
    const double* R = place.factors.data();
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t m = 0; m < panel_nodes; m += 4)
        for (std::size_t k = 0; k < 4; ++k)
            q[k] += R[m + k] * g[m + k];
    const double partial = (q[0] + q[1]) + (q[2] + q[3]);
    return sums.running[place.panel] + grid.half_widths[place.panel] * partial;
}

}  // namespace

QuadratureGrid panel_grid(double z_max)
{
    check_domain(z_max);
    QuadratureGrid grid;
    const std::size_t panels = panel_of(z_max, panel_start) + 1;
    grid.nodes.reserve(panels * panel_nodes);
    grid.edges.push_back(0.0);
    double a = 0.0;
    for (std::size_t j = 0; j < panels; ++j) {
        const double b = panel_start(j + 1);
        grid.edges.push_back(b);
        const double half = (b - a) * 0.5;
        const double mid = (a + b) * 0.5;
        for (const double x : gauss_nodes)
            grid.nodes.push_back(mid + half * x);
        grid.half_widths.push_back(half);
        a = b;
    }
    grid.log_nodes.reserve(grid.nodes.size());
    for (const double x : grid.nodes)
        grid.log_nodes.push_back(portable_math::log_cr(x + 1.0));
    return grid;
}

QuadratureGrid quadrature_grid(const std::vector<double>& z)
{
    for (const double x : z)
        check_domain(x);
    if (z.empty())
        return {};
    QuadratureGrid grid = panel_grid(*std::max_element(z.begin(), z.end()));
    grid.places.reserve(z.size());
    for (const double x : z)
        grid.places.push_back(place_of(grid, x));
    return grid;
}

void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out)
{
    const PanelSums& sums = panel_sums(grid, f);
    for (std::size_t i = 0; i < grid.places.size(); ++i)
        out[i] = integral_at(grid, sums, grid.places[i]);
}

std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f)
{
    std::vector<double> integrals(grid.places.size());
    cumulative_integrals(grid, f.data(), integrals.data());
    return integrals;
}

void integrals_at(const QuadratureGrid& grid, const double* f, const double* z, std::size_t n,
                  double* out)
{
    const PanelSums& sums = panel_sums(grid, f);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = integral_at(grid, sums, place_of(grid, z[i]));
}

}  // namespace sn_fit::detail
