// pow_cr, log10_cr, exp_cr and log_cr against correctly rounded results
// computed in Python (reference_values.py), and how often the C runtime's
// functions differ from them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "portable_math.hpp"
#include "same_double.hpp"
#include "reference_values.hpp"

namespace {

using portable_math_test::is_same_double;

// Rows where the runtime's function differs from the correctly rounded
// value, by group of arguments.
void print_runtime_differences(const char* function, const std::map<std::string, int>& differ,
                               const std::map<std::string, int>& rows)
{
    for (const auto& [group, count] : rows) {
        // A group enters differ only at its first difference, so a missing key means 0. Looping
        // over rows instead of differ keeps groups with full agreement in the printout.
        const auto found = differ.find(group);
        std::printf("[ runtime  ] %s: %d of %d \"%s\" rows not correctly rounded\n", function,
                    found == differ.end() ? 0 : found->second, count, group.c_str());
    }
}

TEST(PowCr, MatchesIndependentReferenceValues)
{
    std::map<std::string, int> rows;
    std::map<std::string, int> runtime_differs;
    int mismatches = 0;
    for (const auto& row : reference_values::pow_rows) {
        const double got = portable_math::pow_cr(row.x, row.y);
        ++rows[row.group];
        // The && raises mismatches only for a differing row, and for each one even after printing
        // stops: 25 bad rows give 20 detailed failures, and the check after the loop still reports
        // 25.
        if (!is_same_double(row.expected, got) && ++mismatches <= 20) {
            ADD_FAILURE() << "pow(" << std::hexfloat << row.x << ", " << row.y << ") = " << got
                          << ", expected " << row.expected << " (" << row.group << ")";
        }
        // The runtime's differences are only counted for the printout and never fail the test,
        // since they depend on the C library in use.
        if (!is_same_double(row.expected, std::pow(row.x, row.y))) {
            ++runtime_differs[row.group];
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << reference_values::pow_rows.size() << " rows";
    print_runtime_differences("std::pow", runtime_differs, rows);
}

// The same procedure as the pow test for functions of one argument. Rows needs size() and elements
// with x, expected and group.
template <typename Rows, typename Function, typename Runtime>
void check_unary(const char* name, const Rows& table, Function function, Runtime runtime)
{
    std::map<std::string, int> rows;
    std::map<std::string, int> runtime_differs;
    int mismatches = 0;
    for (const auto& row : table) {
        const double got = function(row.x);
        ++rows[row.group];
        if (!is_same_double(row.expected, got) && ++mismatches <= 20) {
            ADD_FAILURE() << name << "(" << std::hexfloat << row.x << ") = " << got << ", expected "
                          << row.expected << " (" << row.group << ")";
        }
        if (!is_same_double(row.expected, runtime(row.x))) {
            ++runtime_differs[row.group];
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << table.size() << " rows";
    // The temporary string lives until the call returns, so the pointer from c_str() stays valid
    // while it is printed.
    print_runtime_differences((std::string("std::") + name).c_str(), runtime_differs, rows);
}

TEST(Log10Cr, MatchesIndependentReferenceValues)
{
    // std::log10 is overloaded, so its bare name could not be deduced as Runtime; the lambda picks
    // the double version.
    check_unary("log10", reference_values::log10_rows, portable_math::log10_cr,
                [](double x) { return std::log10(x); });
}

TEST(ExpCr, MatchesIndependentReferenceValues)
{
    check_unary("exp", reference_values::exp_rows, portable_math::exp_cr,
                [](double x) { return std::exp(x); });
}

TEST(LogCr, MatchesIndependentReferenceValues)
{
    // The name appears as log(x) in failures and as std::log in the runtime summary, so it must
    // match both functions passed.
    check_unary("log", reference_values::log_rows, portable_math::log_cr,
                [](double x) { return std::log(x); });
}

}  // namespace
