// The field's factoring depths, the assignment a survivor deserves and its
// chance of being prime.
#include "scanner/field_depth.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "scanner/factoring.hpp"
#include "scanner/triage.hpp"

namespace {

using u64 = std::uint64_t;

// Each row holds for p above its exponent, up to and including the next
// row's; below the first row no depth is given; the last holds for every p.
TEST(FieldDepth, TableRowsAtTheirEdges)
{
    const struct {
        u64 p;
        bool in_table;
        int cpu;
    } cases[] = {
        {2, false, 0},          {999999, false, 0},     {1000000, false, 0},
        {1000001, true, 56},    {1480000, true, 56},    {1480001, true, 57},
        {120000000, true, 72},  {120000001, true, 73},  {136480829, true, 73},
        {1071000000, true, 81}, {1071000001, true, 82}, {u64{1} << 62, true, 82},
    };
    for (const auto& c : cases) {
        const scanner::FieldDepth depth = scanner::field_depth(c.p);
        EXPECT_EQ(depth.in_table, c.in_table) << c.p;
        EXPECT_EQ(depth.cpu_bits, c.cpu) << c.p;
        EXPECT_EQ(depth.gpu_bits, c.in_table ? c.cpu + 4 : 0) << c.p;
        EXPECT_EQ(depth.first_exponent, 1000000u);
    }
}

// Factor= below the CPU depth (to the GPU depth), PRP= with P-1 first at it
// and outside the table; --prp-only makes every line PRP=.
TEST(FieldDepth, AssignmentAtTheDepthsEdge)
{
    using scanner::AssignmentForm;
    const struct {
        u64 p;
        int reached;
        AssignmentForm form;
        const char* line;
    } cases[] = {
        {1480001, 56, AssignmentForm::deserved, "Factor=1480001,56,61"},
        {1480001, 57, AssignmentForm::deserved, "PRP=1,2,1480001,-1,57,2"},
        {1480001, 60, AssignmentForm::deserved, "PRP=1,2,1480001,-1,60,2"},
        {1480001, 56, AssignmentForm::prp_only, "PRP=1,2,1480001,-1,56,2"},
        {1480000, 56, AssignmentForm::deserved, "PRP=1,2,1480000,-1,56,2"},
        {1000000, 20, AssignmentForm::deserved, "PRP=1,2,1000000,-1,20,2"},
        {1000001, 55, AssignmentForm::deserved, "Factor=1000001,55,60"},
        {136480829, 51, AssignmentForm::deserved, "Factor=136480829,51,77"},
        {136480829, 73, AssignmentForm::deserved, "PRP=1,2,136480829,-1,73,2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanner::assignment_line(c.p, c.reached, c.form), c.line)
            << c.p << " " << c.reached;
}

// Computed by hand: e^gamma = exp(0.5772156649015329) = 1.7810724179901979;
// above log2(2p) bits e^gamma * b / p, below it e^gamma * log2(a p) / p.
TEST(FieldDepth, ChanceOfBeingPrimeByHand)
{
    const struct {
        u64 p;
        int bits;
        double chance;
    } cases[] = {
        {136480829, 77, 1.7810724179901979 * 77 / 136480829},  // 1.0048486457e-06
        {23971, 32, 0.0023776362010632154},                    // 1.781... * 32 / 23971
        // 20 bits lie below log2(2p) = 20.93: p = 3 (mod 4), a = 2.
        {1000003, 20, 3.728053531110938e-05},
        // p = 1 (mod 4), a = 6: 1.781... * log2(6000198) / 1000033.
        {1000033, 10, 4.010233385422417e-05},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(scanner::prime_chance(c.p, c.bits), c.chance, c.chance * 1e-12) << c.p;
    EXPECT_NEAR(scanner::prime_chance(136480829, 77), 1.0048486457042641e-06, 1e-18);
}

TEST(FieldDepth, ShippedTableAndMalformedOnes)
{
    const auto& table = scanner::field_depth_table();
    ASSERT_EQ(table.size(), 27u);
    EXPECT_EQ(table.front().exponent_above, 1000000u);
    EXPECT_EQ(table.front().bits, 56);
    EXPECT_EQ(table.back().exponent_above, 1071000000u);
    EXPECT_EQ(table.back().bits, 82);
    const char* bad[] = {
        "# only comments\n",
        "100 50\n90 51\n",   // exponents not ascending
        "100 50\n200 50\n",  // depths not ascending
        "100 50 7\n",        // a third field
        "100 x\n",           "100 0\n",
    };
    for (const char* text : bad)
        EXPECT_THROW(scanner::parse_depth_table(text), std::invalid_argument) << text;
    EXPECT_EQ(scanner::parse_depth_table("# c\n10 5\n\n20 6\n").size(), 2u);
}

// auto: the field's depth where it fits in a minute, else the deepest that
// does (the gap is then printed); below the table the default depth.
TEST(FieldDepth, AutoDepth)
{
    for (const u64 p : {u64{1000003}, u64{8250007}, u64{136480829}}) {
        const int bits = scanner::factoring_depth(p, scanner::auto_factor_bits);
        EXPECT_LT(bits, scanner::field_depth(p).cpu_bits) << p;  // a minute is not enough here
        EXPECT_LE(scanner::trial_factoring_seconds(p, bits), scanner::auto_seconds) << p;
        EXPECT_GT(scanner::trial_factoring_seconds(p, bits + 1), scanner::auto_seconds) << p;
    }
    EXPECT_EQ(scanner::factoring_depth(23971, scanner::auto_factor_bits),
              scanner::default_factor_bits(23971));
    EXPECT_EQ(scanner::factoring_depth(23971, 0), scanner::default_factor_bits(23971));
    EXPECT_EQ(scanner::factoring_depth(23971, 40), 40);
}

}  // namespace
