// The records the two sections compute before printing: the values behind
// each printed column, unrounded, the fits beside the stored exponents, the
// counts and the verdict lines.  Tolerances are half a unit in the last digit
// of the quoted value.
#include "derived_exponent_sections.hpp"

#include <gtest/gtest.h>

namespace {

using derived_exponent::ConstantFits;
using derived_exponent::SupernovaFit;
using dn_model::micro_tuned::KrelParams;

TEST(DerivedExponentSupernovaRecord, RowsFitsAndErrorsOfTheCompiledInRecord)
{
    const KrelParams params = dn_model::micro_tuned::generate_krel_params();
    const SupernovaFit fit = derived_exponent::compute_supernova_fit(params);

    EXPECT_EQ(fit.params.n_H, 1.291222);
    const derived_exponent::SupernovaComparison& first = fit.rows[0];
    EXPECT_EQ(first.z, 0.01);
    EXPECT_EQ(first.mu_expected, 33.108);
    EXPECT_NEAR(first.mu_theory, 33.1778190, 5e-8);
    EXPECT_EQ(first.Delta_mu, first.mu_theory - first.mu_expected);  // model minus stored
    EXPECT_NEAR(fit.rows[13].mu_theory, 45.2661494, 5e-8);

    EXPECT_NEAR(fit.chi2_dof, 0.069858, 5e-7);
    EXPECT_STREQ(fit.grade, "***** EXCELLENT");
    EXPECT_NEAR(fit.mean_residual, 0.098242, 5e-7);

    EXPECT_NEAR(fit.fits.G.slope, 0.700994, 1e-9);
    EXPECT_NEAR(fit.fits.H.slope, 1.2202, 5e-5);
    EXPECT_NEAR(fit.fits.H.r_squared, 0.979558, 5e-7);
    EXPECT_NEAR(fit.fits.H.std_err, 0.0521, 5e-5);
    EXPECT_EQ(fit.H_error.stored, 1.291222);
    EXPECT_NEAR(fit.H_error.error, 0.070977, 5e-7);
    EXPECT_NEAR(fit.H_error.percent, 5.4969, 5e-5);
    EXPECT_EQ(fit.verdict, derived_exponent::SupernovaVerdict::excellent_match);
}

// Stored exponents that are not alpha + beta, and a negative one: the errors
// are taken against the stored fields, the percentage keeps n_H's sign.
// Numbers from reference_numbers.py --altered.
TEST(DerivedExponentSupernovaRecord, ErrorsAgainstTheStoredExponentsOfAnAlteredRecord)
{
    KrelParams params = dn_model::micro_tuned::generate_krel_params();
    params.H0 = 35.0;
    params.n_G = 0.5;
    params.n_H = -1.291222;
    const SupernovaFit fit = derived_exponent::compute_supernova_fit(params);

    EXPECT_EQ(fit.params.H0, 35.0);
    EXPECT_EQ(fit.G_error.stored, 0.5);
    EXPECT_NEAR(fit.G_error.error, 0.200994, 5e-7);
    EXPECT_NEAR(fit.G_error.percent, 40.1988, 5e-5);
    EXPECT_NEAR(fit.H_error.error, 2.511467, 5e-7);
    EXPECT_NEAR(fit.H_error.percent, -194.5031, 5e-5);
    EXPECT_NEAR(fit.chi2_dof, 2.631, 5e-4);
    EXPECT_STREQ(fit.grade, "* POOR");
    EXPECT_EQ(fit.verdict, derived_exponent::SupernovaVerdict::failed);
}

TEST(DerivedExponentConstantsRecord, ErrorsGradesCountsAndVerdict)
{
    const ConstantFits fits = derived_exponent::compute_constant_fits();
    double largest = 0.0;
    for (const derived_exponent::CheckedConstant& row : fits.rows) {
        EXPECT_EQ(row.grade, derived_exponent::ConstantGrade::perfect) << row.name;
        largest = row.error_percent > largest ? row.error_percent : largest;
    }
    // The largest error is the Proton mass row's, about 0.00096 %.
    EXPECT_STREQ(fits.rows[5].name, "Proton mass");
    EXPECT_EQ(fits.rows[5].error_percent, largest);
    EXPECT_NEAR(largest, 0.00096, 5e-6);

    EXPECT_EQ(fits.passes, 15);
    EXPECT_EQ(fits.perfect, 15);
    EXPECT_EQ(fits.excellent, 0);
    EXPECT_EQ(fits.good, 0);
    EXPECT_EQ(fits.pass_rate, 100.0);
    EXPECT_EQ(fits.verdict, derived_exponent::ConstantsVerdict::passed);
}

}  // namespace
