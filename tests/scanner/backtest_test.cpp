// exponent_scanner --backtest: a row is the sweep a scan of the anchor runs.
#include "scanner/backtest.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "scanner/known_mersenne_primes.hpp"
#include "scanner/scan.hpp"
#include "test_support.hpp"

namespace {

const scanner::KnownMersennePrime& known(std::int64_t p)
{
    for (const scanner::KnownMersennePrime& prime : scanner::known_mersenne_primes) {
        if (prime.p == p)
            return prime;
    }
    throw std::runtime_error("not a known exponent");
}

// The end-to-end case file_anchor scans 2^127 - 1 with window 2.5 and 4001
// steps; its expected candidate file (expected/file_anchor.candidates, from
// the independent compute_expected.py) lists p = 127 twelve times.  So the
// next prime, 2^521 - 1, is not among them, and 127 is the nearest.
TEST(Backtest, RowAgreesWithTheScanOfTheSameAnchor)
{
    const scanner::BacktestRow row = scanner::backtest_pair(known(127), known(521), 2.5, 4001);
    EXPECT_EQ(row.p, 127);
    EXPECT_EQ(row.next_p, 521);
    EXPECT_FALSE(row.in_top);
    EXPECT_EQ(row.nearest_p, 127);
    EXPECT_EQ(row.relative_distance, (521.0 - 127.0) / 521.0);
    // omega(127) = 10.825..., D index 2; omega(521) = 13.758..., index 5,
    // beyond 10.825 + 2.5.
    EXPECT_FALSE(row.in_window);
    EXPECT_FALSE(row.on_d_index);
}

// Against itself, an anchor's exponent is found: its own record leads the list.
TEST(Backtest, AnAnchorFindsItself)
{
    const scanner::BacktestRow row =
        scanner::backtest_pair(known(136279841), known(136279841), 5.0, 80000);
    EXPECT_TRUE(row.in_window);
    EXPECT_TRUE(row.on_d_index);
    EXPECT_TRUE(row.in_top);
    EXPECT_EQ(row.nearest_p, 136279841);
    EXPECT_EQ(row.relative_distance, 0.0);
}

// Around 2^9689 - 1 the 12 candidates are 9689 itself and its neighbours
// 9686 to 9692, all composite (9691 = 11 * 881): none survives.
TEST(Backtest, NoSurvivorAroundAKnownPrimeWithCompositeNeighbours)
{
    const scanner::BacktestRow row = scanner::backtest_pair(known(9689), known(9941), 5.0, 80000);
    EXPECT_EQ(row.reported, 12);
    EXPECT_EQ(row.survivors, 0);
}

TEST(Backtest, SummaryCountsTheRows)
{
    const scanner::BacktestResult result = scanner::run_backtest({0.0, 999});  // the defaults
    EXPECT_EQ(result.window, 5.0);
    EXPECT_EQ(result.steps, 80000);
    ASSERT_EQ(result.rows.size(), 51u);
    int in_top = 0;
    int on_index = 0;
    int survivors = 0;
    for (std::size_t k = 0; k < result.rows.size(); ++k) {
        EXPECT_EQ(result.rows[k].p, scanner::known_mersenne_primes[k].p);
        EXPECT_EQ(result.rows[k].next_p, scanner::known_mersenne_primes[k + 1].p);
        in_top += result.rows[k].in_top ? 1 : 0;
        on_index += result.rows[k].on_d_index ? 1 : 0;
        EXPECT_EQ(result.rows[k].reported, 12);
        EXPECT_LE(result.rows[k].survivors, 12);
        survivors += result.rows[k].survivors;
    }
    EXPECT_EQ(result.reported_count, 51 * 12);
    EXPECT_EQ(result.survivor_count, survivors);
    EXPECT_EQ(result.in_top_count, in_top);
    EXPECT_EQ(result.on_d_index_count, on_index);

    scanner_test::CapturedOutput out;
    scanner::print_backtest(result, out.writer());
    const std::string text = out.text();
    EXPECT_NE(text.find("\nnext exponent among the top 12: " + std::to_string(in_top) + " of 51\n" +
                        "next exponent on the anchor's D index: " + std::to_string(on_index) +
                        " of 51\n"),
              std::string::npos)
        << text;
    char summary[96];
    std::snprintf(summary, sizeof summary, "candidates surviving the triage: %d of 612 (%.1f %%)\n",
                  survivors, 100.0 * survivors / 612);
    EXPECT_NE(text.find(summary), std::string::npos) << text;
}

}  // namespace
