// exp_cr_array against exp_cr, bit for bit, on both of its paths: four
// lanes side by side (where the processor has AVX2 and FMA) and element by
// element.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "detail.hpp"
#include "portable_math.hpp"
#include "random_arguments.hpp"
#include "same_double_assertion.hpp"

namespace {

namespace detail = portable_math::detail;
using portable_math_test::same_double;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

class ExpCrArray : public ::testing::TestWithParam<detail::ArrayPath> {
protected:
    void SetUp() override
    {
        if (GetParam() == detail::ArrayPath::four_lanes &&
            !detail::exp_cr_array_four_lanes_supported()) {
            GTEST_SKIP() << "the processor lacks AVX2 or FMA";
        }
    }

    // Whether exp_cr_array on x[0..n) gives exp_cr's bits and writes
    // nothing past out[n - 1]; adds to `by_lanes` how many values the four
    // lanes decided.
    ::testing::AssertionResult matches_exp_cr(const double* x, std::size_t n, std::size_t& by_lanes)
    {
        std::vector<double> out(n + 1, 12345.0);
        by_lanes += detail::exp_cr_array(GetParam(), x, n, out.data());
        for (std::size_t i = 0; i < n; ++i) {
            ::testing::AssertionResult same = same_double(portable_math::exp_cr(x[i]), out[i]);
            if (!same) {
                return same << " at " << std::hexfloat << x[i] << " (element " << i << " of " << n
                            << ")";
            }
        }
        if (out[n] != 12345.0) {
            return ::testing::AssertionFailure() << "wrote past the end of " << n;
        }
        return ::testing::AssertionSuccess();
    }
};

// Special cases, the edges of the quick phase's range (results near the
// overflow and subnormal thresholds, subnormal results, underflow), tiny
// arguments and a hardest-to-round one, in every window of length 0 to 9,
// so that each sits in every lane and in tails of every length.
TEST_P(ExpCrArray, EdgeArgumentsInEveryLaneAndTail)
{
    const double edges[] = {
        0.0,
        -0.0,
        0x1p-1074,
        -0x1p-1074,
        1e-300,
        0x1p-54,
        -0x1p-55,
        0x1.fffffffffffffp-55,
        7.5417527749959590085206221e-10,
        -7.5417527749959590085206221e-10,
        1.0,
        -1.0,
        inf,
        -inf,
        nan,
        -nan,
        709.78,
        709.782712893384,
        709.79,
        710.0,
        0x1.63p9,
        -707.7,
        -707.71,
        -707.8,
        -708.3,
        -708.4,
        -708.5,
        -745.13,
        -745.1332191019412,
        -745.2,
        -746.0,
        -746.5,
        0x1.62e42fefa39efp-1,
        1e308,
        -1e308,
        0.5,
        -0.25,
        100.0,
    };
    constexpr std::size_t count = sizeof edges / sizeof edges[0];
    std::size_t by_lanes = 0;
    for (std::size_t n = 0; n <= 9; ++n) {
        for (std::size_t start = 0; start + n <= count; ++start) {
            ASSERT_TRUE(matches_exp_cr(edges + start, n, by_lanes));
        }
    }
}

// Random arguments over the whole range of results, the last round mixed
// with small ones (which the four lanes leave to exp_cr); the lanes must
// decide all but the subnormal results, the small arguments and about one
// in a thousand undecided roundings.
TEST_P(ExpCrArray, RandomArgumentsOverTheWholeRange)
{
    random_arguments::Generator g(38);
    std::vector<double> x(1 << 20);
    std::size_t total = 0;
    std::size_t by_lanes = 0;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = round == 2 && i % 5 == 0 ? std::ldexp(g.uniform(-1.0, 1.0), -int(g.next() % 70))
                                            : g.uniform(-745.5, 710.0);
        }
        const std::size_t n = x.size() - static_cast<std::size_t>(round);
        ASSERT_TRUE(matches_exp_cr(x.data(), n, by_lanes));
        total += n;
    }
    const bool lanes =
        GetParam() == detail::ArrayPath::four_lanes ||
        (GetParam() == detail::ArrayPath::automatic && detail::exp_cr_array_four_lanes_supported());
    if (!lanes) {
        EXPECT_EQ(by_lanes, 0u);
    } else {
        EXPECT_GT(static_cast<double>(by_lanes), 0.95 * static_cast<double>(total));
    }
}

// out may be x itself.
TEST_P(ExpCrArray, InPlace)
{
    random_arguments::Generator g(7);
    std::vector<double> x(37);
    for (double& v : x) {
        v = g.uniform(-50.0, 50.0);
    }
    x[5] = nan;
    x[30] = -745.0;
    std::vector<double> y = x;
    detail::exp_cr_array(GetParam(), y.data(), y.size(), y.data());
    for (std::size_t i = 0; i < x.size(); ++i) {
        EXPECT_TRUE(same_double(portable_math::exp_cr(x[i]), y[i])) << std::hexfloat << x[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, ExpCrArray,
                         ::testing::Values(detail::ArrayPath::automatic, detail::ArrayPath::scalar,
                                           detail::ArrayPath::four_lanes),
                         [](const ::testing::TestParamInfo<detail::ArrayPath>& info) {
                             switch (info.param) {
                                 case detail::ArrayPath::scalar:
                                     return "scalar";
                                 case detail::ArrayPath::four_lanes:
                                     return "four_lanes";
                                 default:
                                     return "automatic";
                             }
                         });

}  // namespace
