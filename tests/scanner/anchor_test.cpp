// The anchor: digits read from a file, the exponent estimate, the frequency,
// the fallback to a number and the invalid anchor.
#include "scanner/anchor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using scanner::AnchorDigits;
using scanner::AnchorEstimate;
using scanner::AnchorReading;
using scanner_test::ScratchDirectory;

// Decimal digits of 2^q - 1 for q = 1, 2, ..., by doubling a little-endian
// digit array (2^q never ends in 0, so subtracting 1 touches the last digit only).
class MersenneDigits {
public:
    std::string next()
    {
        int carry = 0;
        for (unsigned char& d : power_) {
            const int twice = d * 2 + carry;
            d = static_cast<unsigned char>(twice % 10);
            carry = twice / 10;
        }
        if (carry != 0)
            power_.push_back(static_cast<unsigned char>(carry));
        std::string text;
        for (auto it = power_.rbegin(); it != power_.rend(); ++it)
            text.push_back(static_cast<char>('0' + *it));
        text.back() = static_cast<char>(text.back() - 1);
        return text;
    }

private:
    std::vector<unsigned char> power_{1};
};

AnchorEstimate estimate_of(const std::string& text)
{
    AnchorDigits digits;
    digits.feed(text.data(), text.size());
    return scanner::estimate_from_digits(digits);
}

TEST(AnchorFile, CasesFromFiles)
{
    // Expected omegas: 4.798774776669 and 7.894490133299 to the 12 decimals
    // the scanner prints in its anchor line; the digit counts and exponents are
    // exact.  "12 ab34" is read as 1234 and 1234 lies between 2^10 and 2^11,
    // at log2 1234 = 10.27.
    const struct {
        const char* what;
        std::string content;
        std::uint64_t digit_count;
        std::int64_t p;
        double omega;  // NAN: not checked
    } cases[] = {
        {"127 = 2^7 - 1", "127", 3, 7, 4.798774776669},
        {"2^31 - 1 and a line end", "2147483647\n", 10, 31, 7.894490133299},
        {"leading zeros count", "0007", 4, 3, NAN},
        {"digits among spaces and letters", "12 ab34", 4, 10, NAN},
        {"digits over lines with CRLF", "21\r\n47\r\n483\r\n647\r\n", 10, 31, 7.894490133299},
        {"signs and points are skipped", "-2,147.483.647+", 10, 31, 7.894490133299},
        {"Ctrl-Z bytes are skipped, not an end of file",
         "1\x1a"
         "2\x1a"
         "7\n",
         3, 7, 4.798774776669},
        {"a single zero", "0", 1, 0, 0.0},
        {"zeros only", "0000\n000", 7, 0, 0.0},
    };
    ScratchDirectory dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AnchorReading reading = scanner::read_anchor(dir.write("anchor.txt", c.content));
        ASSERT_TRUE(reading.valid) << reading.reason;
        EXPECT_TRUE(reading.estimate.from_file);
        EXPECT_EQ(reading.estimate.digit_count, c.digit_count);
        EXPECT_EQ(reading.estimate.p, c.p);
        if (!std::isnan(c.omega)) {
            EXPECT_NEAR(reading.estimate.omega, c.omega, 5e-13);
        }
    }
}

TEST(AnchorFile, MoreThan31DigitsKeepTheFirst31ForTheMantissa)
{
    // 2^127 - 1 has 39 digits: the mantissa comes from the first 31 and the
    // other 8 only add to the decimal exponent.
    AnchorDigits digits;
    const std::string m127 = "170141183460469231731687303715884105727";
    digits.feed(m127.data(), m127.size());
    EXPECT_EQ(digits.count, 39u);
    EXPECT_EQ(digits.prefix_length, 31u);
    EXPECT_EQ(std::string(digits.prefix), m127.substr(0, 31));
    EXPECT_EQ(scanner::estimate_from_digits(digits).p, 127);
}

