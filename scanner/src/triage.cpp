/*
 * Sorts the exponents p of the leading candidates by what can be said about 2^p - 1 without a
 * primality test, then prints the verdicts, with costs, chances and work lines for the survivors.
 * triage_candidates makes one row per distinct exponent through triage_exponent, and the print
 * functions read those rows without factoring again. The cost estimates rest on the timing
 * constants below, and they also limit the search depth when an automatic one is asked for.
 */
#include "scanner/triage.hpp"

#include <algorithm>
#include <cstdio>

#include "portable_math.hpp"
#include "scanner/factoring.hpp"
#include "scanner/known_mersenne_primes.hpp"

namespace scanner {

namespace {

bool is_known_mersenne_exponent(std::int64_t p)
{
    return std::any_of(known_mersenne_primes.begin(), known_mersenne_primes.end(),
                       [p](const KnownMersennePrime& prime) { return prime.p == p; });
}

std::int32_t reported_count(const CandidateList& list)
{
    return std::min(list.count, most_reported);
}

// Seconds for one squaring modulo 2^p - 1, measured on the development
// machine with bench/triage_prp_cost (GMP's mpz_mul and a shift-and-add
// reduction, one core; docs/exponent_scanner.md) at p = 2^13 ... 2^27; from
// 2^22 to 2^26 the faster of two runs on the shared machine.
constexpr double squaring_seconds[] = {
    6.286e-06,  // 2^13
    1.91e-05,   // 2^14
    5.447e-05,  // 2^15
    0.000175,   // 2^16
    0.0003773,  // 2^17
    0.000937,   // 2^18
    0.002333,   // 2^19
    0.005086,   // 2^20
    0.01146,    // 2^21
    0.0264,     // 2^22
    0.03791,    // 2^23
    0.09459,    // 2^24
    0.1821,     // 2^25
    0.5647,     // 2^26
    1.332,      // 2^27
};
// These two must match the table's first and last entries: prp_test_seconds subtracts the first to
// get an index and clamps with the last, so a longer table needs a change here too.
constexpr int first_measured_bits = 13;
constexpr int last_measured_bits = 27;

// Trial factoring on the development machine (bench/triage_speed.sh,
// docs/exponent_scanner.md): seconds per value of k tried, which is the
// sieve's share plus the modular powers of the k that pass it.
// Fitted to 13.5 ns per k at p = 23971 (2^42), 13.9 ns at p = 1000003
// (2^47) and 15.5 ns at p = 140000041 (2^55).
constexpr double seconds_per_k_fixed = 1.12e-8;
// Multiplied by log2 p, because a modular power takes about one squaring per bit of p. At p =
// 1000003 that is 11.2 + 3.2 = 14.4 ns per k.
constexpr double seconds_per_k_and_bit = 1.6e-10;

void print_frontier_note(const Triage& t, dn::CheckedWriter& out)
{
    if (t.p < largest_known_exponent()) {
        out.print(
            "      below the largest known Mersenne prime's exponent: distributed searches "
            "have most likely tested it already; check before spending a test\n");
    } else {
        out.print("      above the largest known Mersenne prime's exponent (%lld)\n",
                  static_cast<long long>(largest_known_exponent()));
    }
}

void print_depth_note(const Triage& t, dn::CheckedWriter& out)
{
    const auto p = static_cast<std::uint64_t>(t.p);
    const FieldDepth depth = field_depth(p);
    if (!depth.in_table) {
        out.print(
            "      depth: 2^%d reached; the field's table starts above p = %llu, where a test "
            "costs little: no depth asked for\n",
            t.bits, static_cast<unsigned long long>(depth.first_exponent));
        return;
    }
    out.print("      depth: 2^%d reached; the field's table: 2^%d on a CPU, 2^%d on a GPU; ",
              t.bits, depth.cpu_bits, depth.gpu_bits);
    if (t.bits >= depth.cpu_bits) {
        out.print("deep enough for a test\n");
        return;
    }
    out.print("2^%d to 2^%d costs about %s of one CPU core here\n", t.bits, depth.cpu_bits,
              duration_text(depth_gap_seconds(p, t.bits)).c_str());
}

void print_chance_note(const Triage& t, dn::CheckedWriter& out)
{
    const auto p = static_cast<std::uint64_t>(t.p);
    out.print("      chance of being prime: about %.2g (e^γ · %d / p, Wagstaff's heuristic)\n",
              prime_chance(p, t.bits), t.bits);
}

void print_assignment_note(const Triage& t, const Handout& handout, dn::CheckedWriter& out)
{
    // Built even for a survivor that is held back, whose note quotes it. The branches below tell
    // the kind of work from the text itself, so the "Factor=" prefix must stay in step with what
    // assignment_line writes.
    const std::string line = worktodo_line(t, handout.form);
    if (!handed_out(t, handout)) {
        out.print("      assignment: none below the frontier (--below-frontier hands out %s)\n",
                  line.c_str());
    } else if (line.compare(0, 7, "Factor=") == 0) {
        out.print("      assignment: %s (for a GPU trial factorer: below the field's depth)\n",
                  line.c_str());
    } else {
        out.print("      assignment: %s (tests_saved %d: the tester runs P-1 first)\n",
                  line.c_str(), first_test_tests_saved);
    }
}

void print_survivor_notes(const Triage& t, const Handout& handout, dn::CheckedWriter& out)
{
    out.print("      a PRP test costs about %s of one CPU core (p squarings mod 2^p - 1)\n",
              duration_text(prp_test_seconds(t.p)).c_str());
    print_frontier_note(t, out);
    print_depth_note(t, out);
    print_chance_note(t, out);
    print_assignment_note(t, handout, out);
}

}  // namespace

// Walks down from most_factor_bits. One more bit doubles the cost, so the first depth that fits is
// the deepest that does. The walk stops at 1 even when that is over the budget.
int deepest_depth_within(std::uint64_t p, double seconds)
{
    int bits = most_factor_bits;
    while (bits > 1 && trial_factoring_seconds(p, bits) > seconds)
        --bits;
    return bits;
}

// The sign of factor_bits picks the rule: a positive value is taken as given, zero means the
// default depth for p, and a negative one means automatic, the field's CPU depth (or the default
// outside its table) cut to what auto_seconds allows.
int factoring_depth(std::uint64_t p, int factor_bits)
{
    if (factor_bits > 0)
        return factor_bits;
    if (factor_bits == 0)
        return default_factor_bits(p);
    const FieldDepth depth = field_depth(p);
    const int wanted =
        depth.in_table ? std::min(depth.cpu_bits, most_factor_bits) : default_factor_bits(p);
    return std::min(wanted, deepest_depth_within(p, auto_seconds));
}

bool handed_out(const Triage& t, const Handout& handout)
{
    return t.status == TriageStatus::no_factor &&
           (handout.below_frontier || t.p > largest_known_exponent());
}

Triage triage_exponent(std::int64_t p, int factor_bits)
{
    Triage result;
    result.p = p;
    if (p < 2)
        return result;
    const auto exponent = static_cast<std::uint64_t>(p);
    // Has to come before the factor search: for a small p, a number 2kp + 1 can be the Mersenne
    // prime itself, as 31 = 2*3*5 + 1 is for p = 5.
    if (is_known_mersenne_exponent(p)) {
        result.status = TriageStatus::known_prime;
        return result;
    }
    // If a divides p, 2^a - 1 divides 2^p - 1, so a composite p needs no search. The factor stored
    // here divides p, not 2^p - 1.
    if (!is_prime(exponent)) {
        result.status = TriageStatus::composite_exponent;
        result.factor = smallest_prime_factor(exponent);
        return result;
    }
    result.bits = factoring_depth(exponent, factor_bits);
    // p = 3 is a known exponent, so 2p + 1 here is always a proper factor.
    if (euler_factor(exponent)) {
        result.status = TriageStatus::factor_found;
        // Cannot overflow: p is below 2^63, so 2p + 1 fits in 64 bits. p = 11 gives 23, and 2^11 -
        // 1 = 2047 = 23 * 89.
        result.factor = 2 * exponent + 1;
        result.k = 1;
        result.by_euler = true;
        return result;
    }
    const FactorSearch search = trial_factor(exponent, result.bits);
    result.status = search.found ? TriageStatus::factor_found : TriageStatus::no_factor;
    result.factor = search.q;
    result.k = search.k;
    return result;
}

// Slots are read best rank first, so a repeated exponent keeps its best rank and is not factored
// twice. If slots 0 and 1 share an exponent and slot 2 has another, the rows carry ranks 1 and 3.
std::vector<RankedTriage> triage_candidates(const CandidateList& list, int factor_bits)
{
    std::vector<RankedTriage> rows;
    for (std::int32_t i = 0; i < reported_count(list); ++i) {
        const std::int64_t p = list.slots[static_cast<std::size_t>(i)].p;
        const bool seen = std::any_of(rows.begin(), rows.end(),
                                      [p](const RankedTriage& row) { return row.triage.p == p; });
        if (!seen)
            rows.push_back({i + 1, triage_exponent(p, factor_bits)});
    }
    return rows;
}

// Counts ranks, not exponents: a surviving p at ranks 1 and 3 adds 2, though it has one row. This
// relies on rows without repeated exponents, as triage_candidates makes them.
int surviving_records(const CandidateList& list, const std::vector<RankedTriage>& triage)
{
    int survivors = 0;
    for (std::int32_t i = 0; i < reported_count(list); ++i) {
        const std::int64_t p = list.slots[static_cast<std::size_t>(i)].p;
        for (const RankedTriage& row : triage) {
            if (row.triage.p == p && row.triage.status == TriageStatus::no_factor)
                ++survivors;
        }
    }
    return survivors;
}

std::int64_t largest_known_exponent()
{
    std::int64_t largest = 0;
    for (const KnownMersennePrime& prime : known_mersenne_primes)
        largest = std::max(largest, prime.p);
    return largest;
}

// Interpolates the time of one squaring on a straight line between logarithms, then multiplies by
// the p squarings of a test. For p = 2^20 that is 5.086 ms * 1048576, about 5333 s or 1.5 hours.
double prp_test_seconds(std::int64_t p)
{
    if (p < 2)
        return 0.0;
    // log2 p, and the table's neighbours around it; beyond the table the
    // nearest segment's slope goes on.
    const double x = portable_math::log_cr(static_cast<double>(p)) / portable_math::log_cr(2.0);
    int low = static_cast<int>(x);
    // The upper limit is one short of the last entry because low + 1 is read too. p = 2^30 gives
    // low = 26, and x - low = 4 then extends the last segment.
    low = std::max(first_measured_bits, std::min(low, last_measured_bits - 1));
    const double y0 = portable_math::log_cr(squaring_seconds[low - first_measured_bits]);
    const double y1 = portable_math::log_cr(squaring_seconds[low + 1 - first_measured_bits]);
    const double y = y0 + (y1 - y0) * (x - static_cast<double>(low));
    return portable_math::exp_cr(y) * static_cast<double>(p);
}

// Factors have the form q = 2kp + 1, so those below 2^bits need about 2^bits / 2p values of k. For
// p = 1000003 and 47 bits: 7.0e7 values at 14.4 ns, about 1 s.
double trial_factoring_seconds(std::uint64_t p, int bits)
{
    if (p < 2 || bits < 1)
        return 0.0;
    const double k_values =
        portable_math::exp_cr(static_cast<double>(bits) * portable_math::log_cr(2.0)) /
        (2.0 * static_cast<double>(p));
    const double bits_of_p =
        portable_math::log_cr(static_cast<double>(p)) / portable_math::log_cr(2.0);
    return k_values * (seconds_per_k_fixed + seconds_per_k_and_bit * bits_of_p);
}

// Both costs count from the start of the search, so their difference is the work left: going from
// 2^70 to 2^73 takes 7/8 of the full cost. The early return keeps the result from going negative.
double depth_gap_seconds(std::uint64_t p, int reached)
{
    const FieldDepth depth = field_depth(p);
    if (!depth.in_table || reached >= depth.cpu_bits)
        return 0.0;
    return trial_factoring_seconds(p, depth.cpu_bits) - trial_factoring_seconds(p, reached);
}

// Takes the first unit the value reaches, so the units must stay in descending order. 5400 s is
// less than a day but more than an hour and gives "1.5 hours"; anything under a second falls
// through to the last line.
std::string duration_text(double seconds)
{
    const struct {
        double seconds;
        const char* unit;
    } units[] = {{365.25 * 86400.0, "years"},
                 {86400.0, "days"},
                 {3600.0, "hours"},
                 {60.0, "minutes"},
                 {1.0, "s"}};
    char text[64];
    for (const auto& unit : units) {
        if (seconds >= unit.seconds) {
            std::snprintf(text, sizeof text, "%.2g %s", seconds / unit.seconds, unit.unit);
            return text;
        }
    }
    std::snprintf(text, sizeof text, "%.2g s", seconds);
    return text;
}

void print_triage_row(const RankedTriage& row, const Handout& handout, dn::CheckedWriter& out,
                      int rank_width)
{
    const Triage& t = row.triage;
    out.print("%*d  p=%lld  ", rank_width, row.rank, static_cast<long long>(t.p));
    switch (t.status) {
        case TriageStatus::below_two:
            out.print("p below 2: 2^p - 1 = %lld is not prime\n", static_cast<long long>(t.p));
            break;
        case TriageStatus::known_prime:
            out.print("known Mersenne prime\n");
            break;
        case TriageStatus::composite_exponent:
            out.print("p composite: smallest prime factor %llu\n",
                      static_cast<unsigned long long>(t.factor));
            break;
        case TriageStatus::factor_found:
            out.print("factor found: q = 2kp + 1 = %llu divides 2^p - 1 (k = %llu%s)\n",
                      static_cast<unsigned long long>(t.factor),
                      static_cast<unsigned long long>(t.k), t.by_euler ? ", Euler's rule" : "");
            break;
        case TriageStatus::no_factor:
            out.print("no factor below 2^%d: %s\n", t.bits,
                      at_field_depth(static_cast<std::uint64_t>(t.p), t.bits)
                          ? "worth a PRP test"
                          : "worth factoring deeper before a PRP test");
            print_survivor_notes(t, handout, out);
            break;
    }
}

void print_triage(const std::vector<RankedTriage>& triage, int ranks, const Handout& handout,
                  dn::CheckedWriter& out)
{
    out.print("\n=== TRIAGE: TRIAL FACTORING OF 2^p - 1 ===\n");
    out.print("%d rank%s, %zu distinct exponent%s (each listed once, at its first rank)\n", ranks,
              ranks == 1 ? "" : "s", triage.size(), triage.size() == 1 ? "" : "s");
    std::vector<Triage> survivors;
    for (const RankedTriage& row : triage) {
        if (row.triage.status == TriageStatus::no_factor)
            survivors.push_back(row.triage);
        print_triage_row(row, handout, out, 2);
    }
    out.print(
        "\nSurviving: %zu of %zu exponents (no factor below 2^B says nothing about "
        "primality)\n",
        survivors.size(), triage.size());
    print_expected_primes(survivors, "the survivors", out);
}

// Adding the chances gives the expected count even if they are not independent. An empty list
// prints nothing.
void print_expected_primes(const std::vector<Triage>& survivors, const char* which,
                           dn::CheckedWriter& out)
{
    if (survivors.empty())
        return;
    double sum = 0.0;
    for (const Triage& t : survivors)
        sum += prime_chance(static_cast<std::uint64_t>(t.p), t.bits);
    out.print("Expected primes among %s: about %.2g (the sum of their chances, a heuristic)\n",
              which, sum);
}

// p must not be negative, since the cast would turn it into a huge exponent; survivors are at
// least 2.
std::string worktodo_line(const Triage& survivor, AssignmentForm form)
{
    return assignment_line(static_cast<std::uint64_t>(survivor.p), survivor.bits, form);
}

}  // namespace scanner
