#include "dn_probes/quadrature_grid.hpp"

#include "dn_probes/dataset.hpp"
#include "dn_probes/row_chunks.hpp"
#include "text_fields.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace dn_probes::detail {

QuadratureGrid quadrature_grid(const std::vector<double>& z)
{
    return quadrature_grid(z, z.size());
}

QuadratureGrid quadrature_grid(const std::vector<double>& z, std::size_t placed)
{
    for (const double x : z)
        if (!in_redshift_domain(x))
            throw InputError("the quadrature takes redshifts 0 < z <= " +
                             detail::shortest(max_redshift) + ", not " + detail::shortest(x));
    QuadratureGrid grid;
    if (z.empty())
        return grid;
    static_cast<dn_model::quadrature::Grid&>(grid) =
        dn_model::quadrature::grid_up_to(*std::max_element(z.begin(), z.end()));
    placed = std::min(placed, z.size());
    grid.places.reserve(placed);
    for (std::size_t i = 0; i < placed; ++i)
        grid.places.push_back(dn_model::quadrature::place_of(grid, z[i]));
    return grid;
}

void cumulative_integrals(const QuadratureGrid& grid, const double* f, double* out)
{
    const dn_model::quadrature::Integrals integrals(grid, f);
    for (std::size_t i = 0; i < grid.places.size(); ++i)
        out[i] = integrals.at(grid.places[i]);
}

std::vector<double> cumulative_integrals(const QuadratureGrid& grid, const std::vector<double>& f)
{
    std::vector<double> integrals(grid.places.size());
    cumulative_integrals(grid, f.data(), integrals.data());
    return integrals;
}

void add_log_points(QuadratureGrid& grid, const std::vector<double>& z)
{
    if (z.size() > std::numeric_limits<std::uint32_t>::max())
        throw InputError("the quadrature takes at most " +
                         std::to_string(std::numeric_limits<std::uint32_t>::max()) +
                         " redshifts, not " + std::to_string(z.size()));
    // Panel by panel, each panel's redshifts in their order (a counting
    // sort), so that the interpolant takes a panel's points side by side:
    // the rows of each panel counted chunk by chunk, then each chunk's rows
    // placed after those of the chunks before it.
    const std::size_t panels = grid.half_widths.size();
    std::vector<std::size_t> start(chunk_count(z.size()) * panels, 0);
    const auto panel_of = [&](std::size_t i) {
        return dn_model::quadrature::panel_coordinate(grid, z[i]).panel;
    };
    for_each_chunk(z.size(), [&](std::size_t begin, std::size_t end) {
        std::size_t* count = start.data() + begin / rows_per_chunk * panels;
        for (std::size_t i = begin; i < end; ++i)
            ++count[panel_of(i)];
    });
    std::size_t placed = 0;
    for (std::size_t panel = 0; panel < panels; ++panel)
        for (std::size_t at = panel; at < start.size(); at += panels) {
            const std::size_t count = start[at];
            start[at] = placed;
            placed += count;
        }
    grid.log_points.assign(z.size(), {});
    grid.log_order.assign(z.size(), 0);
    for_each_chunk(z.size(), [&](std::size_t begin, std::size_t end) {
        std::size_t* next = start.data() + begin / rows_per_chunk * panels;
        for (std::size_t i = begin; i < end; ++i) {
            const dn_model::quadrature::PanelCoordinate point =
                dn_model::quadrature::panel_coordinate(grid, z[i]);
            const std::size_t at = next[point.panel]++;
            grid.log_points[at] = point;
            grid.log_order[at] = static_cast<std::uint32_t>(i);
        }
    });
    grid.node_places.clear();
    if (z.empty())
        return;
    grid.node_places.reserve(grid.nodes.size());
    for (const double node : grid.nodes)
        grid.node_places.push_back(dn_model::quadrature::place_of(grid, node));
}

namespace {

// The calling thread's buffer, computed once a call (see evaluation_buffers
// in likelihood.cpp: a thread_local inside a loop costs a call each use in a
// shared module).
[[gnu::noinline]] std::vector<double>& node_buffer()
{
    thread_local std::vector<double> at_nodes;
    return at_nodes;
}

}  // namespace

void log_ratios(const QuadratureGrid& grid, const dn_model::quadrature::Integrals& integrals,
                double* out)
{
    std::vector<double>& at_nodes = node_buffer();
    at_nodes.resize(grid.node_places.size());
    for (std::size_t k = 0; k < at_nodes.size(); ++k)
        at_nodes[k] = portable_math::log10_cr(integrals.at(grid.node_places[k]) / grid.nodes[k]);
    const dn_model::quadrature::Interpolant interpolant(grid, at_nodes.data());
    // A point's value is its own, whichever points it is taken with: the
    // chunks make the bits of one call.
    for_each_chunk(grid.log_points.size(), [&](std::size_t begin, std::size_t end) {
        interpolant.at(grid.log_points.data() + begin, end - begin, grid.log_order.data() + begin,
                       out);
    });
}

}  // namespace dn_probes::detail
