// The records the two sections compute before printing: the values behind
// each printed column, unrounded, and the totals, fits and verdicts as the
// report's reference values give them.  Tolerances are half a unit in the
// last digit of the quoted value.
#include "unification_sections.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using unification::ConstantFits;
using unification::ConstantGrade;
using unification::SupernovaFit;

TEST(UnificationSupernovaRecord, RowsHoldStoredAndModelModuliResidualPullAndChi2)
{
    const SupernovaFit fit = unification::compute_supernova_fit();
    EXPECT_EQ(fit.params.M, -19.3);
    EXPECT_EQ(fit.params.c0, 3303.402087);

    struct Row {
        std::size_t index;
        double z, mu_obs, sigma;
        double mu_C;  // first-edition distance modulus, quoted to seven decimals
    };
    const Row rows[] = {
        {0, 0.01, 33.108, 0.10, 33.1075849},
        {6, 0.5, 42.223, 0.13, 42.2229243},
        {13, 1.5, 45.118, 0.30, 45.1175274},
    };
    for (const Row& expected : rows) {
        const unification::SupernovaComparison& row = fit.rows[expected.index];
        EXPECT_EQ(row.z, expected.z);
        EXPECT_EQ(row.mu_obs, expected.mu_obs);
        EXPECT_EQ(row.sigma, expected.sigma);
        EXPECT_NEAR(row.mu_C, expected.mu_C, 5e-8) << "z = " << row.z;
        // The residual is stored minus model; the "sigma" column is the pull.
        EXPECT_EQ(row.Delta_mu, row.mu_obs - row.mu_C);
        EXPECT_EQ(row.pull, row.Delta_mu / row.sigma);
        EXPECT_EQ(row.chi2, (row.Delta_mu * row.Delta_mu) / (row.sigma * row.sigma));
    }
}

TEST(UnificationSupernovaRecord, TotalsMeansFitsAndVerdict)
{
    const SupernovaFit fit = unification::compute_supernova_fit();
    double chi2_total = 0.0;
    for (const unification::SupernovaComparison& row : fit.rows) {
        chi2_total += row.chi2;
    }
    EXPECT_EQ(fit.chi2_total, chi2_total);  // summed in row order
    EXPECT_EQ(fit.degrees_of_freedom, 6);
    EXPECT_EQ(fit.reduced_chi2, fit.chi2_total / 6.0);
    EXPECT_NEAR(fit.reduced_chi2, 1.278e-05, 5e-9);
    EXPECT_NEAR(fit.mean_abs_residual, 2.413e-04, 5e-8);
    EXPECT_STREQ(fit.reduced_chi2_grade, "***** EXCELLENT");
    EXPECT_EQ(fit.verdict, unification::SupernovaVerdict::perfect_match);

    // G and c follow (1+z)^(alpha+beta) and (1+z)^(gamma*alpha) exactly;
    // H, normalised by its own H(0), only roughly.
    EXPECT_NEAR(fit.fits.G.slope, 0.700994, 1e-9);
    EXPECT_NEAR(fit.fits.G.r_squared, 1.0, 1e-12);
    EXPECT_NEAR(fit.fits.c.slope, 0.3380031867, 1e-9);
    EXPECT_NEAR(fit.fits.H.slope, 1.2912, 5e-5);
    EXPECT_NEAR(fit.fits.H.r_squared, 0.983944, 5e-7);
    EXPECT_NEAR(fit.fits.H.std_err, 0.0487, 5e-5);
}

TEST(UnificationSupernovaRecord, EvolutionRowsAtIndexTimesStep)
{
    const SupernovaFit fit = unification::compute_supernova_fit();
    for (std::size_t i = 0; i < fit.evolution.size(); ++i) {
        EXPECT_EQ(fit.evolution[i].z, static_cast<double>(i) * 0.2) << "row " << i;
    }
    EXPECT_EQ(fit.evolution[0].G_ratio, 1.0);
    EXPECT_EQ(fit.evolution[0].c, 299792.458);
    EXPECT_EQ(fit.evolution[0].H, 72.27209916691761);  // not H0: G enters unnormalised
    EXPECT_EQ(fit.evolution[10].z, 2.0);
    EXPECT_NEAR(fit.evolution[10].c, 434599.5, 0.05);
    EXPECT_NEAR(fit.evolution[10].H, 328.65, 0.005);
}

TEST(UnificationConstantsRecord, StoredErrorsGradedAndCounted)
{
    const ConstantFits fits = unification::compute_constant_fits();
    EXPECT_STREQ(fits.rows[0].name, "alpha particle mass");
    EXPECT_EQ(fits.rows[0].grade, ConstantGrade::perfect);

    // The Rydberg row keeps its stored error and is graded by it; its values
    // lie 8.7 % apart.
    const unification::GradedConstant& rydberg = fits.rows[10];
    EXPECT_STREQ(rydberg.name, "Rydberg constant");
    EXPECT_EQ(rydberg.rel_error, 0.00207);
    EXPECT_EQ(rydberg.rel_error_from_values, 950000.0 / 10970000.0);
    EXPECT_EQ(rydberg.grade, ConstantGrade::excellent);

    struct Count {
        unification::GradeCount actual;
        int count;
        double percent;
    };
    const Count counts[] = {
        {fits.perfect, 3, 20.0},   {fits.excellent, 12, 80.0}, {fits.good, 0, 0.0},
        {fits.acceptable, 0, 0.0}, {fits.poor, 0, 0.0},
    };
    for (const Count& c : counts) {
        EXPECT_EQ(c.actual.count, c.count);
        EXPECT_EQ(c.actual.percent, c.percent);
    }
    EXPECT_EQ(fits.pass_rate, 100.0);
    EXPECT_EQ(fits.verdict, unification::ConstantsVerdict::passed);
}

}  // namespace
