// Least-squares line fit in both editions.
#include "editions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using dn_model_test::FirstEdition;
using dn_model_test::MicroTuned;

template <typename Edition>
class LineFit : public ::testing::Test {
};
using Editions = ::testing::Types<FirstEdition, MicroTuned>;
TYPED_TEST_SUITE(LineFit, Editions);

TYPED_TEST(LineFit, PointsOnALineAreFittedExactly)
{
    std::array<double, 14> x{};
    std::array<double, 14> y{};
    for (int i = 0; i < 14; ++i) {
        x[i] = i;
        y[i] = 2.0 * i + 1.0;
    }
    const auto r = TypeParam::linear_regression(x.data(), y.data(), 14);
    EXPECT_EQ(r.slope, 2.0);
    EXPECT_EQ(r.intercept, 1.0);
    EXPECT_EQ(r.r_squared, 1.0);
    EXPECT_EQ(r.std_err, 0.0);
}

TYPED_TEST(LineFit, StandardErrorDividesByNMinusTwo)
{
    // Residuals +1, -1, 0 ... 0, -1, +1 on x = 0..13 are orthogonal to 1 and
    // x, so the fit is still y = 2x + 1 and SSres = 4: std_err = sqrt(4/12).
    std::array<double, 14> x{};
    std::array<double, 14> y{};
    for (int i = 0; i < 14; ++i) {
        x[i] = i;
        y[i] = 2.0 * i + 1.0;
    }
    y[0] += 1.0;
    y[1] -= 1.0;
    y[12] -= 1.0;
    y[13] += 1.0;
    const auto r = TypeParam::linear_regression(x.data(), y.data(), 14);
    EXPECT_NEAR(r.slope, 2.0, 1e-14);
    EXPECT_NEAR(r.intercept, 1.0, 1e-13);
    EXPECT_NEAR(r.std_err, std::sqrt(4.0 / 12.0), 1e-14);
    // SStot = sum (y - ybar)^2 with ybar = 14: 4 * 227.5 + 4 (the residuals
    // add 2 * (1 * -13 - 1 * -11 - 1 * 11 + 1 * 13) = 0 and their squares 4).
    EXPECT_NEAR(r.r_squared, 1.0 - 4.0 / 914.0, 1e-14);
}

TYPED_TEST(LineFit, SmallCounts)
{
    // n <= 0 reads nothing (null arrays are fine): NaN fields and a std_err
    // of -0.0, the square root of 0 / (n - 2).
    for (int n : {0, -1, -7}) {
        const auto r = TypeParam::linear_regression(nullptr, nullptr, n);
        EXPECT_TRUE(std::isnan(r.slope)) << n;
        EXPECT_TRUE(std::isnan(r.intercept)) << n;
        EXPECT_TRUE(std::isnan(r.r_squared)) << n;
        EXPECT_EQ(r.std_err, 0.0) << n;
        EXPECT_TRUE(std::signbit(r.std_err)) << n;
    }

    const double x1[] = {3.0};
    const double y1[] = {5.0};
    const auto one = TypeParam::linear_regression(x1, y1, 1);
    EXPECT_TRUE(std::isnan(one.slope));
    EXPECT_TRUE(std::isnan(one.intercept));
    EXPECT_TRUE(std::isnan(one.r_squared));
    EXPECT_TRUE(std::isnan(one.std_err));

    // Two points: the line through them; an exact fit leaves SSres = 0 and
    // std_err = sqrt(0 / 0) = NaN.
    const double x2[] = {0.0, 1.0};
    const double y2[] = {1.0, 3.0};
    const auto two = TypeParam::linear_regression(x2, y2, 2);
    EXPECT_EQ(two.slope, 2.0);
    EXPECT_EQ(two.intercept, 1.0);
    EXPECT_EQ(two.r_squared, 1.0);
    EXPECT_TRUE(std::isnan(two.std_err));
}

TYPED_TEST(LineFit, TwoPointsWithARoundingResidueGiveInfiniteStandardError)
{
    // Through (0.1, 0.3) and (0.7, 1.1) the fitted line misses the points by
    // rounding error, so SSres > 0 and SSres / 0 is +infinity.
    const double x[] = {0.1, 0.7};
    const double y[] = {0.3, 1.1};
    const auto r = TypeParam::linear_regression(x, y, 2);
    EXPECT_NEAR(r.slope, 0.8 / 0.6, 1e-14);
    EXPECT_TRUE(std::isinf(r.std_err) && r.std_err > 0.0);
}

TYPED_TEST(LineFit, PowerLawsOfTheModelFitTheirExponents)
{
    // ln(G(z)/G(0)) and ln(c(z)/c(0)) against ln(1+z) over the reports'
    // fourteen redshifts are straight lines of slope alpha + beta and
    // gamma * alpha.
    const double z[14] = {0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.5};
    const auto p = TypeParam::params();
    double x[14];
    double yG[14];
    double yc[14];
    for (int i = 0; i < 14; ++i) {
        x[i] = std::log(1.0 + z[i]);
        yG[i] = std::log(TypeParam::G_z(z[i], p) / TypeParam::G_z(0.0, p));
        yc[i] = std::log(TypeParam::c_z(z[i], p) / TypeParam::c_z(0.0, p));
    }
    const auto G = TypeParam::linear_regression(x, yG, 14);
    const auto c = TypeParam::linear_regression(x, yc, 14);
    EXPECT_NEAR(G.slope, 0.700994, 1e-12);
    EXPECT_NEAR(G.r_squared, 1.0, 1e-12);
    EXPECT_NEAR(c.slope, 0.3380031867, 1e-12);
    EXPECT_NEAR(c.r_squared, 1.0, 1e-12);
}

}  // namespace
