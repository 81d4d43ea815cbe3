// Power laws of G, c and H in (1+z), fitted for either edition of the model.
//
//   X(z)/X(0) = (1+z)^n   <=>   ln(X(z)/X(0)) = n * ln(1+z) + b
//
// For X = G, c and H a straight line is fitted to the points
// (ln(1+z_i), ln(X(z_i)/X(0))); its slope is the exponent n.  X(0) is the
// edition's own value at z = 0: H is normalised by H_z(0), not by the
// record's H0.  The logarithms are correctly rounded, so every C runtime
// gives the same bits.
#pragma once

#include "dn_model.hpp"
#include "portable_math.hpp"

#include <array>
#include <cstddef>

namespace report {

// The three fits, in the order they are computed and printed.
struct PowerLawFits {
    dn_model::RegressionResult G;  // of ln(G(z)/G(0)) on ln(1+z)
    dn_model::RegressionResult c;  // of ln(c(z)/c(0)) on ln(1+z)
    dn_model::RegressionResult H;  // of ln(H(z)/H(0)) on ln(1+z)
};

// The functions of one edition of dn_model that the fits evaluate.
template <typename Params>
struct EditionModel {
    double (*G_z)(double z, Params p);
    double (*c_z)(double z, Params p);
    double (*H_z)(double z, Params p);  // km/s/Mpc
    dn_model::RegressionResult (*linear_regression)(const double* x, const double* y, int n);
};

// Fills x = ln(1+z), yG, yc and yH row by row over the redshifts z of the
// rows (any record with a field z), then fits G, c and H in that order, each
// over all N points.
template <typename Params, typename Row, std::size_t N>
PowerLawFits fit_power_laws(const EditionModel<Params>& model, const Params& p,
                            const std::array<Row, N>& rows)
{
    using portable_math::log_cr;

    const double G_at_0 = model.G_z(0.0, p);
    const double c_at_0 = model.c_z(0.0, p);  // km/s
    const double H_at_0 = model.H_z(0.0, p);  // km/s/Mpc
    std::array<double, N> x{};
    std::array<double, N> yG{};
    std::array<double, N> yc{};
    std::array<double, N> yH{};
    for (std::size_t i = 0; i < N; ++i) {
        const double z = rows[i].z;
        x[i] = log_cr(1.0 + z);
        yG[i] = log_cr(model.G_z(z, p) / G_at_0);
        yc[i] = log_cr(model.c_z(z, p) / c_at_0);
        yH[i] = log_cr(model.H_z(z, p) / H_at_0);
    }
    const int n = static_cast<int>(N);
    PowerLawFits fits{};
    fits.G = model.linear_regression(x.data(), yG.data(), n);
    fits.c = model.linear_regression(x.data(), yc.data(), n);
    fits.H = model.linear_regression(x.data(), yH.data(), n);
    return fits;
}

}  // namespace report
