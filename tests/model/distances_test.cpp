// Distances of many redshifts in one pass, against an independent
// long-double integral, against the single-z functions, in any order, and
// their domain; the quadrature under them against closed forms.
#include "editions.hpp"

#include "dn_model/quadrature.hpp"
#include "portable_math.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dn_model_test::FirstEdition;
using dn_model_test::MicroTuned;

template <typename Edition>
class Distances : public ::testing::Test {
};
using Editions = ::testing::Types<FirstEdition, MicroTuned>;
TYPED_TEST_SUITE(Distances, Editions);

// c/H in long double from the closed form of both editions:
//   c/H = 299792.458 x^(alpha gamma) / (H0 sqrt(A x^(3 + alpha + beta) + B)), x = 1 + z,
// A = 0.3 G0, B = 0.7 (first edition) or A = Om_m, B = Om_de (micro-tuned).
struct ClosedForm {
    long double n_c, n_m, A, B, H0;

    long double operator()(long double z) const
    {
        const long double x = 1.0L + z;
        return 299792.458L * std::pow(x, n_c) / (H0 * std::sqrt(A * std::pow(x, n_m) + B));
    }
};

template <typename Params>
ClosedForm closed_form(const Params& p, long double A, long double B)
{
    return {static_cast<long double>(p.alpha) * p.gamma,
            3.0L + static_cast<long double>(p.alpha) + p.beta, A, B, p.H0};
}

long double G0(long double Omega0, long double k, long double r0, long double s0)
{
    return Omega0 * k * k * r0 / s0;
}

ClosedForm closed_form(const dn_model::first_edition::KrelParams& p)
{
    return closed_form(p, 0.3L * G0(p.Omega0, p.k, p.r0, p.s0), 0.7L);
}

ClosedForm closed_form(const dn_model::micro_tuned::KrelParams& p)
{
    return closed_form(p, p.Om_m, p.Om_de);
}

// The 8 Gauss-Legendre nodes and weights on [-1, 1], by Newton's method on
// P_8 in long double.
struct Gauss8 {
    long double node[8];
    long double weight[8];