TEST(AnchorFile, EveryExponentFrom2To3000IsFoundExactly)
{
    // For 2^q - 1, u = log2(2^q - 1) lies less than 0.42 below q and the
    // 31-digit mantissa fixes it far more finely, so round(u) = q for all q >= 2.
    MersenneDigits mersenne;
    mersenne.next();  // q = 1: 2^1 - 1 = 1
    for (std::int64_t q = 2; q <= 3000; ++q) {
        const std::string digits = mersenne.next();
        ASSERT_EQ(estimate_of(digits).p, q) << "2^" << q << " - 1";
    }
}

TEST(AnchorFile, LargeKnownMersennePrimesFromCountAndLeadingDigits)
{
    // Digit counts and first 31 digits of 2^q - 1, from floor(q log10 2) + 1
    // and 10^frac(q log10 2) evaluated with 80-digit decimal arithmetic
    // (Python's decimal module); checked against the full expansion for
    // q = 9689 and 11213.  The file's other digits do not enter the estimate,
    // so a counter and the prefix stand for the 41-million-digit file here.
    const struct {
        std::int64_t q;
        std::uint64_t digit_count;
        const char* prefix;
    } cases[] = {
        {136279841, 41024320, "8816943275038332655539391003781"},
        {82589933, 24862048, "1488944457420413255478064584723"},
        {77232917, 23249425, "4673331833592310999883355855611"},
        {74207281, 22338618, "3003764180846061820529860983591"},
        {57885161, 17425170, "5818872662322464421751002121132"},
        {43112609, 12978189, "3164702693302559231434537239493"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        AnchorDigits digits;
        digits.feed(c.prefix, 31);
        digits.count = c.digit_count;
        const AnchorEstimate estimate = scanner::estimate_from_digits(digits);
        EXPECT_EQ(estimate.p, c.q);
        EXPECT_EQ(estimate.digit_count, c.digit_count);
    }
    // The default anchor's frequency lies on D index 7, in [39, 40).
    AnchorDigits digits;
    digits.feed(cases[0].prefix, 31);
    digits.count = cases[0].digit_count;
    const double omega = scanner::estimate_from_digits(digits).omega;
    EXPECT_GT(omega, 39.68);
    EXPECT_LT(omega, 39.69);
}

TEST(AnchorDigitsReader, BlockAndPieceBoundariesDoNotMatter)
{
    // The digits of 2^1279 - 1 (386 digits) in lines of 50 with a header line:
    // every block size and every split point must give the same count and prefix.
    MersenneDigits mersenne;
    std::string digits;
    for (int q = 1; q <= 1279; ++q)
        digits = mersenne.next();
    std::string text = "# M1279 = 2^1279 - 1\n";
    for (std::size_t at = 0; at < digits.size(); at += 50)
        text += digits.substr(at, 50) + "\r\n";
    // The header's own digits (1279, 2, 1279, 1) come first in file order.
    const std::string expected_prefix = ("1279212791" + digits).substr(0, 31);
    const std::uint64_t expected_count = digits.size() + 10;

    ScratchDirectory dir;
    const std::string path = dir.write("m1279.txt", text);
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{31}, std::size_t{32},
                              std::size_t{255}, std::size_t{256}, std::size_t{4096}}) {
        SCOPED_TRACE(block);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        AnchorDigits read;
        EXPECT_TRUE(scanner::read_anchor_digits(file, read, block));
        std::fclose(file);
        EXPECT_EQ(read.count, expected_count);
        EXPECT_EQ(std::string(read.prefix), expected_prefix);
    }
    for (std::size_t split = 0; split <= text.size(); ++split) {
        AnchorDigits pieces;
        pieces.feed(text.data(), split);
        pieces.feed(text.data() + split, text.size() - split);
        ASSERT_EQ(pieces.count, expected_count) << split;
        ASSERT_EQ(std::string(pieces.prefix), expected_prefix) << split;
    }
}

TEST(AnchorDigitsReader, CountsExactlyTheTenDigitBytes)
{
    std::string every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte.push_back(static_cast<char>(b));
    EXPECT_EQ(scanner::count_digits(every_byte.data(), every_byte.size()), 10u);
    // Lengths around the 240-byte counting chunks and the byte counter's 256.
    for (std::size_t n : {0, 1, 15, 16, 17, 239, 240, 241, 255, 256, 479, 480, 481, 100000}) {
        const std::string nines(n, '9');
        EXPECT_EQ(scanner::count_digits(nines.data(), nines.size()), n);
        const std::string slashes_and_colons(
            n, n % 2 ? '/' : ':');  // the bytes either side of '0'..'9'
        EXPECT_EQ(scanner::count_digits(slashes_and_colons.data(), n), 0u);
    }
}

