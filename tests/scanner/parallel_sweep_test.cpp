// The sweep on several threads against the sweep on one and the literal
// sweep that builds and offers every point: the index ranges found by
// arithmetic, the chunk filter on record sequences full of ties and NaN,
// byte-identical lists and output for drawn anchors, windows and steps, the
// widened ranking, and a plug-in that must be called as in a serial sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "scanner/anchor.hpp"
#include "scanner/lattice.hpp"
#include "scanner/plugin.hpp"
#include "scanner/scan.hpp"
#include "scanner/sweep_plan.hpp"
#include "test_support.hpp"

namespace {

using scanner::Candidate;
using scanner::CandidateList;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr unsigned thread_counts[] = {1, 2, 7};

std::time_t fixed_clock() { return 1000; }

scanner::AnchorEstimate numeric_anchor(double omega)
{
    scanner::AnchorEstimate anchor;
    anchor.omega = omega;
    anchor.p = omega > 0.0 ? scanner::exponent_from_omega(omega) : 0;
    return anchor;
}

bool same_list(const CandidateList& a, const CandidateList& b)
{
    return a.count == b.count && a.beyond_64_bits == b.beyond_64_bits &&
           std::memcmp(a.slots.data(), b.slots.data(), sizeof a.slots) == 0;
}

struct Sweep {
    CandidateList list;
    std::string output;
};

Sweep sweep(double omega, double window, std::int32_t steps, unsigned threads,
            scanner::SweepMode mode, const scanner::DnPlugin& plugin = scanner::DnPlugin())
{
    scanner_test::CapturedOutput out;
    Sweep result;
    result.list = scanner::scan_window(numeric_anchor(omega), scanner::lattice_point(omega), window,
                                       steps, plugin, out.writer(), fixed_clock, threads, mode);
    result.output = out.text();
    return result;
}

// --- the index ranges ----------------------------------------------------

TEST(PlanIndexRanges, HoldExactlyThePointsATestOfEachKeeps)
{
    const struct {
        double omega, w;
        std::int32_t n;
        bool arithmetic;
    } cases[] = {
        {39.681393494792, 5.0, 80000, true},  // the default anchor
        {4.798774776669, 5.0, 20001, true},
        {0.3, 5.0, 10000, true},      // below zero, then index 0 in [0, 1) and [8, 9)
        {7.999999, 0.5, 5000, true},  // the anchor at an index edge
        {12.25, 40.0, 100000, true},  // many stretches
        {39.5, 1e-9, 1000, true},     // every point in one stretch
        {500.0, 3000.0, 1000, true},  // six units between points: most stretches empty
        {-3.0, 9.0, 3000, true},      // a negative anchor
        {2.0, 1.0, 1001, true},       // points on the integers 1, 2 and 3
        {1e16, 5.0, 1000, false},     // beyond 2^52: every point tested
        {4.5, inf, 1000, false},      // NaN points
        {4.5, nan, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.omega);
        const std::int32_t d = scanner::lattice_point(c.omega).d_index;
        const scanner::IndexPlan plan = scanner::plan_index_ranges(c.omega, c.w, c.n, d);
        EXPECT_EQ(plan.arithmetic, c.arithmetic);
        if (!plan.arithmetic)
            continue;
        std::vector<bool> planned(static_cast<std::size_t>(c.n), false);
        std::int32_t previous_end = 0;
        for (const scanner::IndexRange& range : plan.ranges) {
            EXPECT_LE(previous_end, range.begin);
            EXPECT_LT(range.begin, range.end);
            previous_end = range.end;
            for (std::int32_t j = range.begin; j < range.end; ++j)
                planned[static_cast<std::size_t>(j)] = true;
        }
        std::size_t differ = 0;
        for (std::int32_t j = 0; j < c.n; ++j) {
            const double omega = scanner::sweep_omega(c.omega, c.w, c.n, j);
            const bool kept = omega > 0.0 && scanner::lattice_d_index(std::floor(omega)) == d;
            differ += kept != planned[static_cast<std::size_t>(j)] ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u);
    }
}

// --- the chunk filter ----------------------------------------------------

// Scores from a handful of values, so that runs of equal scores are long,
// with NaN now and then; the others spread.
double drawn_score(std::mt19937_64& random)
{
    static constexpr double common[] = {0.5, 0.75, 1.0, 1.0, 1.25, 1.5, 2.0};
    const auto choice = random() % 64;
    if (choice < 40)
        return common[choice % 7];
    if (choice < 43)
        return nan;
    return std::uniform_real_distribution<double>(0.0, 2.0)(random);
}

TEST(ChunkFilter, KeptRecordsOfferedInOrderLeaveTheListOfEveryOffer)
{
    std::mt19937_64 random(38);
    std::size_t offered_in_all = 0;
    std::size_t kept_in_all = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        SCOPED_TRACE(trial);
        const auto length = static_cast<std::size_t>(random() % 400);
        std::vector<Candidate> records;
        for (std::size_t i = 0; i < length; ++i)
            records.push_back(
                {static_cast<double>(i), drawn_score(random), 0.0, static_cast<std::int64_t>(i)});
        const Candidate anchor{-1.0, drawn_score(random), 0.0, -1};

        CandidateList every;
        every.slots[0] = anchor;
        every.count = 1;
        for (const Candidate& record : records)
            scanner::offer_candidate(every, record);

        // A seed of some records (and the anchor), as the sweep takes those
        // near the anchor; chunks of drawn lengths.
        scanner::ScoreFloor seed;
        seed.add(anchor.score);
        for (const Candidate& record : records) {
            if (random() % 4 == 0)
                seed.add(record.score);
        }
        CandidateList chunked;
        chunked.slots[0] = anchor;
        chunked.count = 1;
        std::size_t at = 0;
        while (at < records.size()) {
            const std::size_t size = 1 + static_cast<std::size_t>(random() % 120);
            scanner::ChunkFilter filter(seed.floor());
            std::vector<Candidate> kept;
            for (std::size_t i = at; i < std::min(records.size(), at + size); ++i) {
                if (filter.keeps(records[i].score))
                    kept.push_back(records[i]);
            }
            for (const Candidate& record : kept)
                scanner::offer_candidate(chunked, record);
            offered_in_all += std::min(records.size(), at + size) - at;
            kept_in_all += kept.size();
            at += size;
        }
        ASSERT_TRUE(same_list(every, chunked));
    }
    // The filter leaves most records out (else it would prove nothing).
    EXPECT_LT(kept_in_all * 2, offered_in_all);
}

