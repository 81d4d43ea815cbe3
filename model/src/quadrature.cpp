#include "dn_model/quadrature.hpp"

#include "portable_math.hpp"

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace dn_model::quadrature {

namespace {

// Panels of this width in ln(1 + z) (quadrature.hpp).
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

// w_k P_m(x_k), row k (node), column m: the Legendre sums g_m of f at a
// panel's nodes.  Its recurrence rounds as it always has, not as
// legendre_terms below: 170 of its 224 values would change in their last
// bits, and with them every integral.
const Matrix& legendre_weights()
{
    static const Matrix matrix = [] {
        Matrix m{};
        for (std::size_t k = 0; k < panel_nodes; ++k) {
            const double x = gauss_nodes[k];
            double previous = 1.0;
            double current = x;
            m[k][0] = gauss_weights[k];
            m[k][1] = gauss_weights[k] * x;
            for (std::size_t n = 1; n + 1 < panel_nodes; ++n) {
                const double d = static_cast<double>(n);
                const double next = ((2.0 * d + 1.0) * x * current - d * previous) / (d + 1.0);
                previous = current;
                current = next;
                m[k][n + 1] = gauss_weights[k] * current;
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

// The constants of the recurrences below, m = 1 .. 15: (2m + 1)/(m + 1),
// m/(m + 1) and (2m + 1)/(2m (m + 1)), each rounded once.
struct RecurrenceConstants {
    std::array<double, panel_nodes> rise{}, fall{}, factor{};
};

const RecurrenceConstants& recurrence_constants()
{
    static const RecurrenceConstants constants = [] {
        RecurrenceConstants c;
        for (std::size_t m = 1; m < panel_nodes; ++m) {
            const double d = static_cast<double>(m);
            c.rise[m] = (2.0 * d + 1.0) / (d + 1.0);
            c.fall[m] = d / (d + 1.0);
            c.factor[m] = (2.0 * d + 1.0) / ((2.0 * d) * (d + 1.0));
        }
        return c;
    }();
    return constants;
}

// each(m, P_m(s), P_m'(s)) for m = 1 .. 15, by the recurrences from
// P_0 = 1, P_1 = s, P_0' = 0, P_1' = 1:
//   P_(m+1) = (2m + 1)/(m + 1) s P_m - m/(m + 1) P_(m-1),
//   P_(m+1)' = P_(m-1)' + (2m + 1) P_m.
// (P_m' only where it is asked for: 0 in its place otherwise).
template <bool derivative, typename Each>
inline void legendre_terms(double s, Each&& each)
{
    const RecurrenceConstants& c = recurrence_constants();
    double p_previous = 1.0;
    double p = s;
    double dp_previous = 0.0;
    double dp = derivative ? 1.0 : 0.0;
    for (std::size_t m = 1; m < panel_nodes; ++m) {
        each(m, p, dp);
        const double p_next = c.rise[m] * s * p - c.fall[m] * p_previous;
        if constexpr (derivative) {
            const double dp_next = dp_previous + (2.0 * static_cast<double>(m) + 1.0) * p;
            dp_previous = dp;
            dp = dp_next;
        }
        p_previous = p;
        p = p_next;
    }
}

// The factors R_m of integral_a^z on panel [a, b] (quadrature.hpp).
Place place_in(std::size_t panel, double a, double b, double z)
{
    const RecurrenceConstants& c = recurrence_constants();
    const double half = (b - a) * 0.5;
    const double s = (z - (a + b) * 0.5) / half;
    const double s_plus_1 = (z - a) / half;
    const double s_minus_1 = (z - b) / half;
    const double ends = s_plus_1 * s_minus_1;
    Place place{panel, {}};
    place.factors[0] = s_plus_1 * 0.5;
    legendre_terms<true>(
        s, [&](std::size_t m, double, double dp) { place.factors[m] = (c.factor[m] * ends) * dp; });
    return place;
}

// g_m = sum_k w_k P_m(x_k) f_k on every panel, each summed in ascending k,
// all sixteen side by side (node by node), so that no sum waits on its own
// last addition.
std::vector<double> legendre_sums(const Grid& grid, const double* f)
{
    const Matrix& legendre = legendre_weights();
    std::vector<double> g(grid.half_widths.size() * panel_nodes, 0.0);
    for (std::size_t j = 0; j < grid.half_widths.size(); ++j) {
        const double* fj = f + j * panel_nodes;
        double* gj = g.data() + j * panel_nodes;
        for (std::size_t k = 0; k < panel_nodes; ++k)
            for (std::size_t m = 0; m < panel_nodes; ++m)
                gj[m] += legendre[k][m] * fj[k];
    }
    return g;
}

// sum_m a_m b_m in four interleaved parts, m = q mod 4, added as
// (q0 + q1) + (q2 + q3): four chains of additions in flight instead of one.
// Where only a_0 = 1 is not zero, the sum is b_0 exactly.
double interleaved_dot(const double* a, const double* b)
{
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    for (std::size_t m = 0; m < panel_nodes; m += 4)
        for (std::size_t k = 0; k < 4; ++k)
            q[k] += a[m + k] * b[m + k];
    return (q[0] + q[1]) + (q[2] + q[3]);
}

// The panel of z on the grid, after the domain check.
std::size_t grid_panel(const Grid& grid, double z)
{
    const std::size_t last = grid.half_widths.size();
    if (!(z > 0.0 && last > 0 && z <= grid.edges[last])) {
        char text[128];
        std::snprintf(text, sizeof text, "z = %.17g is not on a quadrature grid up to %.17g", z,
                      last > 0 ? grid.edges[last] : 0.0);
        throw std::domain_error(text);
    }
    return panel_of(z, [&](std::size_t i) {
        return i <= last ? grid.edges[i] : std::numeric_limits<double>::infinity();
    });
}

}  // namespace

Grid grid_up_to(double z_max)
{
    if (!in_redshift_domain(z_max)) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "a quadrature grid up to z = %.17g: z must satisfy 0 < z <= %.17g", z_max,
                      max_redshift);
        throw std::domain_error(text);
    }
    Grid grid;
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

Place place_of(const Grid& grid, double z)
{
    const std::size_t j = grid_panel(grid, z);
    return place_in(j, grid.edges[j], grid.edges[j + 1], z);
}

Integrals::Integrals(const Grid& grid, const double* f)
    : grid_(grid), g_(legendre_sums(grid, f)), running_(grid.half_widths.size() + 1)
{
    running_[0] = 0.0;
    for (std::size_t j = 0; j < grid.half_widths.size(); ++j)
        running_[j + 1] = running_[j] + grid.half_widths[j] * g_[j * panel_nodes];
}

double Integrals::at(const Place& place) const
{
    const double partial =
        interleaved_dot(place.factors.data(), g_.data() + place.panel * panel_nodes);
    return running_[place.panel] + grid_.half_widths[place.panel] * partial;
}

PanelCoordinate panel_coordinate(const Grid& grid, double z)
{
    const std::size_t j = grid_panel(grid, z);
    const double a = grid.edges[j];
    const double b = grid.edges[j + 1];
    return {j, (z - (a + b) * 0.5) / ((b - a) * 0.5)};
}

namespace {

// The factors Q_m of the point at s on its panel.
inline Point point_in(std::size_t panel, double s)
{
    Point point{panel, {}};
    point.factors[0] = 0.5;
    legendre_terms<false>(s, [&](std::size_t m, double p, double) {
        point.factors[m] = (static_cast<double>(m) + 0.5) * p;
    });
    return point;
}

}  // namespace

Point point_at(const PanelCoordinate& coordinate)
{
    return point_in(coordinate.panel, coordinate.s);
}

Point point_of(const Grid& grid, double z) { return point_at(panel_coordinate(grid, z)); }

Interpolant::Interpolant(const Grid& grid, const double* v) : g_(legendre_sums(grid, v)) {}

double Interpolant::at(const Point& point) const
{
    return interleaved_dot(point.factors.data(), g_.data() + point.panel * panel_nodes);
}

double Interpolant::at(const PanelCoordinate& coordinate) const
{
    return at(point_in(coordinate.panel, coordinate.s));
}

namespace {

// Interpolant::at of coordinates that lie on one panel, whose sums are g:
// eight points at a time, each with the operations of point_in and
// interleaved_dot in their order (the sum of m = k mod 4 in ascending m),
// so that the recurrences of eight points are in flight together instead
// of one waiting on its own last step; the value at coordinates[i] goes to
// out[order[i]].  Returns how many it took (the rest, fewer than eight, are
// the caller's).  Written once and compiled twice: for any x86-64
// processor, and with AVX2 (four doubles a vector instead of two) for those
// that have it; the vector operations are IEEE multiplications, additions
// and subtractions, one rounding each, so the two give the same bits.
// Four doubles, operated on lane by lane (GCC's vector extension: two SSE2
// registers, or one AVX2 register).
typedef double Lanes __attribute__((vector_size(32)));

// Four points on their way: s, P_(m-1)(s), P_m(s) and the four partial sums.
struct FourPoints {
    Lanes s, p_previous, p, q0, q1, q2, q3;
};

inline __attribute__((always_inline)) FourPoints four_points(const PanelCoordinate* x, double g0)
{
    const Lanes s = {x[0].s, x[1].s, x[2].s, x[3].s};
    const Lanes zero = {0.0, 0.0, 0.0, 0.0};
    return {s, zero + 1.0, s, zero + 0.5 * g0, zero, zero, zero};
}

// Step m of point_in and of interleaved_dot.
inline __attribute__((always_inline)) void step(FourPoints& f, std::size_t m, double g_m,
                                                const RecurrenceConstants& c)
{
    Lanes& q = m % 4 == 0 ? f.q0 : m % 4 == 1 ? f.q1 : m % 4 == 2 ? f.q2 : f.q3;
    q = q + ((static_cast<double>(m) + 0.5) * f.p) * g_m;
    const Lanes p_next = c.rise[m] * f.s * f.p - c.fall[m] * f.p_previous;
    f.p_previous = f.p;
    f.p = p_next;
}

inline __attribute__((always_inline)) void put(const FourPoints& f, const std::uint32_t* order,
                                               double* out)
{
    const Lanes value = (f.q0 + f.q1) + (f.q2 + f.q3);
    for (std::size_t b = 0; b < 4; ++b)
        out[order[b]] = value[b];
}

inline __attribute__((always_inline)) std::size_t at_side_by_side(
    const double* g, const PanelCoordinate* coordinates, std::size_t count,
    const std::uint32_t* order, double* out)
{
    const RecurrenceConstants& c = recurrence_constants();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        FourPoints a = four_points(coordinates + i, g[0]);
        FourPoints b = four_points(coordinates + i + 4, g[0]);
#pragma GCC unroll 16
        for (std::size_t m = 1; m < panel_nodes; ++m) {
            step(a, m, g[m], c);
            step(b, m, g[m], c);
        }
        put(a, order + i, out);
        put(b, order + i + 4, out);
    }
    return i;
}

std::size_t at_side_by_side_plain(const double* g, const PanelCoordinate* coordinates,
                                  std::size_t count, const std::uint32_t* order, double* out)
{
    return at_side_by_side(g, coordinates, count, order, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t at_side_by_side_avx2(const double* g,
                                                                 const PanelCoordinate* coordinates,
                                                                 std::size_t count,
                                                                 const std::uint32_t* order,
                                                                 double* out)
{
    return at_side_by_side(g, coordinates, count, order, out);
}

bool has_avx2()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}
#endif

}  // namespace

void Interpolant::at(const PanelCoordinate* coordinates, std::size_t count,
                     const std::uint32_t* order, double* out) const
{
    std::size_t start = 0;
    while (start < count) {
        const std::size_t panel = coordinates[start].panel;
        std::size_t end = start + 1;
        while (end < count && coordinates[end].panel == panel)
            ++end;
        const double* g = g_.data() + panel * panel_nodes;
#if defined(__x86_64__)
        std::size_t i =
            start +
            (has_avx2()
                 ? at_side_by_side_avx2(g, coordinates + start, end - start, order + start, out)
                 : at_side_by_side_plain(g, coordinates + start, end - start, order + start, out));
#else
        std::size_t i =
            start + at_side_by_side_plain(g, coordinates + start, end - start, order + start, out);
#endif
        for (; i < end; ++i)
            out[order[i]] = at(coordinates[i]);
        start = end;
    }
}

}  // namespace dn_model::quadrature
