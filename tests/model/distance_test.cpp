// Luminosity distance and distance modulus.
#include "editions.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dn_model_test::FirstEdition;
using dn_model_test::MicroTuned;

template <typename Edition>
class Distance : public ::testing::Test {
};
using Editions = ::testing::Types<FirstEdition, MicroTuned>;
TYPED_TEST_SUITE(Distance, Editions);

TYPED_TEST(Distance, ZeroRedshiftGivesZeroDistanceAndMinusInfiniteModulus)
{
    const auto p = TypeParam::params();
    EXPECT_EQ(TypeParam::luminosity_distance(0.0, p), 0.0);
    const double mu = TypeParam::distance_modulus(0.0, p);
    EXPECT_TRUE(std::isinf(mu) && mu < 0.0);
}

TYPED_TEST(Distance, NegativeRedshiftIntegratesBackwards)
{
    const auto p = TypeParam::params();
    EXPECT_LT(TypeParam::luminosity_distance(-0.5, p), 0.0);
    EXPECT_TRUE(std::isnan(TypeParam::distance_modulus(-0.5, p)));
}

TYPED_TEST(Distance, ModulusIsFiveLog10OfTheDistancePlus25)
{
    const auto p = TypeParam::params();
    for (double z : {0.01, 0.3, 1.2}) {
        EXPECT_EQ(TypeParam::distance_modulus(z, p),
                  std::log10(TypeParam::luminosity_distance(z, p)) * 5.0 + 25.0);
    }
}

struct DistanceRow {
    double z;
    double d_L;      // Mpc, as quoted
    double d_L_tol;  // half a unit in the last quoted digit of d_L
    double mu;       // mag, quoted to seven decimals (tolerance 5e-8)
};

// Each edition's distances and moduli against its quoted reference values.
template <typename Edition>
void expect_reference_distances(const DistanceRow (&rows)[3])
{
    const auto p = Edition::params();
    for (const DistanceRow& row : rows) {
        EXPECT_NEAR(Edition::luminosity_distance(row.z, p), row.d_L, row.d_L_tol)
            << "z = " << row.z;
        EXPECT_NEAR(Edition::distance_modulus(row.z, p), row.mu, 5e-8) << "z = " << row.z;
    }
}

TEST(Distance, FirstEditionReferenceValues)
{
    // At three decimals these moduli are the stored references 33.108,
    // 42.223 and 45.118.
    const DistanceRow rows[] = {
        {0.01, 41.8328049, 5e-8, 33.1075849},
        {0.5, 2783.459257, 5e-7, 42.2229243},
        {1.5, 10556.14803, 5e-6, 45.1175274},
    };
    expect_reference_distances<FirstEdition>(rows);
}

TEST(Distance, MicroTunedReferenceValues)
{
    const DistanceRow rows[] = {
        {0.01, 43.2079631, 5e-8, 33.1778190},
        {0.5, 2926.899140, 5e-7, 42.3320388},
        {1.5, 11303.94091, 5e-6, 45.2661494},
    };
    expect_reference_distances<MicroTuned>(rows);
}

TEST(Distance, MicroTunedIntegrandIsCOverH)
{
    const auto p = dn_model::micro_tuned::generate_krel_params();
    EXPECT_EQ(dn_model::micro_tuned::integrand(0.0, p), 299792.458 / 70.0);
    for (double z : {0.2, 1.7}) {
        EXPECT_EQ(dn_model::micro_tuned::integrand(z, p),
                  dn_model::micro_tuned::c_z(z, p) / dn_model::micro_tuned::H_z(z, p));
    }
}

// The trapezoid rule evaluated from its definition: nodes i * (z / 1000),
// end weights 1/2, the edition's accumulation order.  Bit-identical results
// show that the distance uses the same c/H at every node, computes nodes
// from their index, and applies h where the edition applies it.
TEST(Distance, TrapezoidRuleOverExactlyOneThousandIntervals)
{
    const auto f = dn_model::first_edition::generate_krel_params();
    const auto m = dn_model::micro_tuned::generate_krel_params();
    for (double z : {0.01, 0.7, 1.5}) {
        const double h = z / 1000.0;
        double sum_first = 0.0;
        double sum_micro = 0.0;
        for (int i = 0; i <= 1000; ++i) {
            const double zi = i * h;
            const double weight = (i == 0 || i == 1000) ? 0.5 : 1.0;
            const double ff =
                dn_model::first_edition::c_z(zi, f) / dn_model::first_edition::H_z(zi, f);
            sum_first += (i == 0 || i == 1000) ? (0.5 * ff) * h : ff * h;
            sum_micro += dn_model::micro_tuned::integrand(zi, m) * weight;
        }
        EXPECT_EQ(dn_model::first_edition::luminosity_distance(z, f), (z + 1.0) * sum_first) << z;
        EXPECT_EQ(dn_model::micro_tuned::luminosity_distance(z, m), ((z + 1.0) * sum_micro) * h)
            << z;
    }
}

}  // namespace