// --- whole sweeps --------------------------------------------------------

struct Drawn {
    double omega, window;
    std::int32_t steps;
};

// Anchors over the whole lattice (negative ones, index edges, beyond 64-bit
// exponents), windows from tiny to wide and the ones that mean 5, steps
// around the defaults' edges and up to some hundred thousand.
std::vector<Drawn> drawn_sweeps()
{
    std::mt19937_64 random(20270104);
    std::uniform_real_distribution<double> omega(-2.0, 95.0);
    const double windows[] = {5.0, 0.5, 1e-6, 0.0, -1.0, 12.0, 40.0};
    const std::int32_t steps[] = {999, 1000, 2001, 4001, 30011, 80000, 150001};
    std::vector<Drawn> sweeps{
        {39.681393494792, 5.0, 80000},  // the default anchor's omega
        {39.5, 5.0, 1001},              // a grid point on the anchor: a tie with its record
        {8.0, 2.0, 4001},               // the anchor on an integer
        {0.5, nan, 1000},               // NaN points on index 0: NaN scores
        {91.45, 5.0, 1000},             // beyond 64-bit exponents
    };
    for (int i = 0; i < 40; ++i) {
        const double w = random() % 3 == 0
                             ? windows[random() % 7]
                             : std::uniform_real_distribution<double>(0.01, 20.0)(random);
        sweeps.push_back({omega(random), w, steps[random() % 7]});
    }
    return sweeps;
}

