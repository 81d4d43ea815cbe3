// Luminosity distance and distance modulus.
#include "editions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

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

// The reference rows come from an evaluation independent of the library:
// the same 1001-node trapezoid of c/H over [0, z], from c/H's closed form in
// 40-digit decimal arithmetic, rounded to the digits shown.
// tests/python/test_distance_reference_values.py recomputes it and reads
// the rows back from this file.  The tolerances are half a unit in the last
// digit shown, the rounding of the rows (the library's doubles agree with
// the 40-digit values to 2.2e-15 relative in d_L and 5.3e-15 mag in mu, far
// inside it).
struct DistanceRow {
    double z;
    double d_L;      // Mpc, rounded to the digits shown
    double d_L_tol;  // half a unit in the last digit of d_L
    double mu;       // mag, rounded to seven decimals (tolerance 5e-8)
};

// Each edition's distances and moduli against its reference values.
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

// With gamma = 0, c(z) is c0 (299792.458 / c0) at every z, and without
// matter (k = 0 in the first edition, whose matter density is fixed; Om_m = 0
// in the micro-tuned one) H(z) is H0 sqrt(Omega_de).  The trapezoid rule
// integrates that constant c / H exactly, so d_L = (1 + z) z c / H up to the
// rounding of its thousand terms: a wrong end weight, a step that does not
// match the number of intervals, h applied twice or not at all, or a missing
// (1 + z) is off by far more than that.  (The number of intervals itself
// shows in the reference values above.)
TYPED_TEST(Distance, ConstantCOverHIntegratesToItsClosedForm)
{
    auto p = TypeParam::params();
    p.gamma = 0.0;
    if constexpr (std::is_same_v<TypeParam, FirstEdition>) {
        p.k = 0.0;
    } else {
        p.Om_m = 0.0;
    }
    const double c_over_H = TypeParam::c_z(0.0, p) / TypeParam::H_z(0.0, p);
    ASSERT_EQ(TypeParam::c_z(1.5, p) / TypeParam::H_z(1.5, p), c_over_H);
    for (double z : {0.01, 0.7, 1.5, 3.0}) {
        const double closed_form = (1.0 + z) * z * c_over_H;
        EXPECT_NEAR(TypeParam::luminosity_distance(z, p), closed_form, closed_form * 1e-13)
            << "z = " << z;
    }
}

}  // namespace
