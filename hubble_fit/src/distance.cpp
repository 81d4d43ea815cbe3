/*
 * Turns a model's parameter values into distance moduli, one per redshift. The model's integrand
 * is sampled at the nodes of a quadrature grid, integrated up to each redshift as a comoving
 * distance, and converted by modulus_of. The Dataset overload uses the grid prepared with the
 * data, while the overload for plain redshifts has its grid supplied by integrals_at. The flat
 * LCDM function is a one-redshift call of the latter.
 */
#include "dn_probes/distance.hpp"

#include "dn_model/distance.hpp"

#include <algorithm>

namespace dn_probes {

double modulus_of(double comoving, double zhel)
{
    // The heliocentric redshift enters only through this factor: zhel 0.5 and a comoving distance
    // of 2 pass on 3.
    return dn_model::modulus_of_distance((zhel + 1.0) * comoving);
}

namespace {

std::vector<double> moduli(const std::vector<double>& comoving, const std::vector<double>& zhel)
{
    std::vector<double> mu(comoving.size());
    for (std::size_t i = 0; i < mu.size(); ++i)
        mu[i] = modulus_of(comoving[i], zhel[i]);
    return mu;
}

std::vector<double> comoving_integrals(const Model& model, const std::vector<double>& values,
                                       const detail::QuadratureGrid& grid)
{
    std::vector<double> f(grid.nodes.size());
    model.integrand(values, grid.nodes.data(), grid.log_nodes.data(), f.size(), f.data());
    return detail::cumulative_integrals(grid, f);
}

}  // namespace

std::vector<double> distance_moduli(const Model& model, const std::vector<double>& values,
                                    const Dataset& data)
{
    const detail::QuadratureGrid& grid = data.grid();
    const Table& table = data.table();
    // Equal sizes mean that the grid kept a place for each row.
    if (grid.places.size() == table.z.size())
        return moduli(comoving_integrals(model, values, grid), table.zhel);
    // A large table keeps no places (dataset.hpp): they are found on the way.
    std::vector<double> f(grid.nodes.size());
    model.integrand(values, grid.nodes.data(), grid.log_nodes.data(), f.size(), f.data());
    const dn_model::quadrature::Integrals integrals(grid, f.data());
    std::vector<double> comoving(table.z.size());
    for (std::size_t i = 0; i < comoving.size(); ++i)
        comoving[i] = integrals.at(dn_model::quadrature::place_of(grid, table.z[i]));
    return moduli(comoving, table.zhel);
}

std::vector<double> distance_moduli(const Model& model, const std::vector<double>& values,
                                    const std::vector<double>& z)
{
    // Every redshift is checked before any integration starts.
    for (const double x : z)
        check_redshift(x, "distance_moduli: ");
    if (z.empty())
        return {};
    // Many redshifts used once: their places are found on the way, not kept.
    std::vector<double> comoving(z.size());
    dn_model::quadrature::integrals_at(
        z.data(), z.size(), comoving.data(),
        [&](const dn_model::quadrature::Grid& grid, double* f) {
            model.integrand(values, grid.nodes.data(), grid.log_nodes.data(), grid.nodes.size(), f);
        });
    // With no separate heliocentric redshifts, z serves as both.
    return moduli(comoving, z);
}

double flat_lcdm_distance_modulus(double z, double Om, double H0)
{
    // Checked here first so that the error names this function, not distance_moduli.
    check_redshift(z, "flat_lcdm_distance_modulus: ");
    return distance_moduli(*flat_lcdm(), {Om, H0}, std::vector<double>{z})[0];
}

}  // namespace dn_probes
