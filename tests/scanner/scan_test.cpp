// The ranking list and the sweep: capacity, ties, NaN, the exchange sort's
// order, progress updates with an injected clock, the window and steps
// defaults, the D index filter and the index-first sweep.
#include "scanner/scan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using scanner::Candidate;
using scanner::CandidateList;
using scanner::offer_candidate;

// Records are told apart by their omega; the score decides the rank.
Candidate record(double id, double score) { return Candidate{id, score, 0.0, 0}; }

CandidateList list_with_anchor(double score)
{
    CandidateList list;
    list.slots[0] = record(0.0, score);
    list.count = 1;
    return list;
}

std::vector<double> ids(const CandidateList& list)
{
    std::vector<double> out;
    for (std::int32_t i = 0; i < list.count; ++i)
        out.push_back(list.slots[static_cast<std::size_t>(i)].omega);
    return out;
}

TEST(OfferCandidate, FillsToFifteenSortedByDescendingScore)
{
    CandidateList list = list_with_anchor(0.5);
    for (int i = 1; i <= 20; ++i)
        offer_candidate(list, record(i, i * 0.1));
    EXPECT_EQ(list.count, 15);
    // The best 15 of 0.5 (anchor) and 0.1 .. 2.0: 2.0 down to 0.6.
    const std::vector<double> expected = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6};
    EXPECT_EQ(ids(list), expected);
}

TEST(OfferCandidate, ExchangeSortOrderForEqualScores)
{
    // A(1.0) first, then B(2.0), C(1.0), D(3.0).  Exchanges: B with A; D
    // with B at i = 0, then B with A at i = 1, which carries A behind C:
    // the result is D, B, C, A (a stable sort would give D, B, A, C).
    CandidateList list = list_with_anchor(1.0);  // A has id 0
    offer_candidate(list, record(1, 2.0));       // B
    offer_candidate(list, record(2, 1.0));       // C
    offer_candidate(list, record(3, 3.0));       // D
    EXPECT_EQ(ids(list), (std::vector<double>{3, 1, 2, 0}));
}

TEST(OfferCandidate, FullListReplacesOnlySlot14OnAStrictlyGreaterScore)
{
    CandidateList list = list_with_anchor(10.0);
    for (int i = 1; i < 15; ++i)
        offer_candidate(list, record(i, 10.0 - i));  // scores 9 .. -4
    ASSERT_EQ(list.count, 15);
    const CandidateList before = list;

    offer_candidate(list, record(100, -4.0));  // equal to the lowest: dropped
    offer_candidate(list, record(101, -5.0));  // lower: dropped
    offer_candidate(list, record(102, std::numeric_limits<double>::quiet_NaN()));  // NaN: dropped
    EXPECT_EQ(std::memcmp(&list, &before, sizeof list), 0);

    offer_candidate(list, record(103, 5.5));  // replaces id 14 (score -4) and moves up
    EXPECT_EQ(list.count, 15);
    EXPECT_EQ(list.slots[5].omega, 103);
    EXPECT_EQ(list.slots[14].omega, 13);
    EXPECT_EQ(list.slots[0].omega, 0);  // the anchor stays while it is not in slot 14
}

TEST(OfferCandidate, AnchorLeavesOnlyFromSlot14)
{
    CandidateList list = list_with_anchor(0.0);  // the anchor scores lowest
    for (int i = 1; i < 15; ++i)
        offer_candidate(list, record(i, i));
    ASSERT_EQ(list.slots[14].omega, 0);
    offer_candidate(list, record(50, 0.0));  // a tie does not push it out
    EXPECT_EQ(list.slots[14].omega, 0);
    offer_candidate(list, record(51, 0.5));
    for (std::int32_t i = 0; i < list.count; ++i)
        EXPECT_NE(list.slots[static_cast<std::size_t>(i)].omega, 0);
    EXPECT_EQ(list.slots[14].omega, 51);
}

TEST(OfferCandidate, NaNScoreInARoomyListStaysWhereItLands)
{
    CandidateList list = list_with_anchor(1.0);
    offer_candidate(list, record(1, std::numeric_limits<double>::quiet_NaN()));
    offer_candidate(list, record(2, 0.5));
    offer_candidate(list, record(3, 2.0));
    // NaN never compares greater and is never exchanged: id 1 keeps slot 1.
    // 3 swaps with 0 at i = 0; at i = 2, 0 (1.0) passes 2 (0.5).
    EXPECT_EQ(ids(list), (std::vector<double>{3, 1, 0, 2}));
}

// --- the sweep -----------------------------------------------------------

std::time_t fixed_clock() { return 1000; }

// 1000 at the start, 1010 ever after: ten seconds elapsed at every update.
int ten_second_calls = 0;
std::time_t ten_seconds_clock() { return ten_second_calls++ == 0 ? 1000 : 1010; }

scanner::AnchorEstimate numeric_anchor(double omega)
{
    scanner::AnchorEstimate anchor;
    anchor.omega = omega;
    anchor.p = scanner::exponent_from_omega(omega);
    return anchor;
}

struct Sweep {
    CandidateList list;
    std::string output;
};

Sweep sweep(double omega, double window, std::int32_t steps, scanner::Clock clock = fixed_clock,
            scanner::SweepMode mode = scanner::SweepMode::index_first)
{
    scanner_test::CapturedOutput out;
    const scanner::DnPlugin no_plugin;
    const scanner::AnchorEstimate anchor = numeric_anchor(omega);
    Sweep result;
    result.list = scanner::scan_window(anchor, scanner::lattice_point(omega), window, steps,
                                       no_plugin, out.writer(), clock, 1, mode);
    result.output = out.text();
    return result;
}

