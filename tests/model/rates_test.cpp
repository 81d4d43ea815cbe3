// c, H and c/H per node through ln(z + 1), against the literal c_z and H_z.
#include "editions.hpp"
#include "random_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using dn_model_test::Draws;
using dn_model_test::FirstEdition;
using dn_model_test::MicroTuned;

template <typename Edition>
class Rates : public ::testing::Test {
};
using Editions = ::testing::Types<FirstEdition, MicroTuned>;
TYPED_TEST_SUITE(Rates, Editions);

// Distance in ulps of two positive finite doubles.
std::int64_t ulps(double a, double b)
{
    std::int64_t ia;
    std::int64_t ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return ia > ib ? ia - ib : ib - ia;
}

struct Distance {
    std::int64_t c = 0, H = 0, c_over_H = 0;
};

template <typename Edition>
void add_node(Distance& d, const typename Edition::Params& p, double z)
{
    const typename Edition::Rates rates(p);
    const double c = Edition::c_z(z, p);
    const double H = Edition::H_z(z, p);
    ASSERT_TRUE(c > 0.0 && H > 0.0 && std::isfinite(c) && std::isfinite(H)) << "z = " << z;
    d.c = std::max(d.c, ulps(rates.c(z), c));
    d.H = std::max(d.H, ulps(rates.H(z), H));
    d.c_over_H = std::max(d.c_over_H, ulps(rates.c_over_H(z), c / H));
}

void expect_within(const Distance& d, const Distance& bound, const char* nodes)
{
    EXPECT_LE(d.c, bound.c) << "c, " << nodes;
    EXPECT_LE(d.H, bound.H) << "H, " << nodes;
    EXPECT_LE(d.c_over_H, bound.c_over_H) << "c/H, " << nodes;
}

TYPED_TEST(Rates, AtZeroRedshiftGiveTheLiteralBits)
{
    const auto p = TypeParam::params();
    const typename TypeParam::Rates rates(p);
    EXPECT_EQ(rates.c(0.0), TypeParam::c_z(0.0, p));
    EXPECT_EQ(rates.H(0.0), TypeParam::H_z(0.0, p));
    EXPECT_EQ(rates.c_over_H(0.0), TypeParam::c_z(0.0, p) / TypeParam::H_z(0.0, p));
}

// The bounds rates.hpp states, over a part of the nodes it was measured on.
TYPED_TEST(Rates, StayWithinTheStatedUlpsOfTheLiteralValues)
{
    const auto p = TypeParam::params();
    Distance low;
    for (int i = 0; i <= 20000; ++i) {
        add_node<TypeParam>(low, p, 2.5 * i / 20000.0);
    }
    expect_within(low, {4, 6, 8}, "stored record, 0 <= z <= 2.5");

    Distance high;
    for (int i = 1; i <= 20000; ++i) {
        const double z = 3.5 * std::pow(1101.0 / 3.5, i / 20000.0) - 1.0;
        add_node<TypeParam>(high, p, std::min(z, 1100.0));
    }
    expect_within(high, {8, 24, 26}, "stored record, 2.5 < z <= 1100");

    Distance wide;
    Draws draws(27);
    for (int record = 0; record < 200; ++record) {
        const auto q = dn_model_test::random_record(p, draws);
        for (int i = 0; i < 100; ++i) {
            add_node<TypeParam>(wide, q, draws.uniform(0.0, 2.5));
        }
    }
    expect_within(wide, {32, 18, 36}, "random records, 0 <= z <= 2.5");
}

// The array forms give the bits of H_of_log and c_over_H_of_log at every
// node, for lengths on both sides of their blocks and a random record.
TYPED_TEST(Rates, ArrayFormsGiveTheBitsOfOneNode)
{
    Draws draws(31);
    const auto q = dn_model_test::random_record(TypeParam::params(), draws);
    for (const auto& p : {TypeParam::params(), q}) {
        const typename TypeParam::Rates rates(p);
        for (const std::size_t n :
             {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{50}}) {
            std::vector<double> L;
            for (std::size_t i = 0; i < n; ++i)
                L.push_back(std::log1p(draws.uniform(0.0, 1100.0)));
            std::vector<double> H(n), ratio(n);
            rates.H_of_logs(L.data(), n, H.data());
            rates.c_over_H_of_logs(L.data(), n, ratio.data());
            for (std::size_t i = 0; i < n; ++i) {
                const double one_H = rates.H_of_log(L[i]);
                const double one_ratio = rates.c_over_H_of_log(L[i]);
                EXPECT_EQ(std::memcmp(&H[i], &one_H, sizeof one_H), 0) << "L = " << L[i];
                EXPECT_EQ(std::memcmp(&ratio[i], &one_ratio, sizeof one_ratio), 0)
                    << "L = " << L[i];
            }
        }
    }
}

// Each rate follows its own edition's formula and every field it reads: a
// record that changes one field moves Rates as far as it moves c_z and H_z.
TYPED_TEST(Rates, FollowEveryFieldTheLiteralFunctionsRead)
{
    using Params = typename TypeParam::Params;
    const Params stored = TypeParam::params();
    const double z = 1.3;
    for (double Params::*field :
         {&Params::k, &Params::r0, &Params::Omega0, &Params::s0, &Params::alpha, &Params::beta,
          &Params::gamma, &Params::c0, &Params::H0}) {
        auto p = stored;
        p.*field *= 1.25;
        Distance d;
        add_node<TypeParam>(d, p, z);
        expect_within(d, {4, 6, 8}, "one field changed by a quarter");
    }
}

TEST(Rates, TakeTheMicroTunedDensitiesAndNotItsStoredExponents)
{
    using Edition = MicroTuned;
    auto p = Edition::params();
    p.Om_m = 0.25;
    p.Om_de = 0.8;
    p.n_G = 5.0;
    p.n_c = -4.0;
    p.n_H = 7.0;
    Distance d;
    add_node<Edition>(d, p, 0.9);
    expect_within(d, {4, 6, 8}, "Om_m, Om_de, n_G, n_c, n_H changed");
}

// The editions' H differ (0.3 G with H(0) != H0 against Om_m G / G0), and
// so do their rates.
TEST(Rates, DifferBetweenTheEditionsAsTheirHubbleRatesDo)
{
    const dn_model::first_edition::Rates first(FirstEdition::params());
    const dn_model::micro_tuned::Rates micro(MicroTuned::params());
    EXPECT_EQ(first.H(0.0), FirstEdition::H_z(0.0, FirstEdition::params()));
    EXPECT_EQ(micro.H(0.0), 70.0);
    EXPECT_NE(first.H(0.0), micro.H(0.0));
}

}  // namespace
