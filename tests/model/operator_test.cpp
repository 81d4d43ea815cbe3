// D_n operator, Binet's formula and the prime index rule.
#include "editions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace dn_model;
using dn_model_test::FirstEdition;
using dn_model_test::MicroTuned;

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(FibonacciReal, ExactValuesOfBinetsFormulaInDoubles)
{
    // The doubles that (phi^n - (1/phi)^n cos(n pi)) / sqrt 5 yields, with the
    // rounding error that whole n carry (55 and 6765 are off in the last bits).
    struct Row {
        double n;
        double expected;
    };
    const Row rows[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {2.0, 1.0},
        {3.0, 2.0},
        {10.0, 55.000000000000014},
        {20.0, 6765.000000000005},
        {-1.0, 1.0},
        {-2.0, -1.0000000000000002},
        {0.5, 0.5688644810057831},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fibonacci_real(row.n), row.expected) << "n = " << row.n;
    }
}

TEST(FibonacciReal, WholeIndicesFollowTheIntegerSequence)
{
    // Against the integer recurrence: relative error of a few ulp only.
    double previous = 0.0;
    double current = 1.0;
    for (int n = 1; n <= 70; ++n) {
        EXPECT_NEAR(fibonacci_real(n), current, current * 1e-13) << "n = " << n;
        const double next = previous + current;
        previous = current;
        current = next;
    }
}

TEST(IndexRule, SelectsPrimesInsideTheDefinedRange)
{
    struct Row {
        double x;
        std::int32_t prime;
    };
    const Row rows[] = {
        {0.0, 2},   {0.99, 2},           {1.0, 3},    {49.0, 229}, {49.99, 229},
        {50.0, 2},  {123.4, 89},         {-1.0, 229}, {-0.5, 229}, {-49.5, 2},
        {-50.0, 2}, {2147483597.0, 223},  // the largest index of the rule: 47
    };
    for (const Row& row : rows) {
        EXPECT_EQ(prime_at_index(row.x), row.prime) << "x = " << row.x;
        EXPECT_EQ(micro_tuned::prime_product_index(row.x), row.prime) << "x = " << row.x;
        EXPECT_EQ(first_edition::prime_product_index(row.x, 0.0), static_cast<double>(row.prime))
            << "x = " << row.x;
    }
}

TEST(IndexRule, OutsideTheRangeWrapsAsATrueModuloAndNonFiniteSelectsTheFirstPrime)
{
    // Our extension: PRIMES[floor(x) mod 50], remainder >= 0; NaN and
    // infinities select PRIMES[0].  No undefined conversion happens (the
    // sanitizer build checks that).
    struct Row {
        double x;
        std::int32_t prime;
    };
    const Row rows[] = {
        {-51.0, 229},         // -51 mod 50 = 49
        {-50.5, 229},         // floor is -51
        {-100.0, 2},          // -100 mod 50 = 0
        {-127.0, 89},         // -127 mod 50 = 23
        {2147483598.0, 227},  // first index beyond the 32-bit rule: 48
        {4294967346.0, 211},  // 4294967346 mod 50 = 46
        {1e300, 31},          // the double 1e300 is 10 mod 50 (fmod is exact)
        {-1e300, 179},        // and its negative 40 mod 50
        {nan_value, 2},      {inf, 2}, {-inf, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(prime_at_index(row.x), row.prime) << "x = " << row.x;
    }
}

TEST(PrimeProductIndex, FirstEditionAddsItsArgumentsBeforeFlooring)
{
    EXPECT_EQ(first_edition::prime_product_index(49.0, 0.5), 229.0);
    EXPECT_EQ(first_edition::prime_product_index(49.6, 0.5), 2.0);
    EXPECT_EQ(first_edition::prime_product_index(60.0, 63.4), 89.0);
}

template <typename Edition>
class DnOperator : public ::testing::Test {
};
using Editions = ::testing::Types<FirstEdition, MicroTuned>;
TYPED_TEST_SUITE(DnOperator, Editions);

TYPED_TEST(DnOperator, TakesEveryIngredientAtNPlusBeta)
{
    // sqrt(phi * F_1 * 2^1 * P_1 * 1) = sqrt(phi * 1 * 2 * 3)
    EXPECT_EQ(TypeParam::D_n(1, 0, 1, 0, 1, 2), 3.115799084103365);
    // n and beta enter only through their sum
    EXPECT_EQ(TypeParam::D_n(0.25, 0.75, 1, 0, 1, 2), TypeParam::D_n(1, 0, 1, 0, 1, 2));
    // r^k scales the result: 4^0.5 = 2
    EXPECT_EQ(TypeParam::D_n(1, 0, 4, 0.5, 1, 2), 2.0 * 3.115799084103365);
}

TEST(DnOperator, EditionsDifferInTheRadicandBound)
{
    // The first edition bounds the radicand below by 1e-15 (a NaN radicand
    // included); the micro-tuned edition lets the square root speak.
    const double floor_value = 3.162277660168379e-08;  // sqrt(1e-15)
    EXPECT_EQ(first_edition::D_n(1, 0, 1, 0, 0, 2), floor_value);
    EXPECT_EQ(first_edition::D_n(1, 0, 1, 0, -1, 2), floor_value);
    EXPECT_EQ(first_edition::D_n(1, 0, 1, 0, nan_value, 2), floor_value);
    EXPECT_EQ(first_edition::D_n(1, 0, 9, 1, 0, 2), 9.0 * floor_value);

    EXPECT_EQ(micro_tuned::D_n(1, 0, 1, 0, 0, 2), 0.0);
    EXPECT_TRUE(std::isnan(micro_tuned::D_n(1, 0, 1, 0, -1, 2)));
    EXPECT_TRUE(std::isnan(micro_tuned::D_n(1, 0, 1, 0, nan_value, 2)));
}

TEST(DnOperator, NonFiniteIndexGivesADefinedResult)
{
    // A NaN index reaches the prime table through the index rule; the value
    // is NaN (micro-tuned) or the bound (first edition), never a crash.
    EXPECT_TRUE(std::isnan(micro_tuned::D_n(nan_value, 0, 1, 0, 1, 2)));
    EXPECT_EQ(first_edition::D_n(nan_value, 0, 1, 0, 1, 2), 3.162277660168379e-08);
}

}  // namespace
