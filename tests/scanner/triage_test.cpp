// The triage's arithmetic against independent references (plain 128-bit
// remainders, trial division, the search without its sieve), its statuses,
// the lines it prints and the options that ask for it.
#include "scanner/triage.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scanner/command_line.hpp"
#include "scanner/factoring.hpp"
#include "test_support.hpp"

namespace {

using u64 = std::uint64_t;
// Holds the product of two 64-bit residues without loss. ISO C++ has no such type, and
// __extension__ keeps GCC and Clang from warning about it in pedantic builds.
__extension__ typedef unsigned __int128 u128;

// 2^e mod q by square and multiply with 128-bit remainders.
u64 reference_pow2(u64 e, u64 q)
{
    // Residues stay below q from the first step on. Throughout the loop result * base^e, with e
    // the bits still to come, is 2^e of the original exponent mod q. For e = 5 and q = 23: result
    // becomes 2, base goes 4, 16, and result ends as 2 * 16 = 32 mod 23 = 9.
    u128 result = 1 % q;
    u128 base = 2 % q;
    for (; e != 0; e >>= 1) {
        if (e & 1)
            result = result * base % q;
        // Both factors are below q, so below 2^64, and the product fits 128 bits. In 64 bits it
        // would wrap for any q above 2^32 or so.
        base = base * base % q;
    }
    // Nothing is cut off: the result is a remainder mod q, and q has 64 bits.
    return static_cast<u64>(result);
}

// The moduli only have to be odd, not prime: 2^64 - 1 is divisible by 3. Those above 2^63 matter
// most, because there the sum of two residues can exceed 64 bits and a lost carry would show up as
// a wrong power.
TEST(Factoring, ModularPowersAgreeWithPlainRemainders)
{
    // Odd moduli from 3 to 2^64 - 1, the edges of the Montgomery arithmetic.
    const u64 moduli[] = {3u,
                          23u,
                          193707721u,
                          (u64{1} << 32) + 15,
                          (u64{1} << 63) - 25,
                          (u64{1} << 63) + 1,
                          18446744073709551557u,
                          18446744073709551615u};
    // 63 and 64 lie on both sides of the word size. With q = 2^63 + 1, 2^63 is still below q and
    // comes back unreduced, while 2^64 leaves 2^63 - 1. Exponent 0 must give 1.
    const u64 exponents[] = {0u, 1u, 2u, 63u, 64u, 136279841u, 18446744073709551615u};
    for (const u64 q : moduli) {
        for (const u64 e : exponents) {
            // The function for base 2 and the one for a general base are held to the same
            // reference. Their arguments differ: pow2_mod takes the exponent first, pow_mod the
            // base.
            EXPECT_EQ(scanner::pow2_mod(e, q), reference_pow2(e, q)) << "2^" << e << " mod " << q;
            EXPECT_EQ(scanner::pow_mod(2, e, q), reference_pow2(e, q)) << e << " " << q;
        }
    }
}

TEST(Factoring, PrimalityOfNumbersThatFoolWeakerTests)
{
    // In the row with a product, u64{} on the second factor makes the multiplication 64 bits wide.
    // The factors are 2^32 - 5 and 2^32 - 17, so in 32 bits the product would wrap to 5 * 17 = 85
    // and the row would test another number.
    const struct {
        u64 n;
        bool prime;
    } cases[] = {
        {0u, false},
        {1u, false},
        {2u, true},
        {37u, true},
        {561u, false} /* Carmichael */,
        {2047u, false} /* strong pseudoprime to base 2 */,
        {3215031751u, false} /* strong pseudoprime to bases 2, 3, 5, 7 */,
        {3825123056546413051u, false} /* strong pseudoprime to bases 2 to 23 */,
        {4294967291u * u64{4294967279u}, false},
        {2305843009213693951u, true} /* 2^61 - 1 */,
        {18446744073709551557u, true} /* the largest 64-bit prime */,
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanner::is_prime(c.n), c.prime) << c.n;
}

TEST(Factoring, SmallestPrimeFactorAgreesWithTrialDivision)
{
    // Starts at 2, since 0 and 1 have no prime factor. The inner loop needs no bound because d = n
    // divides n at the latest.
    for (u64 n = 2; n < 20000; ++n) {
        u64 d = 2;
        while (n % d != 0)
            ++d;
        // The first divisor met when counting up from 2 is itself prime, so d is a reference for
        // both functions: it is the smallest prime factor, and it equals n exactly when n is
        // prime. ASSERT ends the test at the first wrong n.
        ASSERT_EQ(scanner::smallest_prime_factor(n), d) << n;
        ASSERT_EQ(scanner::is_prime(n), d == n) << n;
    }
}

// The sieve and the test mod 8 must not drop a true factor: the search and
// the search that tries every k agree, for every prime p below 1200 to 2^22
// and for primes near 10^6 to 2^38 (the same bound on k for both).
TEST(Factoring, SieveDropsNoFactor)
{
    // Uses EXPECT and not ASSERT because the lambda returns a value, and a fatal GoogleTest
    // assertion can only stand in a function returning void.
    const auto compare = [](u64 p, int bits) {
        // The largest k with 2kp + 1 below 2^bits, so that both searches cover the same range. For
        // p = 11 and 22 bits it is 4194302 / 22 = 190650, giving q = 4194301; the next q, 4194323,
        // is past 2^22 = 4194304.
        const u64 max_k = ((u64{1} << bits) - 2) / (2 * p);
        const scanner::FactorSearch sieved = scanner::trial_factor(p, bits);
        const scanner::FactorSearch every = scanner::trial_factor_every_k(p, max_k);
        EXPECT_EQ(sieved.found, every.found) << "p = " << p;
        EXPECT_EQ(sieved.q, every.q) << "p = " << p;
        EXPECT_EQ(sieved.k, every.k) << "p = " << p;
        return sieved.found;
    };
    int found = 0;
    int primes = 0;
    // Starts at 3 because the form 2kp + 1 holds for odd p only: for p = 2 it gives 5, 9, 13 and
    // so on, and misses 2^2 - 1 = 3.
    for (u64 p = 3; p < 1200; p += 2) {
        if (scanner::is_prime(p)) {
            ++primes;
            found += compare(p, 22) ? 1 : 0;
        }
    }
    // Near 10^6 the 22 bits used above would leave only k = 1 and 2. With 38 bits p = 1000003 has
    // 137438 values of k, enough to run the sieve over a long stretch.
    for (u64 p = 1000000; p < 1000400; ++p) {
        if (scanner::is_prime(p)) {
            ++primes;
            found += compare(p, 38) ? 1 : 0;
        }
    }
    // Both kinds occur: the comparison is not between two empty searches.
    EXPECT_GT(found, 100);
    // At least one prime must have no factor in range, so the case where both searches come back
    // empty is compared as well.
    EXPECT_LT(found, primes);
}

TEST(Factoring, EulersRuleAgreesWithTheSearch)
{
    // Starts at 5 because for p = 3 the number 2p + 1 = 7 is 2^3 - 1 itself and not a proper
    // factor.
    for (u64 p = 5; p < 3000; p += 2) {
        if (!scanner::is_prime(p))
            continue;
        const bool euler = scanner::euler_factor(p);
        // If p is 3 mod 4 and q = 2p + 1 is prime, q is 7 mod 8, so 2 is a square mod q and 2^p
        // leaves 1. For p = 11, q = 23 divides 2047 = 23 * 89. For p = 5, 11 is prime but p is 1
        // mod 4, and 11 does not divide 31.
        EXPECT_EQ(euler, p % 4 == 3 && scanner::is_prime(2 * p + 1)) << p;
        // 20 bits are enough, as 2p + 1 stays below 6000 here. It is also the smallest number of
        // the form 2kp + 1, so when it divides, the search must report k = 1 and not a later
        // factor.
        const scanner::FactorSearch search = scanner::trial_factor(p, 20);
        EXPECT_EQ(euler, search.found && search.k == 1) << p;
    }
}

TEST(Factoring, DefaultDepth)
{
    // The expected depths fit the bit length of p plus 23, capped at 64: 2 + 23 = 25 for p = 2, 28
    // + 23 = 51 for both nine-digit exponents, 41 + 23 = 64 for 2^40. For 2^62 the sum would be
    // 86, and the cap applies.
    EXPECT_EQ(scanner::default_factor_bits(2), 25);
    EXPECT_EQ(scanner::default_factor_bits(136279841), 51);  // 28 bits
    EXPECT_EQ(scanner::default_factor_bits(140000000), 51);
    EXPECT_EQ(scanner::default_factor_bits(u64{1} << 40), 64);
    EXPECT_EQ(scanner::default_factor_bits(u64{1} << 62), 64);
}

// At B = 64, q = 2kp + 1 must stay below 2^64: for p near 2^62 only k = 1
// and 2 fit, and 2kp + 1 for k = 3 would overflow 64 bits.
TEST(Factoring, DepthSixtyFourStaysBelowTwoToTheSixtyFour)
{
    // This p is 2^62 + 1339, so 2p + 1 = 2^63 + 2679 still fits 64 bits, while 4p + 1 is already
    // past 2^64. The second p below is 2^62 - 57, where 4p + 1 = 2^64 - 227 just fits.
    const u64 p = 4611686018427389243u;  // prime, 3 mod 4, 2p + 1 prime
    const scanner::FactorSearch search = scanner::trial_factor(p, 64);
    EXPECT_TRUE(search.found);
    EXPECT_EQ(search.q, 2 * p + 1);
    // A prime p = 3 (mod 4) near 2^62 whose 2p + 1 is no factor has none below
    // 2^64 (4p + 1 = 5 (mod 8) cannot be one).
    EXPECT_FALSE(scanner::trial_factor(4611686018427387847u, 64).found);
}

TEST(Triage, StatusOfEachKindOfExponent)
{
    // A depth of 0 does not mean that nothing is searched: the row p = 29 passes 0 and still
    // expects 233.
    const struct {
        std::int64_t p;
        int bits;
        scanner::TriageStatus status;
        // Its meaning depends on the status. For a composite exponent it divides p, as 11 divides
        // 9691 = 11 * 881, and k stays 0. For a factor found it is q = 2kp + 1, as 2 * 4 * 29 + 1
        // = 233. Otherwise it is 0.
        u64 factor;
        u64 k;
        bool euler;
    } cases[] = {
        {0, 0, scanner::TriageStatus::below_two, 0, 0, false},
        {1, 0, scanner::TriageStatus::below_two, 0, 0, false},
        {7, 0, scanner::TriageStatus::known_prime, 0, 0, false},
        {136279841, 0, scanner::TriageStatus::known_prime, 0, 0, false},
        {9691, 0, scanner::TriageStatus::composite_exponent, 11, 0, false},
        {136283940, 0, scanner::TriageStatus::composite_exponent, 2, 0, false},
        {11, 0, scanner::TriageStatus::factor_found, 23, 1, true},
        {29, 0, scanner::TriageStatus::factor_found, 233, 4, false},
        {23833, 36, scanner::TriageStatus::factor_found, 13870807, 291, false},
        {23971, 36, scanner::TriageStatus::no_factor, 0, 0, false},
        // A factor above the depth is not searched for: 2^67 - 1 below 2^27.
        {67, 27, scanner::TriageStatus::no_factor, 0, 0, false},
    };
    for (const auto& c : cases) {
        const scanner::Triage t = scanner::triage_exponent(c.p, c.bits);
        EXPECT_EQ(t.status, c.status) << c.p;
        EXPECT_EQ(t.factor, c.factor) << c.p;
        EXPECT_EQ(t.k, c.k) << c.p;
        EXPECT_EQ(t.by_euler, c.euler) << c.p;
        // Having no factor means something only together with the depth reached, so the depth is
        // compared for this status alone. For p = 67 the smallest factor, 193707721, lies just
        // above 2^27 = 134217728.
        if (c.status == scanner::TriageStatus::no_factor) {
            EXPECT_EQ(t.bits, c.bits) << c.p;
        }
    }
}

// Fills the slots directly and sets only p, without offer_candidate, so nothing is sorted by score
// and the order of the vector is the rank order. It may get at most 15 exponents, the capacity of
// the list.
scanner::CandidateList list_of(const std::vector<std::int64_t>& exponents)
{
    scanner::CandidateList list;
    for (const std::int64_t p : exponents)
        list.slots[static_cast<std::size_t>(list.count++)].p = p;
    return list;
}

// Distinct p in rank order, repeats counted for the survivors, the records
// beyond the 12th left out; and the printed lines.
TEST(Triage, DistinctExponentsInRankOrder)
{
    const scanner::CandidateList list =
        list_of({9689, 9689, 29, 23971, 9690, 23971, 29, 9689, 1, 9689, 9689, 23971, 23627});
    const std::vector<scanner::RankedTriage> rows = scanner::triage_candidates(list, 36);
    // Must be fatal: the loop below indexes ranks by the row number, and rows[2] is read further
    // down.
    ASSERT_EQ(rows.size(), 5u);
    const int ranks[] = {1, 3, 4, 5, 9};
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].rank, ranks[i]);
    // Counts records and not rows: the one surviving row, 23971, stands at ranks 4, 6 and 12. The
    // printed summary counts distinct exponents instead and says 1 of 5.
    EXPECT_EQ(scanner::surviving_records(list, rows), 3);  // 23971 three times; 23627 is 13th

    scanner_test::CapturedOutput out;
    // The printed chance can be checked by hand: e^γ is about 1.781, and 1.781 * 36 / 23971 =
    // 0.00267, shown as 0.0027. With a single survivor the expected number of primes is the same
    // figure.
    scanner::print_triage(rows, 12, scanner::Handout{}, out.writer());
    EXPECT_EQ(out.text(),
              "\n=== TRIAGE: TRIAL FACTORING OF 2^p - 1 ===\n"
              "12 ranks, 5 distinct exponents (each listed once, at its first rank)\n"
              " 1  p=9689  known Mersenne prime\n"
              " 3  p=29  factor found: q = 2kp + 1 = 233 divides 2^p - 1 (k = 4)\n"
              " 4  p=23971  no factor below 2^36: worth a PRP test\n"
              "      a PRP test costs about 0.81 s of one CPU core (p squarings mod 2^p - 1)\n"
              "      below the largest known Mersenne prime's exponent: distributed searches "
              "have most likely tested it already; check before spending a test\n"
              "      depth: 2^36 reached; the field's table starts above p = 1000000, where a "
              "test costs little: no depth asked for\n"
              "      chance of being prime: about 0.0027 (e^γ · 36 / p, Wagstaff's heuristic)\n"
              "      assignment: none below the frontier (--below-frontier hands out "
              "PRP=1,2,23971,-1,36,2)\n"
              " 5  p=9690  p composite: smallest prime factor 2\n"
              " 9  p=1  p below 2: 2^p - 1 = 1 is not prime\n"
              "\nSurviving: 1 of 5 exponents (no factor below 2^B says nothing about "
              "primality)\n"
              "Expected primes among the survivors: about 0.0027 (the sum of their chances, a "
              "heuristic)\n");
    // Asking for the line directly gives the same text that the printout above only mentions as
    // held back. It carries the exponent 23971 and the depth reached, 36.
    EXPECT_EQ(scanner::worktodo_line(rows[2].triage, scanner::AssignmentForm::deserved),
              "PRP=1,2,23971,-1,36,2");
}

