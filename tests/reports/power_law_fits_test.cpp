// The power-law fit both reports share, on an edition made up for the test
// whose G, c and H are exact powers of (1+z) with scales of their own: the
// slopes are the exponents and, because each X is divided by its own X(0),
// the intercepts vanish.
#include "power_law_fits.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

struct Params {
    double scale;  // multiplies every quantity; cancels in X(z)/X(0)
};

struct Row {
    double z;
};

double G_z(double z, Params p) { return p.scale * 3.0 * std::pow(z + 1.0, 2.0); }
double c_z(double z, Params p) { return p.scale * 5.0 * std::pow(z + 1.0, 0.5); }
double H_z(double z, Params p) { return p.scale * 7.0 / (z + 1.0); }

TEST(PowerLawFits, SlopesAreTheExponentsOfEachQuantityOverItsOwnValueAtZero)
{
    const report::EditionModel<Params> model{G_z, c_z, H_z,
                                             dn_model::first_edition::linear_regression};
    const std::array<Row, 5> redshifts = {{{0.01}, {0.2}, {0.5}, {1.0}, {1.5}}};
    const report::PowerLawFits fits = report::fit_power_laws(model, Params{11.0}, redshifts);

    struct Expected {
        const char* name;
        dn_model::RegressionResult fit;
        double exponent;
    };
    const Expected rows[] = {{"G", fits.G, 2.0}, {"c", fits.c, 0.5}, {"H", fits.H, -1.0}};
    for (const Expected& row : rows) {
        EXPECT_NEAR(row.fit.slope, row.exponent, 1e-14) << row.name;
        EXPECT_NEAR(row.fit.intercept, 0.0, 1e-14) << row.name;
        EXPECT_NEAR(row.fit.r_squared, 1.0, 1e-14) << row.name;
        EXPECT_NEAR(row.fit.std_err, 0.0, 1e-7) << row.name;
    }
}

}  // namespace