    Gauss8()
    {
        const long double pi = 3.14159265358979323846264338327950288L;
        for (int i = 0; i < 8; ++i) {
            long double x = std::cos(pi * (i + 0.75L) / 8.5L);
            long double derivative = 0.0L;
            for (int iteration = 0; iteration < 100; ++iteration) {
                long double p0 = 1.0L;
                long double p1 = x;
                for (int n = 2; n <= 8; ++n) {
                    const long double p2 = ((2 * n - 1) * x * p1 - (n - 1) * p0) / n;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = 8 * (x * p1 - p0) / (x * x - 1.0L);
                const long double step = p1 / derivative;
                x -= step;
                if (std::fabs(step) < 1e-21L) {
                    break;
                }
            }
            node[i] = x;
            weight[i] = 2.0L / ((1.0L - x * x) * derivative * derivative);
        }
    }
};

// integral_0^z f at each of the ascending zs, by 8-node Gauss-Legendre over
// panels [a, b] no wider than 0.01 (1 + a), in long double.
std::vector<long double> reference_integrals(const ClosedForm& f, const std::vector<double>& zs)
{
    static const Gauss8 rule;
    std::vector<long double> result;
    long double total = 0.0L;
    long double b = 0.0L;
    for (double z : zs) {
        while (b < z) {
            const long double a = b;
            b = std::min<long double>(z, a + 0.01L * (1.0L + a));
            long double sum = 0.0L;
            for (int k = 0; k < 8; ++k) {
                sum += rule.weight[k] * f((a + b) / 2 + (b - a) / 2 * rule.node[k]);
            }
            total += sum * (b - a) / 2;
        }
        result.push_back(total);
    }
    return result;
}

TYPED_TEST(Distances, ModuliAgreeWithALongDoubleIntegral)
{
    std::vector<double> zs;
    std::mt19937_64 random(27);
    for (int i = 0; i < 300; ++i) {
        zs.push_back(2.5 * static_cast<double>(random() >> 11) * 0x1.0p-53 + 1e-6);
    }
    for (double z : {1e-5, 0.001, 0.01, 2.5, 3.0, 10.0, 100.0, 1089.9, 1100.0}) {
        zs.push_back(z);
    }
    std::sort(zs.begin(), zs.end());
    auto p = TypeParam::params();
    for (int record = 0; record < 2; ++record) {
        if (record == 1) {
            p.beta = -0.7;  // another shape: c/H grows less steeply
            p.gamma = 1.8;
        }
        const std::vector<long double> D = reference_integrals(closed_form(p), zs);
        const std::vector<double> mu = TypeParam::distance_moduli(zs, p);
        double largest = 0.0;
        for (std::size_t i = 0; i < zs.size(); ++i) {
            const long double reference = 5.0L * std::log10((1.0L + zs[i]) * D[i]) + 25.0L;
            const double difference = std::fabs(static_cast<double>(mu[i] - reference));
            largest = std::max(largest, difference);
            // 1.0e-14 mag at most measured: the rounding of the last steps
            // (log10 of a modulus near 45 is good to an ulp, 7.1e-15).
            EXPECT_LE(difference, 2e-14) << "z = " << zs[i] << ", record " << record;
        }
        std::printf("[ measured ] record %d: largest |mu - long-double integral| %.3g mag\n",
                    record, largest);
    }
}

// The 1001-node trapezoid of distance_modulus lies above the integral by up
// to about 2e-7 mag for z <= 2.5.
TYPED_TEST(Distances, ModuliAgreeWithTheSingleRedshiftFunction)
{
    std::vector<double> zs;
    for (int i = 1; i <= 100; ++i) {
        zs.push_back(0.025 * i);
    }
    zs.push_back(0.0123);
    const auto p = TypeParam::params();
    const std::vector<double> mu = TypeParam::distance_moduli(zs, p);
    double largest = 0.0;
    for (std::size_t i = 0; i < zs.size(); ++i) {
        const double difference = TypeParam::distance_modulus(zs[i], p) - mu[i];
        largest = std::max(largest, std::fabs(difference));
        EXPECT_LE(std::fabs(difference), 2.5e-7) << "z = " << zs[i];
    }
    std::printf("[ measured ] largest |mu - distance_modulus| %.3g mag for z <= 2.5\n", largest);
}

// Every element's value depends on its own redshift alone: sorted,
// reversed, shuffled and repeated input, and each z on its own, give each z
// the same bits.
TYPED_TEST(Distances, OrderAndRepetitionDoNotChangeTheBits)
{
    std::mt19937_64 random(1);
    std::vector<double> distinct;
    for (int i = 0; i < 500; ++i) {
        distinct.push_back(2.3 * static_cast<double>(random() >> 11) * 0x1.0p-53 + 0.001);
    }
    distinct.push_back(0.5);
    std::sort(distinct.begin(), distinct.end());
    const auto p = TypeParam::params();
    const std::vector<double> sorted = TypeParam::distance_moduli(distinct, p);

    std::vector<double> reversed(distinct.rbegin(), distinct.rend());
    std::vector<double> repeated = distinct;
    repeated.insert(repeated.end(), distinct.begin(), distinct.begin() + 100);
    repeated.insert(repeated.end(), 7, 0.5);
    std::vector<double> shuffled = repeated;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<double> one_by_one;
    for (const double z : distinct)
        one_by_one.push_back(TypeParam::distance_moduli({z}, p)[0]);
    EXPECT_EQ(one_by_one, sorted);
    for (const auto& zs : {reversed, repeated, shuffled}) {
        const std::vector<double> mu = TypeParam::distance_moduli(zs, p);
        ASSERT_EQ(mu.size(), zs.size());
        for (std::size_t i = 0; i < zs.size(); ++i) {
            const auto at = std::lower_bound(distinct.begin(), distinct.end(), zs[i]);
            const double expected = sorted[static_cast<std::size_t>(at - distinct.begin())];
            EXPECT_EQ(std::memcmp(&mu[i], &expected, sizeof expected), 0) << "z = " << zs[i];
        }
    }
}

// D_M, d_L = (z + 1) * D_M and mu = log10_cr(d_L) * 5 + 25 from one call,
// and the same bits whichever of them are asked for.
TYPED_TEST(Distances, GiveComovingAndLuminosityDistanceWithTheModulus)
{
    const std::vector<double> zs = {1.2, 0.05, 0.7, 0.05, 2.26};
    const auto p = TypeParam::params();
    std::vector<double> D(zs.size()), d_L(zs.size()), mu(zs.size());
    TypeParam::distances(zs.data(), zs.size(), p, {D.data(), d_L.data(), mu.data()});
    std::vector<double> mu_alone(zs.size());
    TypeParam::distances(zs.data(), zs.size(), p, {nullptr, nullptr, mu_alone.data()});
    for (std::size_t i = 0; i < zs.size(); ++i) {
        EXPECT_EQ(d_L[i], (zs[i] + 1.0) * D[i]);
        EXPECT_EQ(mu[i], portable_math::log10_cr(d_L[i]) * 5.0 + 25.0);
        EXPECT_EQ(mu_alone[i], mu[i]);
    }
    // D_M over the first gap, [0, 0.05], is within the trapezoid's error of
    // the literal luminosity distance / (z + 1).
    EXPECT_NEAR(D[1], TypeParam::luminosity_distance(0.05, p) / 1.05, 1e-6 * D[1]);
}

TYPED_TEST(Distances, AcceptTheEdgesOfTheDomainAndNoRedshifts)
{
    const auto p = TypeParam::params();
    const double smallest = std::numeric_limits<double>::denorm_min();
    const std::vector<double> mu = TypeParam::distance_moduli({smallest, 1100.0}, p);
    EXPECT_TRUE(std::isfinite(mu[0]) && std::isfinite(mu[1]));
    EXPECT_LT(mu[0], -1000.0);
    EXPECT_GT(mu[1], mu[0]);
    EXPECT_TRUE(TypeParam::distance_moduli({}, p).empty());
}

// A redshift outside 0 < z <= 1100 throws before anything is written.
TYPED_TEST(Distances, RefuseRedshiftsOutsideTheDomain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double z;
        const char* shown;
    } bad[] = {
        {0.0, "0"},     {-0.0, "-0"},  {-0.5, "-0.5"},
        {nan, "nan"},   {-nan, "nan"}, {inf, "inf"},
        {-inf, "-inf"}, {-1.0, "-1"},  {std::nextafter(1100.0, 2000.0), "1100.0000000000002"}};
    const auto p = TypeParam::params();
    for (const auto& row : bad) {
        const std::vector<double> zs = {0.5, 1.0, row.z, 2.0, -3.0};
        std::vector<double> out(zs.size(), 42.0);
        try {
            TypeParam::distances(zs.data(), zs.size(), p, {out.data(), out.data(), out.data()});
            ADD_FAILURE() << "no error for z = " << row.shown;
        } catch (const std::domain_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("redshift z[2] = ") + row.shown + " is outside 0 < z <= 1100");
        }
        EXPECT_EQ(out, std::vector<double>(zs.size(), 42.0)) << "written before z = " << row.shown;
    }
}

}  // namespace