// What is left of a command line after the triage options are taken out. rest leaves out the
// program name, and when error is set the other two members keep their default values.
struct Split {
    std::vector<std::string> rest;
    scanner::TriageOptions options;
    std::string error;  // the UsageError's message, if one was thrown
};

// Takes the vector by value because it adds the program name to it, so the rows of the test tables
// stay as they are.
Split split(std::vector<std::string> arguments)
{
    // The parser expects an array like main's, with the program name at index 0. It has to be
    // inserted before the pointers below are collected, since they point into these strings and an
    // insertion would invalidate them.
    arguments.insert(arguments.begin(), "exponent_scanner");
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    try {
        const scanner::SplitCommandLine command =
            scanner::take_triage_options(static_cast<int>(argv.size()), argv.data());
        Split result{{}, command.triage, {}};
        for (int i = 1; i < command.argc(); ++i)
            result.rest.emplace_back(command.argv()[i]);
        // Later code may walk the shortened array up to its null pointer, as it can with main's
        // argv, so the terminator must be in place after arguments are removed.
        EXPECT_EQ(command.argv()[command.argc()], nullptr);
        return result;
    } catch (const dn::cli::UsageError& error) {
        return {{}, {}, error.what()};
    }
}

TEST(TriageOptions, TakenOutWhereverTheyStand)
{
    using Args = std::vector<std::string>;
    const struct {
        Args arguments;
        // The arguments that remain keep their order, even when an option is cut out of the
        // middle: 2 --factor-bits 64 3000 leaves 2 3000.
        Args rest;
        bool triage;
        int bits;
        const char* worktodo;
        // Empty means that the command line must be accepted. Otherwise the whole message must
        // match, and the values in the row's other fields are not compared.
        const char* error;
    } cases[] = {
        {{}, {}, false, 0, "", ""},
        {{"--mersenne-tune", "M127.txt", "1", "1000"},
         {"--mersenne-tune", "M127.txt", "1", "1000"},
         false,
         0,
         "",
         ""},
        {{"--triage"}, {}, true, 0, "", ""},
        {{"--mersenne-tune", "M127.txt", "--triage"},
         {"--mersenne-tune", "M127.txt"},
         true,
         0,
         "",
         ""},
        {{"--triage", "--mersenne-tune", "M127.txt", "2", "--factor-bits", "64", "3000"},
         {"--mersenne-tune", "M127.txt", "2", "3000"},
         true,
         64,
         "",
         ""},
        {{"--worktodo", "w.txt", "--factor-bits", "1"}, {}, true, 1, "w.txt", ""},
        {{"--factor-bits"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto"},
        {{"--factor-bits", "0"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto, not \"0\""},
        {{"--factor-bits", "65"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto, not \"65\""},
        {{"--factor-bits", "4x"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto, not \"4x\""},
        {{"--factor-bits", " 40"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto, not \" 40\""},
        {{"--factor-bits", "--triage"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto, not \"--triage\""},
        {{"--worktodo"}, {}, true, 0, "", "--worktodo needs a file name"},
        {{"--worktodo", "--triage"}, {}, true, 0, "", "--worktodo needs a file name"},
        {{"--worktodo", ""}, {""}, true, 0, "", "--worktodo needs a file name"},
        // Near misses are no triage options.
        {{"--Triage", "--factor-bits=40"}, {"--Triage", "--factor-bits=40"}, false, 0, "", ""},
        // Given twice: the same value counts once; two values are an error.
        {{"--factor-bits", "24", "--triage", "--factor-bits", "24"}, {}, true, 24, "", ""},
        {{"--factor-bits", "24", "--factor-bits", "20"},
         {},
         true,
         24,
         "",
         "--factor-bits is given twice, as 24 and 20; give it once"},
        // auto, and auto against a number in either order.
        {{"--factor-bits", "auto"}, {}, true, scanner::auto_factor_bits, "", ""},
        {{"--factor-bits", "Auto"},
         {},
         true,
         0,
         "",
         "--factor-bits needs a whole number of bits from 1 to 64 or auto, not \"Auto\""},
        {{"--factor-bits", "auto", "--factor-bits", "40"},
         {},
         true,
         scanner::auto_factor_bits,
         "",
         "--factor-bits is given twice, as auto and 40; give it once"},
        {{"--factor-bits", "40", "--factor-bits", "auto"},
         {},
         true,
         40,
         "",
         "--factor-bits is given twice, as 40 and auto; give it once"},
        {{"--worktodo", "a.txt", "--worktodo", "a.txt"}, {}, true, 0, "a.txt", ""},
        {{"--json"}, {}, true, 0, "", "--json needs a file name"},
        {{"--json", "-"}, {"-"}, true, 0, "", "--json needs a file name"},
        {{"--json", "a.json", "--json", "b.json"},
         {},
         true,
         0,
         "",
         "--json is given twice, as \"a.json\" and \"b.json\"; give it once"},
        {{"--worktodo", "a.txt", "--worktodo", "b.txt"},
         {},
         true,
         0,
         "a.txt",
         "--worktodo is given twice, as \"a.txt\" and \"b.txt\"; give it once"},
    };
    for (const auto& c : cases) {
        const Split s = split(c.arguments);
        // Put together only for the failure output, to show which row of the table went wrong.
        std::string line;
        for (const std::string& a : c.arguments)
            line += a + " ";
        EXPECT_EQ(s.error, c.error) << line;
        if (!s.error.empty())
            continue;  // nothing else is made of a refused command line
        EXPECT_EQ(s.rest, c.rest) << line;
        EXPECT_EQ(s.options.triage, c.triage) << line;
        EXPECT_EQ(s.options.factor_bits, c.bits) << line;
        EXPECT_EQ(s.options.worktodo, c.worktodo) << line;
    }
}

// Both ends of the range 1 to 100 are tried from outside, and a repeated option is accepted only
// with the same value.
TEST(TriageOptions, Survivors)
{
    const struct {
        std::vector<std::string> arguments;
        int survivors;
        const char* error;
    } cases[] = {
        {{"--survivors", "5"}, 5, ""},
        {{"--survivors", "100", "--survivors", "100"}, 100, ""},
        {{"--survivors", "0"},
         0,
         "--survivors needs a whole number of exponents from 1 to 100, not \"0\""},
        {{"--survivors", "101"},
         0,
         "--survivors needs a whole number of exponents from 1 to 100, not \"101\""},
        {{"--survivors"}, 0, "--survivors needs a whole number of exponents from 1 to 100"},
        {{"--survivors", "5", "--survivors", "6"},
         5,
         "--survivors is given twice, as 5 and 6; give it once"},
    };
    for (const auto& c : cases) {
        const Split s = split(c.arguments);
        EXPECT_EQ(s.error, c.error);
        if (!s.error.empty())
            continue;
        // No row passes --triage, so --survivors alone must switch the triage on.
        EXPECT_TRUE(s.options.triage);
        EXPECT_EQ(s.options.survivors, c.survivors) << c.arguments.size();
    }
}

// Repeated values are compared as numbers, not as text: 2 and 02 count as the same.
TEST(TriageOptions, ThreadsAloneLeaveTheTriageOff)
{
    const struct {
        std::vector<std::string> arguments;
        int threads;
        std::vector<std::string> rest;
        const char* error;
    } cases[] = {
        {{"--threads", "7"}, 7, {}, ""},
        {{"--mersenne-tune", "M127.txt", "--threads", "1024", "1"},
         1024,
         {"--mersenne-tune", "M127.txt", "1"},
         ""},
        {{"--threads", "2", "--threads", "02"}, 2, {}, ""},
        {{"--threads", "0"},
         0,
         {},
         "--threads needs a whole number of threads from 1 to 1024, not \"0\""},
        {{"--threads", "1025"},
         0,
         {},
         "--threads needs a whole number of threads from 1 to 1024, not \"1025\""},
        {{"--threads", "x"},
         0,
         {},
         "--threads needs a whole number of threads from 1 to 1024, not \"x\""},
        {{"--threads"}, 0, {}, "--threads needs a whole number of threads from 1 to 1024"},
        {{"--threads", "2", "--threads", "3"},
         0,
         {},
         "--threads is given twice, as 2 and 3; give it once"},
    };
    for (const auto& c : cases) {
        const Split s = split(c.arguments);
        EXPECT_EQ(s.error, c.error);
        if (!s.error.empty())
            continue;
        // The difference from --survivors and --factor-bits: a thread count is useful to a run
        // without triage, so it must not switch the triage on.
        EXPECT_FALSE(s.options.triage);
        EXPECT_EQ(s.options.threads, c.threads);
        EXPECT_EQ(s.rest, c.rest);
    }
    scanner::TuneConfig config;
    // With the thread count left at its default the sweep uses the machine's number; a count set
    // explicitly, 3 here, wins over it.
    EXPECT_EQ(scanner::sweep_threads(config), scanner::machine_threads());
    config.threads = 3;
    EXPECT_EQ(scanner::sweep_threads(config), 3u);
}

TEST(TriageEstimates, CostsGrowAsTheyShould)
{
    // The PRP estimate runs through the measured points, and beyond them.
    EXPECT_NEAR(scanner::prp_test_seconds(1 << 14), 1.91e-05 * 16384, 1e-9);
    // The value is about 1.79e8 seconds, so a tolerance of one second is still a relative error
    // below 1e-8.
    EXPECT_NEAR(scanner::prp_test_seconds(1 << 27), 1.332 * 134217728, 1.0);
    // More than double, because a test takes p squarings and each one also gets dearer as the
    // number grows.
    EXPECT_GT(scanner::prp_test_seconds(1 << 28), scanner::prp_test_seconds(1 << 27) * 2);
    EXPECT_EQ(scanner::prp_test_seconds(1), 0.0);
    // Trial factoring: each bit doubles it; a minute lies between 2^47 and
    // 2^48 near p = 24000, and 2^64 takes months there.
    const double at_42 = scanner::trial_factoring_seconds(23971, 42);
    EXPECT_NEAR(scanner::trial_factoring_seconds(23971, 43), 2 * at_42, 1e-9);
    EXPECT_LT(scanner::trial_factoring_seconds(23971, 47), 60.0);
    EXPECT_GT(scanner::trial_factoring_seconds(23971, 48), 60.0);
    // Follows from the doubling: more than 60 s at 48 bits means more than 60 * 2^16 s, about 45
    // days, at 64 bits.
    EXPECT_GT(scanner::trial_factoring_seconds(23971, 64), 30 * 86400.0);
    // Each text uses a unit that suits its size, with two significant digits here: 5.0e6 / 86400 =
    // 57.9 becomes 58 days, and 1.6e8 s is 5.07 years, shown as 5.1.
    EXPECT_EQ(scanner::duration_text(0.814), "0.81 s");
    EXPECT_EQ(scanner::duration_text(90.0), "1.5 minutes");
    EXPECT_EQ(scanner::duration_text(5.0e6), "58 days");
    EXPECT_EQ(scanner::duration_text(1.6e8), "5.1 years");
}

}  // namespace
