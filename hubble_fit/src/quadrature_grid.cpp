#include "sn_fit/quadrature_grid.hpp"

#include "sn_fit/dataset.hpp"
#include "text_fields.hpp"

#include <algorithm>

namespace sn_fit::detail {

QuadratureGrid quadrature_grid(const std::vector<double>& z)
{
    for (const double x : z)
        if (!(x > 0.0 && x <= max_redshift))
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

}  // namespace sn_fit::detail
