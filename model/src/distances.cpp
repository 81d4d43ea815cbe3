/*
 * Turns a list of redshifts into comoving distances, luminosity distances and distance moduli with
 * a single integration of c/H. Both editions share the same templates and differ only in the Rates
 * class and record they pass in. Control runs from the domain check to the cumulative quadrature,
 * which gives D_M, and then to a loop that derives d_L and mu from it. No state is kept between
 * calls.
 */
#include "dn_model/distances.hpp"

#include "dn_model/distance.hpp"
#include "dn_model/quadrature.hpp"
#include "dn_model/rates.hpp"
#include "portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace dn_model {

namespace {

// One std::domain_error for the first z outside 0 < z <= max_redshift.
void check_domain(const double* z, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (!in_redshift_domain(z[i])) {
            // NaN and infinities spelt alike by every C runtime.
            char value[32] = "nan";
            if (std::isinf(z[i])) {
                std::snprintf(value, sizeof value, "%s", z[i] < 0.0 ? "-inf" : "inf");
            } else if (!std::isnan(z[i])) {
                // Seventeen significant digits keep a value just above the limit distinct: the
                // next double after 1100 prints as 1100.0000000000002, not 1100.
                std::snprintf(value, sizeof value, "%.17g", z[i]);
            }
            throw std::domain_error("redshift z[" + std::to_string(i) + "] = " + value +
                                    " is outside 0 < z <= 1100");
        }
    }
}

// D_M at every z, in the input's order, into comoving[0..n-1].
template <typename Rates>
void comoving_pass(const Rates& rates, const double* z, std::size_t n, double* comoving)
{
    // The grid's log_nodes already hold ln(1 + z), so c/H at the nodes needs no logarithm.
    quadrature::integrals_at(z, n, comoving, [&](const quadrature::Grid& grid, double* f) {
        rates.c_over_H_of_logs(grid.log_nodes.data(), grid.log_nodes.size(), f);
    });
}

template <typename Rates, typename Params>
void distances_of(const double* z, std::size_t n, const Params& p, const DistanceArrays& out)
{
    // Runs before the early return, so a bad redshift throws even when no output is requested, and
    // before any write, so a throw here leaves the outputs untouched.
    check_domain(z, n);
    if (n == 0 ||
        (out.comoving == nullptr && out.luminosity == nullptr && out.modulus == nullptr)) {
        return;
    }
    // The other two results are built from D_M, so it needs a buffer even when the caller did not
    // ask for it.
    std::vector<double> own;
    double* comoving = out.comoving;
    if (comoving == nullptr) {
        own.resize(n);
        comoving = own.data();
    }
    comoving_pass(Rates(p), z, n, comoving);
    // z is read again after comoving has been filled, so an output overlapping z would corrupt
    // d_L. Example: z = 1 and D_M = 50 give d_L = 100 and mu = 2 * 5 + 25 = 35.
    for (std::size_t i = 0; i < n; ++i) {
        // d_L = (z + 1) * D_M; mu = log10(d_L) * 5 + 25
        const double d_L = (z[i] + 1.0) * comoving[i];
        if (out.luminosity != nullptr) {
            out.luminosity[i] = d_L;
        }
        if (out.modulus != nullptr) {
            out.modulus[i] = modulus_of_distance(d_L);
        }
    }
}

// The member pointer selects the one output to fill; the others stay null and are skipped. An
// empty z gives an empty vector.
template <typename Rates, typename Params>
std::vector<double> one_kind(const std::vector<double>& z, const Params& p,
                             double* DistanceArrays::*kind)
{
    std::vector<double> result(z.size());
    DistanceArrays out;
    out.*kind = result.data();
    distances_of<Rates>(z.data(), z.size(), p, out);
    return result;
}

}  // namespace

namespace first_edition {

void distances(const double* z, std::size_t n, const KrelParams& p, const DistanceArrays& out)
{
    distances_of<Rates>(z, n, p, out);
}

std::vector<double> comoving_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::comoving);
}

std::vector<double> luminosity_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::luminosity);
}

std::vector<double> distance_moduli(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::modulus);
}

}  // namespace first_edition

namespace micro_tuned {

void distances(const double* z, std::size_t n, const KrelParams& p, const DistanceArrays& out)
{
    // Rates here resolves to this namespace's class, which takes the density split from the
    // record's Om_m and Om_de.
    distances_of<Rates>(z, n, p, out);
}

std::vector<double> comoving_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::comoving);
}

std::vector<double> luminosity_distances(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::luminosity);
}

std::vector<double> distance_moduli(const std::vector<double>& z, const KrelParams& p)
{
    return one_kind<Rates>(z, p, &DistanceArrays::modulus);
}

}  // namespace micro_tuned

}  // namespace dn_model