TEST(ParallelSweep, EveryThreadCountGivesTheBytesOfTheLiteralSweep)
{
    for (const Drawn& d : drawn_sweeps()) {
        SCOPED_TRACE(testing::Message() << d.omega << " " << d.window << " " << d.steps);
        const Sweep literal = sweep(d.omega, d.window, d.steps, 1, scanner::SweepMode::full_points);
        for (const unsigned threads : thread_counts) {
            SCOPED_TRACE(threads);
            const Sweep chunked =
                sweep(d.omega, d.window, d.steps, threads, scanner::SweepMode::index_first);
            EXPECT_TRUE(same_list(chunked.list, literal.list));
            EXPECT_EQ(chunked.output, literal.output);
        }
    }
}

TEST(ParallelSweep, WidenedRankingIsTheSameOnEveryThreadCount)
{
    const scanner::DnPlugin built_in;
    for (const Drawn& d : drawn_sweeps()) {
        SCOPED_TRACE(testing::Message() << d.omega << " " << d.window << " " << d.steps);
        const scanner::AnchorEstimate anchor = numeric_anchor(d.omega);
        const scanner::LatticePoint point = scanner::lattice_point(d.omega);
        // The reference: every point, sorted by score, then sweep order.
        struct Ranked {
            Candidate record;
            std::int64_t order;
        };
        std::vector<Ranked> all;
        const double dn_anchor = scanner::dn_builtin(point.d_number, point.radius, d.omega);
        all.push_back(
            {{d.omega, scanner::resonance_score(point, d.omega, dn_anchor, point, d.omega),
              dn_anchor, anchor.p},
             -1});
        const double w = scanner::sweep_half_width(d.window);
        const std::int32_t n = scanner::sweep_points(d.steps);
        for (std::int32_t j = 0; j < n; ++j) {
            const double omega = scanner::sweep_omega(d.omega, w, n, j);
            const scanner::LatticePoint p = scanner::lattice_point(omega);
            if (omega <= 0.0 || p.d_index != point.d_index)
                continue;
            const std::int64_t exponent = scanner::exponent_from_omega(omega);
            if (omega > 64.0 && exponent == 0)
                continue;
            const double dn = scanner::dn_builtin(p.d_number, p.radius, omega);
            all.push_back(
                {{omega, scanner::resonance_score(p, omega, dn, point, d.omega), dn, exponent}, j});
        }
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [](const Ranked& r) { return std::isnan(r.record.score); }),
                  all.end());
        std::stable_sort(all.begin(), all.end(), [](const Ranked& a, const Ranked& b) {
            return a.record.score > b.record.score;
        });
        constexpr std::size_t most = 300;
        if (all.size() > most)
            all.resize(most);
        for (const unsigned threads : thread_counts) {
            SCOPED_TRACE(threads);
            const std::vector<Candidate> ranked =
                scanner::ranked_records(anchor, point, d.window, d.steps, built_in, most, threads);
            ASSERT_EQ(ranked.size(), all.size());
            for (std::size_t i = 0; i < ranked.size(); ++i)
                EXPECT_EQ(std::memcmp(&ranked[i], &all[i].record, sizeof(Candidate)), 0) << i;
        }
    }
}

TEST(ParallelSweep, PluginIsCalledAsInASerialSweep)
{
    scanner::DnPlugin plugin = scanner::bind_plugin(DN_CALL_ORDER_PLUGIN);
    ASSERT_NE(plugin.entry, nullptr);
    const auto reset = reinterpret_cast<void (*)()>(plugin.library.find("dn_test_reset"));
    const auto foreign =
        reinterpret_cast<std::int64_t (*)()>(plugin.library.find("dn_test_foreign_calls"));
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(foreign, nullptr);
    for (const Drawn& d : {Drawn{39.681393494792, 5.0, 300000}, Drawn{4.5, 1.0, 80000}}) {
        reset();
        const Sweep literal =
            sweep(d.omega, d.window, d.steps, 1, scanner::SweepMode::full_points, plugin);
        reset();
        const Sweep chunked =
            sweep(d.omega, d.window, d.steps, 7, scanner::SweepMode::index_first, plugin);
        EXPECT_EQ(foreign(), 0);
        EXPECT_TRUE(same_list(chunked.list, literal.list));
        EXPECT_EQ(chunked.output, literal.output);
        // The values are the call numbers: the list shows the plug-in's
        // values were used.
        EXPECT_GT(literal.list.slots[1].dn, 100.0);
    }
    scanner::unbind_plugin(plugin);
}

}  // namespace
