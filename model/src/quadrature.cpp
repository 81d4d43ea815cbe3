#include "dn_model/quadrature.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace dn_model::quadrature {

namespace {

// Panels of this width in u = ln(1 + z) (quadrature.hpp); j h and
// j h + h/2 are exact.
constexpr double panel_width = 0.625;
constexpr double panel_half_width = panel_width * 0.5;

constexpr std::size_t half_nodes = panel_nodes / 2;

// The positive half of the 24 Gauss-Legendre nodes on [-1, 1], ascending,
// and their weights (to 22 digits and more); node k of a panel is
// -positive_nodes[11 - k] for k < 12 and positive_nodes[k - 12] from there.
constexpr std::array<double, half_nodes> positive_nodes = {
    0.06405689286260562608504308, 0.1911188674736163091586398, 0.3150426796961633743867933,
    0.4337935076260451384870842,  0.5454214713888395356583756, 0.6480936519369755692524958,
    0.7401241915785543642438281,  0.8200019859739029219539499, 0.8864155270044010342131543,
    0.938274552002732758523649,   0.974728555971309498198392,  0.9951872199970213601799974};
constexpr std::array<double, half_nodes> positive_weights = {
    0.1279381953467521569740562,  0.1258374563468282961213754,  0.1216704729278033912044632,
    0.1155056680537256013533445,  0.1074442701159656347825773,  0.09761865210411388826988066,
    0.0861901615319532759171852,  0.07334648141108030573403362, 0.05929858491543678074636776,
    0.04427743881741980616860275, 0.02853138862893366318130782, 0.01234122979998719954680567};

// What the doubles above leave of the nodes (positive_nodes[k] +
// node_tails[k] is node k within 2^-106 or so), for the table below.
constexpr std::array<double, half_nodes> node_tails = {
    -3.8940572030843924e-18, -1.511796925720138e-18,  -2.2454009015222363e-17,
    1.1230353338563027e-17,  -2.7041126422104026e-17, 2.372806271361407e-17,
    6.326231640742655e-18,   -2.5126255321982337e-17, -3.7273784348231524e-17,
    -3.9371485806932436e-17, 2.4394038263943126e-17,  4.953319652513121e-17};

// Node k of a panel on [-1, 1].
constexpr double gauss_node(std::size_t k)
{
    return k < half_nodes ? -positive_nodes[half_nodes - 1 - k] : positive_nodes[k - half_nodes];
}

// Just enough double-double arithmetic (hi + lo, |lo| <= ulp(hi)/2) for
// the table below: Knuth's two-sum and Dekker's exact product by halves, so
// the table is the same on every platform, with or without fused
// multiply-adds.
struct Pair {
    double hi, lo;
};

Pair two_sum(double a, double b)
{
    const double s = a + b;
    const double b_part = s - a;
    return {s, (a - (s - b_part)) + (b - b_part)};
}

Pair split(double a)
{
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

Pair two_product(double a, double b)
{
    const double p = a * b;
    const Pair x = split(a);
    const Pair y = split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

Pair add(Pair a, Pair b)
{
    const Pair s = two_sum(a.hi, b.hi);
    return two_sum(s.hi, s.lo + (a.lo + b.lo));
}

Pair times(Pair a, double b)
{
    const Pair p = two_product(a.hi, b);
    return two_sum(p.hi, p.lo + a.lo * b);
}

Pair times(Pair a, Pair b)
{
    const Pair p = two_product(a.hi, b.hi);
    return two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

Pair over(Pair a, double b)
{
    const double q = a.hi / b;
    const Pair back = two_product(q, b);
    return two_sum(q, ((a.hi - back.hi) - back.lo + a.lo) / b);
}

using Matrix = std::array<std::array<double, panel_nodes>, half_nodes>;

// w_k P_m(x_k) for the positive nodes, row k (positive_nodes[k]), column
// m, each rounded once from the recurrence
//   P_(m+1) = ((2m + 1) x P_m - m P_(m-1)) / (m + 1)
// in double-double at the node itself (its double and its tail).  The
// sums g_m give f back at s = -1 or 1 as sum_m (-1)^m (m + 1/2) g_m, so an
// error e in x_k moves it by up to about m^2 (m + 1/2) e: from the double
// of x_k, or from a recurrence in doubles, the partial integrals near a
// panel's ends would lose a digit.  The node -x_k has (-1)^m times these.
const Matrix& legendre_weights()
{
    static const Matrix matrix = [] {
        Matrix m{};
        for (std::size_t k = 0; k < half_nodes; ++k) {
            const Pair x{positive_nodes[k], node_tails[k]};
            const double w = positive_weights[k];
            Pair previous{1.0, 0.0};
            Pair current = x;
            m[k][0] = w;
            const Pair first = times(x, w);
            m[k][1] = first.hi + first.lo;
            for (std::size_t n = 1; n + 1 < panel_nodes; ++n) {
                const double d = static_cast<double>(n);
                const Pair rise = times(times(current, x), 2.0 * d + 1.0);
                const Pair fall = times(previous, -d);
                const Pair next = over(add(rise, fall), d + 1.0);
                previous = current;
                current = next;
                const Pair value = times(current, w);
                m[k][n + 1] = value.hi + value.lo;
            }
        }
        return m;
    }();
    return matrix;
}

// ln(1 + z) for z > 0 to an ulp or so, small z included: ln of w = 1 + z
// rounded, plus what the rounding took from 1 + z (exact, by Knuth's
// two-sum), over w.
double log_one_plus(double z)
{
    const double w = 1.0 + z;
    const double z_part = w - 1.0;
    const double lost = (1.0 - (w - z_part)) + (z - z_part);
    return portable_math::log_cr(w) + lost / w;
}

// Where z lies in u on panel j, whose ends are a = j h and b = a + h: u =
// ln(1 + z), held to [a, b], and exactly b at the panel's last redshift
// e_(j+1) (at_end).
double u_on_panel(std::size_t j, double z, bool at_end)
{
    const double a = static_cast<double>(j) * panel_width;
    const double b = a + panel_width;
    return at_end ? b : std::min(std::max(log_one_plus(z), a), b);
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

// The constants of the recurrences below, m = 1 .. 23: (2m + 1)/(m + 1),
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

// each(m, P_m(s), P_m'(s)) for m = 1 .. 23, by the recurrences from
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

// The factors R_m of integral_a^z on panel j (quadrature.hpp), at u on it.
Place place_in(std::size_t panel, double u)
{
    const RecurrenceConstants& c = recurrence_constants();
    const double a = static_cast<double>(panel) * panel_width;
    const double b = a + panel_width;
    const double s = (u - (a + panel_half_width)) / panel_half_width;
    const double s_plus_1 = (u - a) / panel_half_width;
    const double s_minus_1 = (u - b) / panel_half_width;
    const double ends = s_plus_1 * s_minus_1;
    Place place{panel, {}};
    place.factors[0] = s_plus_1 * 0.5;
    legendre_terms<true>(
        s, [&](std::size_t m, double, double dp) { place.factors[m] = (c.factor[m] * ends) * dp; });
    return place;
}

// g_m = sum_k w_k P_m(x_k) F_k on every panel, F_k = f_k, or f_k (1 + z_k)
// where the integral is over z (dz = (1 + z) du).  The nodes pair off as
// x_k and -x_k, P_m(-x) = (-1)^m P_m(x), so each sum takes the pairs, the
// sum F(x_k) + F(-x_k) for even m and the difference for odd m (half the
// products), in descending x_k (the smallest weights first), all 24 sums
// side by side (pair by pair), so that no sum waits on its own last
// addition; into g (panel_nodes per panel).
// Two doubles, operated on lane by lane (one SSE2 register), each lane one
// IEEE operation: g_m and g_(m+1) of a pair of sums side by side.
typedef double Two __attribute__((vector_size(16)));

void legendre_sums(const Grid& grid, const double* f, bool over_z, double* g)
{
    const Matrix& legendre = legendre_weights();
    for (std::size_t j = 0; j < grid.half_widths.size(); ++j) {
        const std::size_t first = j * panel_nodes;
        Two sums[half_nodes] = {};
        for (std::size_t k = half_nodes; k-- > 0;) {
            const std::size_t up = first + half_nodes + k;
            const std::size_t down = first + half_nodes - 1 - k;
            const double f_up = over_z ? f[up] * (grid.nodes[up] + 1.0) : f[up];
            const double f_down = over_z ? f[down] * (grid.nodes[down] + 1.0) : f[down];
            const Two pair = {f_up + f_down, f_up - f_down};
            for (std::size_t q = 0; q < half_nodes; ++q) {
                Two row;
                std::memcpy(&row, &legendre[k][2 * q], sizeof row);
                sums[q] += row * pair;
            }
        }
        std::memcpy(g + first, sums, sizeof sums);
    }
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
    grid.log_nodes.reserve(panels * panel_nodes);
    grid.edges.push_back(0.0);
    for (std::size_t j = 0; j < panels; ++j) {
        grid.edges.push_back(panel_start(j + 1));
        const double mid = static_cast<double>(j) * panel_width + panel_half_width;
        for (std::size_t k = 0; k < panel_nodes; ++k) {
            const double u = mid + panel_half_width * gauss_node(k);
            grid.log_nodes.push_back(u);
            grid.nodes.push_back(portable_math::exp_cr(u) - 1.0);
        }
        grid.half_widths.push_back(panel_half_width);
    }
    return grid;
}

Place place_of(const Grid& grid, double z)
{
    const std::size_t j = grid_panel(grid, z);
    return place_in(j, u_on_panel(j, z, z == grid.edges[j + 1]));
}

Integrals::Integrals(const Grid& grid, const double* f)
    : grid_(grid), sums_(grid.half_widths.size() * (panel_nodes + 1) + 1, 0.0)
{
    legendre_sums(grid, f, true, sums_.data());
    double* running = sums_.data() + grid.half_widths.size() * panel_nodes;
    running[0] = 0.0;
    for (std::size_t j = 0; j < grid.half_widths.size(); ++j)
        running[j + 1] = running[j] + grid.half_widths[j] * sums_[j * panel_nodes];
}

double Integrals::at(const Place& place) const
{
    const double partial =
        interleaved_dot(place.factors.data(), sums_.data() + place.panel * panel_nodes);
    const double* running = sums_.data() + grid_.half_widths.size() * panel_nodes;
    return running[place.panel] + grid_.half_widths[place.panel] * partial;
}

PanelCoordinate panel_coordinate(const Grid& grid, double z)
{
    const std::size_t j = grid_panel(grid, z);
    const double u = u_on_panel(j, z, z == grid.edges[j + 1]);
    return {j, (u - (static_cast<double>(j) * panel_width + panel_half_width)) / panel_half_width};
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

Interpolant::Interpolant(const Grid& grid, const double* v)
    : g_(grid.half_widths.size() * panel_nodes, 0.0)
{
    legendre_sums(grid, v, false, g_.data());
}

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
#pragma GCC unroll 24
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
            (portable_math::processor_has_avx2()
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
