// Parameter records and the redshift evolution of Omega, s, G, c and H.
#include "editions.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dn_model_test::FirstEdition;
using dn_model_test::MicroTuned;

template <typename Edition>
class Evolution : public ::testing::Test {
};
using Editions = ::testing::Types<FirstEdition, MicroTuned>;
TYPED_TEST_SUITE(Evolution, Editions);

TYPED_TEST(Evolution, RecordHoldsTheFittedValues)
{
    const auto p = TypeParam::params();
    EXPECT_EQ(p.k, 1.049342);
    EXPECT_EQ(p.r0, 1.049676);
    EXPECT_EQ(p.Omega0, 1.049675);
    EXPECT_EQ(p.s0, 0.994533);
    EXPECT_EQ(p.alpha, 0.340052);
    EXPECT_EQ(p.beta, 0.360942);
    EXPECT_EQ(p.gamma, 0.993975);
    EXPECT_EQ(p.c0, 3303.402087);
    EXPECT_EQ(p.H0, 70.0);
    EXPECT_EQ(299792.458 / p.c0, 90.75263928051153);
}

TYPED_TEST(Evolution, ValuesAtZeroRedshiftAreExact)
{
    const auto p = TypeParam::params();
    EXPECT_EQ(dn_model::a_of_z(0.0), 1.0);
    EXPECT_EQ(TypeParam::Omega_z(0.0, p), 1.049675);
    EXPECT_EQ(TypeParam::s_z(0.0, p), 0.994533);
    EXPECT_EQ(TypeParam::G_z(0.0, p), 1.2199022571379416);  // Omega0 k^2 r0 / s0
    EXPECT_EQ(TypeParam::c_z(0.0, p), 299792.458);
}

TYPED_TEST(Evolution, ValuesAtRedshiftOne)
{
    // Reference values quoted to ten significant digits: tolerance of half a
    // unit in the tenth digit.
    const auto p = TypeParam::params();
    EXPECT_NEAR(TypeParam::Omega_z(1.0, p), 1.328680942, 5e-10);
    EXPECT_NEAR(TypeParam::s_z(1.0, p), 0.774399082, 5e-10);
    EXPECT_NEAR(TypeParam::G_z(1.0, p), 1.983102927, 5e-10);
    EXPECT_NEAR(TypeParam::c_z(1.0, p), 378939.4328, 5e-5);
    EXPECT_GT(TypeParam::Omega_z(1.0, p), TypeParam::Omega_z(0.0, p));
}

TYPED_TEST(Evolution, GAndCArePowerLawsOfOnePlusZ)
{
    // G(z)/G(0) = (1+z)^(alpha+beta) and c(z)/c(0) = (1+z)^(gamma alpha) up to
    // rounding of the pow calls (a few ulp).
    const auto p = TypeParam::params();
    const double G0 = TypeParam::G_z(0.0, p);
    const double c0 = TypeParam::c_z(0.0, p);
    for (double z : {0.01, 0.1, 0.5, 1.0, 1.5, 3.0, 10.0}) {
        const double G_expected = std::pow(1.0 + z, 0.700994);
        const double c_expected = std::pow(1.0 + z, 0.3380031867);
        EXPECT_NEAR(TypeParam::G_z(z, p) / G0, G_expected, G_expected * 1e-14) << "z = " << z;
        EXPECT_NEAR(TypeParam::c_z(z, p) / c0, c_expected, c_expected * 1e-14) << "z = " << z;
    }
}

TEST(Evolution, EditionsDifferInTheHubbleRate)
{
    // First edition: G enters H unnormalised, H(0) = 70 sqrt(0.3 G(0) + 0.7).
    // Micro-tuned: G enters relative to G(0), so H(0) is the record's H0.
    const auto f = dn_model::first_edition::generate_krel_params();
    const auto m = dn_model::micro_tuned::generate_krel_params();
    EXPECT_EQ(dn_model::first_edition::H_z(0.0, f), 72.27209916691761);
    EXPECT_EQ(dn_model::micro_tuned::H_z(0.0, m), 70.0);
    EXPECT_NEAR(dn_model::first_edition::H_z(1.0, f), 163.5582172, 5e-8);
    EXPECT_NEAR(dn_model::micro_tuned::H_z(1.0, m), 150.1577286, 5e-8);
}

TEST(MicroTunedRecord, StoredExponentsEqualTheirDerivations)
{
    const auto m = dn_model::micro_tuned::generate_krel_params();
    EXPECT_EQ(m.Om_m, 0.3);
    EXPECT_EQ(m.Om_de, 0.7);
    EXPECT_EQ(m.Om_m + m.Om_de, 1.0);
    EXPECT_EQ(m.n_G, 0.700994);
    EXPECT_EQ(m.n_c, 0.3380031867);
    EXPECT_EQ(m.n_H, 1.291222);
    EXPECT_EQ(m.n_G, m.alpha + m.beta);
    EXPECT_EQ(m.n_c, m.gamma * m.alpha);
}

TEST(FirstEditionRecord, HoldsTheAbsoluteMagnitude)
{
    EXPECT_EQ(dn_model::first_edition::generate_krel_params().M, -19.3);
}

}  // namespace