TEST(AnchorNumber, FallbackReadsTheTextAsOmega)
{
    // 39.5 gives p = 124888549 (exp(39.5 ln phi) ln phi / ln 2 = 124888548.9...).
    const struct {
        const char* text;
        double omega;
        std::int64_t p;
    } cases[] = {
        {"39.5", 39.5, 124888549}, {" 39.5\n", 39.5, 124888549}, {"-3", -3.0, 0}, {"0", 0.0, 0},
        {"1e9", 1e9, 0},  // exp overflows: not finite, p = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const AnchorReading reading = scanner::read_anchor(c.text);
        ASSERT_TRUE(reading.valid);
        EXPECT_FALSE(reading.estimate.from_file);
        EXPECT_EQ(reading.estimate.digit_count, 0u);
        EXPECT_EQ(reading.estimate.omega, c.omega);
        EXPECT_EQ(reading.estimate.p, c.p);
    }
    const AnchorReading nan_anchor = scanner::read_anchor("nan");
    ASSERT_TRUE(nan_anchor.valid);
    EXPECT_TRUE(std::isnan(nan_anchor.estimate.omega));
    EXPECT_EQ(nan_anchor.estimate.p, 0);
}

TEST(AnchorNumber, AFileWithoutDigitsFallsBackToItsName)
{
    ScratchDirectory dir;
    dir.write("4.5", "no digits in here\n");
    scanner_test::WorkingDirectory inside(dir.path());
    const AnchorReading reading = scanner::read_anchor("4.5");
    ASSERT_TRUE(reading.valid);
    EXPECT_FALSE(reading.estimate.from_file);
    EXPECT_EQ(reading.estimate.omega, 4.5);
    EXPECT_EQ(reading.estimate.p, scanner::exponent_from_omega(4.5));
}

TEST(AnchorInvalid, NeitherAFileWithDigitsNorANumber)
{
    ScratchDirectory dir;
    const std::string empty = dir.write("empty.txt", "");
    const std::string letters = dir.write("letters.txt", "no digits\n");
    const struct {
        std::string anchor;
        const char* reason_begins;
    } cases[] = {
        {dir.file("M136279841.txt"), "cannot be opened ("},
        {"39.5abc", "cannot be opened ("},
        {"", "cannot be opened ("},
        {empty, "names a file without digits"},
        {letters, "names a file without digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.anchor);
        const AnchorReading reading = scanner::read_anchor(c.anchor);
        EXPECT_FALSE(reading.valid);
        EXPECT_EQ(reading.reason.rfind(c.reason_begins, 0), 0u) << reading.reason;
        EXPECT_NE(reading.reason.find("and is not a number"), std::string::npos) << reading.reason;
    }
}

TEST(ExponentFromOmega, RoundingRule)
{
    EXPECT_EQ(scanner::exponent_from_omega(39.5), 124888549);
    EXPECT_EQ(scanner::exponent_from_omega(0.0), 1);  // ln phi / ln 2 = 0.694 rounds to 1
    EXPECT_EQ(scanner::exponent_from_omega(std::nan("")), 0);
    EXPECT_EQ(scanner::exponent_from_omega(INFINITY), 0);
    EXPECT_EQ(scanner::exponent_from_omega(-INFINITY), 0);  // exp gives 0, rounds to 0
    EXPECT_EQ(scanner::exponent_from_omega(1e6), 0);        // overflow to infinity
    // exp(omega ln phi) ln phi / ln 2 reaches 2^63 near omega = 91.7: just
    // below it the value still fits, above it the rule gives 0.
    EXPECT_GT(scanner::exponent_from_omega(91.0), 0);
    EXPECT_EQ(scanner::exponent_from_omega(92.0), 0);
}

TEST(ExponentFromOmega, RoundingRuleTable)
{
    // Nearest integer, halves away from zero; outside the 64-bit range 0.
    const struct {
        double value;
        std::int64_t rounded;
    } cases[] = {
        {0.5, 1},
        {1.5, 2},
        {2.5, 3},
        {-0.5, -1},
        {-2.5, -3},
        {0.49999999999999994, 0},  // the double just below 0.5: adding 0.5 would round up
        {136279840.58, 136279841},
        {136279841.49999997, 136279841},
        {4503599627370495.5, 4503599627370496},        // 2^52 - 0.5
        {9223372036854774784.0, 9223372036854774784},  // 2^63 - 1024, the largest double below 2^63
        {9223372036854775808.0, 0},                    // 2^63
        {-9223372036854775808.0, -9223372036854775807 - 1},
        {-9223372036854777856.0, 0},  // the next double below -2^63
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(scanner::round_exponent(c.value), c.rounded);
    }
}

}  // namespace