TEST(ScanWindow, ProgressUpdateCounts)
{
    // Updates at j = 2000, 4000, ... below N; steps below 1000 mean 80000.
    const struct {
        std::int32_t steps;
        std::size_t updates;
        const char* last;
    } cases[] = {
        {999, 39, "\rProgress:  97.5%  ETA ~ 0s"},
        {1000, 0, nullptr},
        {2000, 0, nullptr},
        {2001, 1, "\rProgress: 100.0%  ETA ~ 0s"},  // 2000 * 100 / 2001 = 99.95
        {4001, 2, "\rProgress: 100.0%  ETA ~ 0s"},
        {80000, 39, "\rProgress:  97.5%  ETA ~ 0s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string output = sweep(39.5, 5.0, c.steps).output;
        EXPECT_EQ(scanner_test::count_of(output, "\rProgress: "), c.updates);
        if (c.last != nullptr) {
            EXPECT_EQ(output.substr(output.rfind('\r')), c.last);
        } else {
            EXPECT_EQ(output.find('\r'), std::string::npos);
        }
    }
}

TEST(ScanWindow, EtaFromTheInjectedClock)
{
    // Ten seconds after the start at every update: eta = ((N - j) * 10) / j.
    ten_second_calls = 0;
    const std::string output = sweep(39.5, 5.0, 80000, ten_seconds_clock).output;
    EXPECT_NE(output.find("\rProgress:   2.5%  ETA ~ 390s\r"),
              std::string::npos);  // 78000 * 10 / 2000
    EXPECT_NE(output.find("\rProgress:  50.0%  ETA ~ 10s\r"),
              std::string::npos);  // 40000 * 10 / 40000
    EXPECT_NE(output.find("\rProgress:  97.5%  ETA ~ 0s"),
              std::string::npos);  // 20000 / 78000 = 0.26
}

TEST(ScanWindow, ScanningLineAndWindowDefault)
{
    const struct {
        double window;
        const char* line;
    } cases[] = {
        {0.0, "Scanning ±5.000000 ω ...\n\n"},
        {-2.0, "Scanning ±5.000000 ω ...\n\n"},
        {2.5, "Scanning ±2.500000 ω ...\n\n"},
        {1e-7, "Scanning ±0.000000 ω ...\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(sweep(4.5, c.window, 1000).output, c.line);
    }
}

TEST(ScanWindow, AnchorRecordCompetesAndKeptPointsShareItsDIndex)
{
    // Window 5 around 1.5 reaches below zero and over four index stretches;
    // only omega in [1, 2) can be kept.
    const Sweep result = sweep(1.5, 5.0, 20000);
    const scanner::LatticePoint anchor = scanner::lattice_point(1.5);
    const double dn_anchor = scanner::dn_builtin(anchor.d_number, anchor.radius, 1.5);
    bool anchor_seen = false;
    for (std::int32_t i = 0; i < result.list.count; ++i) {
        const Candidate& c = result.list.slots[static_cast<std::size_t>(i)];
        if (c.omega == 1.5 && c.p == scanner::exponent_from_omega(1.5) && c.dn == dn_anchor)
            anchor_seen = true;
        EXPECT_GE(c.omega, 1.0);
        EXPECT_LT(c.omega, 2.0);
        if (i > 0) {
            EXPECT_LE(c.score, result.list.slots[static_cast<std::size_t>(i - 1)].score);
        }
    }
    EXPECT_TRUE(anchor_seen);
    EXPECT_EQ(result.list.count, 15);
}

TEST(ScanWindow, NothingPassesLeavesTheAnchorAlone)
{
    // A negative anchor with a window that stays below zero.
    const Sweep negative = sweep(-3.0, 1.0, 1000);
    EXPECT_EQ(negative.list.count, 1);
    EXPECT_EQ(negative.list.slots[0].omega, -3.0);
    EXPECT_EQ(negative.list.slots[0].p, 0);
    // An infinite window makes every swept omega NaN, which lies on index 0,
    // while the anchor 4.5 lies on index 4.
    const Sweep infinite = sweep(4.5, std::numeric_limits<double>::infinity(), 1000);
    EXPECT_EQ(infinite.list.count, 1);
    EXPECT_EQ(infinite.output, "Scanning ±inf ω ...\n\n");
}

TEST(ScanWindow, IndexFirstSweepIsBitIdenticalToBuildingEveryPoint)
{
    const struct {
        double omega, window;
        std::int32_t steps;
    } cases[] = {
        {39.68011593, 5.0, 80000},  // the default anchor's neighbourhood
        {4.798774776669, 5.0, 20001},
        {0.3, 5.0, 10000},      // half the window below zero
        {7.999999, 0.5, 5000},  // the anchor at an index edge
        {12.25, 40.0, 100000},  // many index stretches
        {-3.0, 9.0, 3000},      // a negative anchor: index 0 points in [0, 1) and [8, 9)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.omega);
        const Sweep fast =
            sweep(c.omega, c.window, c.steps, fixed_clock, scanner::SweepMode::index_first);
        const Sweep full =
            sweep(c.omega, c.window, c.steps, fixed_clock, scanner::SweepMode::full_points);
        EXPECT_EQ(fast.list.count, full.list.count);
        EXPECT_EQ(
            std::memcmp(fast.list.slots.data(), full.list.slots.data(), sizeof fast.list.slots), 0);
        EXPECT_EQ(fast.output, full.output);
    }
}

}  // namespace
