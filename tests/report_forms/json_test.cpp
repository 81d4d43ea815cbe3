/*
 * Checks how doubles pass into JSON and back: report::number makes the value, json_text writes it
 * with a final newline, and Json::parse reads it again. NaN and the infinities must become null,
 * while finite values must survive unchanged. A regression record must keep its keys in a fixed
 * order.
 */
#include "report_json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(ReportJson, NonFiniteNumbersAreNull)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (const double v : {std::nan(""), -std::nan(""), inf, -inf}) {
        EXPECT_TRUE(report::number(v).is_null()) << v;
    }
    EXPECT_EQ(report::json_text(report::number(-inf)), "null\n");
}

// Every double reads back bit for bit from the written text.
TEST(ReportJson, NumbersReadBackToTheSameDouble)
{
    const double cases[] = {0.1,
                            1.0 / 3.0,
                            33.108,
                            6.626e-34,
                            299792458.0,
                            -0.0,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            std::nextafter(1.0, 2.0),
                            1.2912345678901234};
    for (const double v : cases) {
        const std::string text = report::json_text(report::number(v));
        const double back = report::Json::parse(text).get<double>();
        // The bytes are compared because == would accept 0.0 for the -0.0 case.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
    EXPECT_EQ(report::json_text(report::number(0.1)), "0.1\n");
}

TEST(ReportJson, RegressionKeysInOrder)
{
    // The NaN shows that the fields follow the same null rule.
    const report::Json j = report::regression({1.5, -2.0, 0.25, std::nan("")});
    EXPECT_EQ(j.dump(), R"({"slope":1.5,"intercept":-2.0,"r_squared":0.25,"std_err":null})");
}

}  // namespace