namespace {

scanner::AnchorReading reading_of(const std::string& digits)
{
    scanner::AnchorDigits fed;
    fed.feed(digits.data(), digits.size());
    scanner::AnchorReading reading;
    reading.valid = true;
    reading.estimate = scanner::estimate_from_digits(fed);
    reading.leading = fed.prefix;
    reading.last_digit = fed.last;
    return reading;
}

// Digits of 2^p - 1 for a prime p pass, whether p is a known exponent, below
// 2^64 or neither; each kind of mismatch is named.
TEST(AnchorMismatch, TableOfCases)
{
    const struct {
        std::string digits;
        std::string mismatch;
    } cases[] = {
        {"127", ""},
        {"0007", ""},  // leading zeros count for p but not for the leading digits
        {"2047", ""},  // 2^11 - 1, composite, but the digits are those of 2^p - 1
        {std::string("8191\n"), ""},
        // 2^4423 - 1 (known) and 2^1031 - 1 (no known exponent, beyond 2^64,
        // checked on its first six digits): first 31 and last digit right,
        // the digits between only counted.
        {"2855425422282796139015635661021" + std::string(1300, '5') + "7", ""},
        {"2301047212623764361893510644209" + std::string(279, '0') + "7", ""},
        {"1",
         "does not hold the digits of a Mersenne prime: its estimated p = 0 is not prime, it "
         "ends in 1, where 2^0 - 1 ends in 0, it begins 1, where 2^0 - 1 begins 0; it does not "
         "look truncated"},
        {"128",
         "does not hold the digits of a Mersenne prime: it ends in 8, where 2^7 - 1 ends "
         "in 7, it begins 128, where 2^7 - 1 begins 127; it does not look truncated"},
        {"4782202788054612029528392986600" + std::string(969, '0'),
         "does not hold the digits of a Mersenne prime: its estimated p = 3321 is not prime, it "
         "ends in 0, where 2^3321 - 1 ends in 1, it begins 478220, where 2^3321 - 1 begins "
         "525551; it looks truncated: its first 31 digits are those of 2^9689 - 1, which has "
         "2917 digits, not 1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanner::mersenne_mismatch(reading_of(c.digits)), c.mismatch) << c.digits;
}

// One rule for every number given as the anchor: its own exponent must be
// from 2 to 2^63 - 1, whatever the window.
TEST(AnchorMismatch, NumericAnchorHoldsAnExponent)
{
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"39.5", true},     // p = 124888549
        {"1.7", true},      // p = 2, the first
        {"91.4", true},     // p near 8.5e18, the last that 64 bits hold
        {"1.5", false},     // p = 1
        {"0.5", false},     // p = 1
        {"4e-320", false},  // p = 1
        {"0", false},      {"-0", false},    {"-10", false},   {"-3", false}, {"nan", false},
        {"inf", false},    {"-inf", false},  {"91.6", false},  // beyond the 64-bit range: p = 0
        {"95", false},     {"11213", false}, {"1e300", false},
    };
    for (const auto& c : cases) {
        const scanner::AnchorEstimate anchor = scanner::estimate_from_number(c.text);
        EXPECT_EQ(scanner::numeric_anchor_holds_exponent(anchor), c.holds)
            << c.text << " gives p = " << anchor.p;
    }
}

}  // namespace
