// Lattice coordinates, the built-in D_n value and the resonance score.
#include "scanner/lattice.hpp"

#include "dn_common/same_double.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using scanner::lattice_point;
using scanner::LatticePoint;
using scanner::phi;
using scanner::phi_squared;
using scanner::pi;

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

TEST(Lattice, DIndexTable)
{
    // floor(omega) modulo 8, truncated; below 1, NaN and infinities give 0.
    const struct {
        double omega;
        std::int32_t d_index;
    } cases[] = {
        {0.0, 0},  {0.999, 0},     {1.0, 1},
        {2.5, 2},  {7.0, 7},       {7.999, 7},
        {8.0, 0},  {8.5, 0},       {9.0, 1},
        {15.2, 7}, {16.0, 0},      {39.68, 7},
        {-0.5, 0}, {-1.0, 0},      {-7.5, 0},
        {-9.0, 0}, {nan_value, 0}, {inf, 0},
        {-inf, 0}, {1e300, 0},     {4503599627370503.0, 7},  // 2^52 + 7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.omega);
        const LatticePoint point = lattice_point(c.omega);
        EXPECT_EQ(point.d_index, c.d_index);
        EXPECT_EQ(point.d_number, c.d_index + 1);
        EXPECT_EQ(scanner::lattice_d_index(std::floor(c.omega)), c.d_index);
    }
}

TEST(Lattice, DIndexAgreesWithTruncatedFmodAcrossTwoToThe53)
{
    // The D index takes the remainder of floor(omega) in integer arithmetic
    // below 2^53: the same as fmod(floor(omega), 8) truncated, there and
    // beyond, for either sign and at the integer-range boundaries.
    const auto by_fmod = [](double f) {
        const double m = std::fmod(f, 8.0);
        return m >= 1.0 ? static_cast<std::int32_t>(m) : 0;
    };
    for (const double base : {0.0, 0x1p31, 0x1p52, 0x1p53, 0x1p54, 0x1p56, 0x1p63, 0x1p64}) {
        for (int k = -20; k <= 20; ++k) {
            for (const double f : {base + k, -(base + k), std::nextafter(base + k, 0.0)}) {
                SCOPED_TRACE(f);
                EXPECT_EQ(scanner::lattice_d_index(std::floor(f)), by_fmod(std::floor(f)));
            }
        }
    }
}

TEST(Lattice, ThetaAndDRealAgreeWithFmodBitForBit)
{
    // theta and d_real take the remainders without fmod below 2^53; their
    // bits, signed zeros included, must be fmod's.
    for (const double base : {0.0, 0x1p-1070, 0.75, 7.5, 39.681393494792, 0x1p40, 0x1p52, 0x1p53,
                              0x1p60, inf, nan_value}) {
        for (const double omega :
             {base, -base, std::nextafter(base, 0.0), base + 8.0, -std::nextafter(base, inf)}) {
            SCOPED_TRACE(omega);
            const LatticePoint point = lattice_point(omega);
            EXPECT_TRUE(dn::same_double(point.theta, std::fmod(omega, 1.0) * pi));
            EXPECT_TRUE(dn::same_double(point.d_real, std::fmod(omega, 8.0) + 1.0));
        }
    }
}

TEST(Lattice, OmegaSevenAndAHalfClampsGoldenToPhiSquared)
{
    const LatticePoint point = lattice_point(7.5);
    EXPECT_EQ(point.d_index, 7);
    EXPECT_EQ(point.d_number, 8);
    EXPECT_EQ(point.theta, 0.5 * pi);  // exact: fmod(7.5, 1) = 0.5
    EXPECT_EQ(point.phase, pi);        // exact: 0.5 * 2 pi
    EXPECT_EQ(point.d_real, 8.5);
    EXPECT_EQ(point.golden, phi_squared);  // raw 2.69 clamped
    // radius = phi^2 - 2 at phase pi, resonance = 1 / (phi^2 - 2) = phi;
    // 6 decimals as stated for this point, the rest within a few ulp.
    EXPECT_NEAR(point.radius, 0.618034, 5e-7);
    EXPECT_NEAR(point.radius, phi_squared - 2.0, 1e-15);
    EXPECT_NEAR(point.resonance, 1.618034, 5e-7);
}

TEST(Lattice, OmegaFourAndAHalfStaysBelowTheClamp)
{
    const LatticePoint point = lattice_point(4.5);
    EXPECT_EQ(point.d_index, 4);
    EXPECT_EQ(point.d_number, 5);
    EXPECT_EQ(point.d_real, 5.5);
    EXPECT_NEAR(point.golden, 2.614267, 5e-7);
    EXPECT_LT(point.golden, phi_squared);
    EXPECT_NEAR(point.radius, 0.614267, 5e-7);
    EXPECT_NEAR(point.radius, point.golden - 2.0, 1e-15);  // phase pi again
}

TEST(Lattice, ClampActsFromDRealAbout5Point568)
{
    // Raw golden term (1 - phi^-d) phi^2 + 1/d rises through phi^2 between
    // d_real = 5.567 and 5.569 (omega = 4.567 and 4.569).
    EXPECT_LT(lattice_point(4.567).golden, phi_squared);
    EXPECT_EQ(lattice_point(4.569).golden, phi_squared);
    EXPECT_NEAR(lattice_point(4.0).golden, 2.5819660112501057,
                1e-15);  // d_real 5: (1 - phi^-5) phi^2 + 0.2
    EXPECT_EQ(lattice_point(5.0).golden, phi_squared);
}

