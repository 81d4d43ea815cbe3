#include "dn_probes/quadrature_grid.hpp"

#include "dn_probes/dataset.hpp"
#include "text_fields.hpp"

#include "portable_math.hpp"

#include <algorithm>

namespace dn_probes::detail {

QuadratureGrid quadrature_grid(const std::vector<double>& z)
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
    grid.places.reserve(z.size());
    for (const double x : z)
        grid.places.push_back(dn_model::quadrature::place_of(grid, x));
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
    grid.log_points.clear();
    grid.log_points.reserve(z.size());
    for (const double x : z)
        grid.log_points.push_back(dn_model::quadrature::point_of(grid, x));
    grid.node_places.clear();
    if (z.empty())
        return;
    grid.node_places.reserve(grid.nodes.size());
    for (const double node : grid.nodes)
        grid.node_places.push_back(dn_model::quadrature::place_of(grid, node));
}

void log_ratios(const QuadratureGrid& grid, const dn_model::quadrature::Integrals& integrals,
                double* out)
{
    thread_local std::vector<double> at_nodes;
    at_nodes.resize(grid.node_places.size());
    for (std::size_t k = 0; k < at_nodes.size(); ++k)
        at_nodes[k] = portable_math::log10_cr(integrals.at(grid.node_places[k]) / grid.nodes[k]);
    const dn_model::quadrature::Interpolant interpolant(grid, at_nodes.data());
    for (std::size_t i = 0; i < grid.log_points.size(); ++i)
        out[i] = interpolant.at(grid.log_points[i]);
}

}  // namespace dn_probes::detail