namespace {

// integral_0^z (1+t)^p dt = ((1+z)^(p+1) - 1)/(p+1) for powers beyond the
// models' own, at redshifts inside panels, at panel ends (exp(5j/8) - 1)
// and just past them.
TEST(Quadrature, PowerLawsToTheLastDigits)
{
    namespace q = dn_model::quadrature;
    std::vector<double> z = {1e-4, 0.01, 0.3, 2.26, 2.3, 50.0, 1100.0};
    for (int j = 1; j <= 11; ++j) {
        const double edge = std::exp(j * 0.625) - 1.0;
        z.push_back(edge);
        z.push_back(std::nextafter(edge, 2.0 * edge));
        z.push_back(edge * (1.0 + 1e-9));
    }
    std::mt19937_64 rng(27);
    std::uniform_real_distribution<double> log_z(std::log(1e-3), std::log(1100.0));
    for (int i = 0; i < 200; ++i)
        z.push_back(std::exp(log_z(rng)));
    const q::Grid grid = q::grid_up_to(1100.0);
    EXPECT_EQ(grid.nodes.size(), 12u * q::panel_nodes);
    double largest = 0.0;
    for (const double p : {-6.0, -3.0, -1.5, -0.5, 0.5, 1.0, 3.0}) {
        std::vector<double> f;
        for (const double x : grid.nodes)
            f.push_back(std::pow(1.0 + x, p));
        const q::Integrals integrals(grid, f.data());
        for (const double x : z) {
            const double exact = std::expm1((p + 1.0) * std::log1p(x)) / (p + 1.0);
            const double relative = std::fabs(integrals.at(q::place_of(grid, x)) / exact - 1.0);
            largest = std::max(largest, relative);
            EXPECT_LE(relative, 1e-14) << "p = " << p << ", z = " << x;
        }
    }
    std::printf("[ measured ] largest relative distance from the closed forms %.2g\n", largest);
    EXPECT_THROW(q::place_of(q::grid_up_to(2.0), 2.5), std::domain_error);
}

// The interpolant between the nodes: powers of 1 + z and the logarithm of
// an integral over z, as the supernovae's moduli take it, at the nodes
// themselves, at panel ends and between.
TEST(Quadrature, InterpolantBetweenTheNodes)
{
    namespace q = dn_model::quadrature;
    const q::Grid grid = q::grid_up_to(1100.0);
    std::vector<double> z(grid.nodes.begin(), grid.nodes.end());
    z.insert(z.end(), grid.edges.begin() + 1, grid.edges.end());
    std::mt19937_64 rng(28);
    std::uniform_real_distribution<double> log_z(std::log(1e-4), std::log(1100.0));
    for (int i = 0; i < 300; ++i)
        z.push_back(std::exp(log_z(rng)));
    // Relative to |f| where scale is 0, else absolute over scale.
    const auto check = [&](const char* what, const std::function<double(double)>& f, double scale,
                           double bound) {
        std::vector<double> v;
        for (const double x : grid.nodes)
            v.push_back(f(x));
        const q::Interpolant interpolant(grid, v.data());
        double largest = 0.0;
        for (const double x : z)
            largest = std::max(largest, std::fabs(interpolant.at(q::point_of(grid, x)) - f(x)) /
                                            (scale > 0.0 ? scale : std::fabs(f(x))));
        std::printf("[ measured ] %s: largest distance %.2g\n", what, largest);
        EXPECT_LE(largest, bound) << what;
    };
    for (const double p : {-6.0, -1.5, 0.5, 3.0})
        check(
            "(1 + z)^p, relative", [p](double x) { return std::pow(1.0 + x, p); }, 0.0, 3e-14);
    // log10(D/z) for D = 2 c/H0 (1 - 1/sqrt(1 + z)) (Einstein-de Sitter,
    // H0 = 70), absolute: 5 times it is a distance modulus in mag.
    check(
        "log10(D / z), absolute",
        [](double x) {
            return std::log10(-2.0 * 299792.458 / 70.0 * std::expm1(-0.5 * std::log1p(x)) / x);
        },
        1.0, 2e-14);
}

// The interpolant at many coordinates (runs of one panel, taken eight side
// by side, and the rest one by one) gives the bits of at(point_of) and puts
// each value where its order says: runs of every length from 1 to 19, so
// that some end inside a group of eight and some hold none, on the panels of
// the whole grid, the order a permutation.
TEST(Quadrature, InterpolantAtManyCoordinatesGivesTheBitsOfOne)
{
    namespace q = dn_model::quadrature;
    const q::Grid grid = q::grid_up_to(1100.0);
    std::vector<double> v;
    for (const double x : grid.nodes)
        v.push_back(std::log10(1.0 + x) / (0.5 + x));
    const q::Interpolant interpolant(grid, v.data());
    std::mt19937_64 rng(38);
    std::vector<q::PanelCoordinate> coordinates;
    std::vector<double> z;
    const std::size_t panels = grid.half_widths.size();
    for (std::size_t run = 1; run <= 19; ++run) {
        const std::size_t panel = (run * 7) % panels;
        std::uniform_real_distribution<double> within(grid.edges[panel], grid.edges[panel + 1]);
        for (std::size_t k = 0; k < run; ++k) {
            z.push_back(k == 0 ? grid.edges[panel + 1] : within(rng));
            coordinates.push_back(q::panel_coordinate(grid, z.back()));
            ASSERT_EQ(coordinates.back().panel, panel);
        }
    }
    std::vector<std::uint32_t> order(z.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<double> out(z.size(), std::numeric_limits<double>::quiet_NaN());
    interpolant.at(coordinates.data(), coordinates.size(), order.data(), out.data());
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double one = interpolant.at(q::point_of(grid, z[i]));
        EXPECT_EQ(std::memcmp(&out[order[i]], &one, sizeof one), 0)
            << "z = " << z[i] << ": " << out[order[i]] << " against " << one;
    }
}

}  // namespace

namespace {

// A grid is checked when it is made: a z_max outside 0 < z <= 1100 is one
// clear std::domain_error (it was undefined behaviour, bad_alloc or a hang).
TEST(QuadratureGrid, ValidatesItsLargestRedshift)
{
    namespace q = dn_model::quadrature;
    const double inf = std::numeric_limits<double>::infinity();
    for (const double z_max : {inf, -inf, std::nan(""), -1.0, -0.5, 0.0, 1100.000001}) {
        try {
            q::grid_up_to(z_max);
            ADD_FAILURE() << z_max << " accepted";
        } catch (const std::domain_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("z must satisfy 0 < z <= 1100"), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    const q::Grid grid = q::grid_up_to(1100.0);
    EXPECT_GE(grid.edges.back(), 1100.0);
    EXPECT_EQ(q::place_of(grid, 1100.0).panel, grid.half_widths.size() - 1);
    std::vector<double> out(1);
    const double z[] = {std::nan("")};
    EXPECT_THROW(q::integrals_at(z, 1, out.data(), [](const q::Grid&, double*) {}),
                 std::domain_error);
}

}  // namespace