TEST(Lattice, OmegaZero)
{
    const LatticePoint point = lattice_point(0.0);
    EXPECT_EQ(point.d_index, 0);
    EXPECT_EQ(point.d_number, 1);
    EXPECT_EQ(point.theta, 0.0);
    EXPECT_EQ(point.phase, 0.0);
    EXPECT_EQ(point.d_real, 1.0);
    EXPECT_EQ(point.golden, 2.0);  // (1 - 1/phi) phi^2 + 1 = (phi^2 - phi) + 1 = 2
    EXPECT_EQ(point.radius, 2.0);
    EXPECT_EQ(point.resonance, 0.5);
    EXPECT_EQ(scanner::dn_builtin(point.d_number, point.radius, 0.0), 0.0);
}

TEST(Lattice, NegativeOmega)
{
    // omega = -2.25: floor -3, theta = -0.25 pi (sign of omega), phase
    // 0.75 * 2 pi, d_real = -1.25 whose raw golden term is negative, so the
    // lower clamp 1.0 acts and the radius is |e^(i phase)| = 1.
    const LatticePoint point = lattice_point(-2.25);
    EXPECT_EQ(point.d_index, 0);
    EXPECT_EQ(point.theta, -0.25 * pi);
    EXPECT_EQ(point.phase, 0.75 * scanner::two_pi);
    EXPECT_EQ(point.d_real, -1.25);
    EXPECT_EQ(point.golden, 1.0);
    EXPECT_NEAR(point.radius, 1.0, 1e-15);
    EXPECT_TRUE(std::isnan(scanner::dn_builtin(point.d_number, point.radius, -2.25)));
}

TEST(Lattice, NotANumberGivesPhiSquaredGolden)
{
    const LatticePoint point = lattice_point(nan_value);
    EXPECT_EQ(point.d_index, 0);
    EXPECT_EQ(point.golden, phi_squared);  // NaN raw value becomes phi^2
    EXPECT_TRUE(std::isnan(point.radius));
}

TEST(DnBuiltin, Values)
{
    // k = 8: sqrt(256 * 9 phi * 10 * omega) * r^(9/8) = sqrt(23040 phi) at omega = r = 1.
    EXPECT_DOUBLE_EQ(scanner::dn_builtin(8, 1.0, 1.0), std::sqrt(23040.0 * phi));
    // k = 3, r = 0.5, omega = 2: sqrt(8 * 4 phi * 5 * 2) * 0.5^(4/8).
    EXPECT_DOUBLE_EQ(scanner::dn_builtin(3, 0.5, 2.0), std::sqrt(320.0 * phi) * std::sqrt(0.5));
    EXPECT_EQ(scanner::dn_builtin(1, 2.0, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(scanner::dn_builtin(5, 1.0, -1.0)));
}

TEST(DnBuiltin, ExtremeKHasNoOverflow)
{
    // The sums k + 1 and k + 2 are formed wide; 2^k overflows to infinity or
    // underflows to 0 as IEEE arithmetic says.
    EXPECT_TRUE(std::isinf(scanner::dn_builtin(2147483647, 1.0, 1.0)));
    EXPECT_EQ(scanner::dn_builtin(-2147483647 - 1, 2.0, 1.0), 0.0);
}

TEST(ResonanceScore, AnchorAgainstItself)
{
    // All differences 0: score = 1 + 0.45 Dn / (Dn + 1).
    for (double omega : {39.68, 4.5, 0.25, 0.0}) {
        SCOPED_TRACE(omega);
        const LatticePoint anchor = lattice_point(omega);
        const double dn = scanner::dn_builtin(anchor.d_number, anchor.radius, omega);
        EXPECT_DOUBLE_EQ(scanner::resonance_score(anchor, omega, dn, anchor, omega),
                         1.0 + 0.45 * dn / (dn + 1.0));
    }
}

TEST(ResonanceScore, FoldsOfThetaAndFraction)
{
    // Point -0.75 against anchor 0.5: dtheta = |-0.75 pi - 0.5 pi| = 1.25 pi,
    // folded to 0.75 pi; df = |-0.75 - 0.5| = 1.25, folded to 1 - 1.25 = -0.25
    // (the fold can leave a negative df); Dn = 1 gives 0.5 * 0.45.
    const LatticePoint point = lattice_point(-0.75);
    const LatticePoint anchor = lattice_point(0.5);
    const double dr = std::fabs(point.resonance - anchor.resonance);
    const double expected = 0.225 + (0.2 / 0.75 + (0.3 / (dr + 1.0) + 0.5 / 1.75));
    EXPECT_NEAR(scanner::resonance_score(point, -0.75, 1.0, anchor, 0.5), expected, 1e-15);

    // Point 0.9 against anchor 0.1: dtheta 0.8 pi stays (not above pi),
    // df = 0.8 is folded to 0.2.
    const LatticePoint p9 = lattice_point(0.9);
    const LatticePoint a1 = lattice_point(0.1);
    const double dr9 = std::fabs(p9.resonance - a1.resonance);
    const double expected9 = 0.225 + (0.2 / 1.2 + (0.3 / (dr9 + 1.0) + 0.5 / 1.8));
    EXPECT_NEAR(scanner::resonance_score(p9, 0.9, 1.0, a1, 0.1), expected9, 1e-15);
}

TEST(ResonanceScore, PluginValuesEnterUnchanged)
{
    const LatticePoint anchor = lattice_point(4.5);
    EXPECT_TRUE(std::isnan(scanner::resonance_score(anchor, 4.5, nan_value, anchor, 4.5)));
    EXPECT_TRUE(std::isnan(scanner::resonance_score(anchor, 4.5, inf, anchor, 4.5)));  // inf / inf
    // Dn = -2.5: Dn / (Dn + 1) = 5/3, beyond the usual 0.45 ceiling.
    EXPECT_DOUBLE_EQ(scanner::resonance_score(anchor, 4.5, -2.5, anchor, 4.5), 0.75 + 1.0);
}

}  // namespace
