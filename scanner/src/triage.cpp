#include "scanner/triage.hpp"

#include <algorithm>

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

}  // namespace

Triage triage_exponent(std::int64_t p, int factor_bits)
{
    Triage result;
    result.p = p;
    if (p < 2)
        return result;
    const auto exponent = static_cast<std::uint64_t>(p);
    if (is_known_mersenne_exponent(p)) {
        result.status = TriageStatus::known_prime;
        return result;
    }
    if (!is_prime(exponent)) {
        result.status = TriageStatus::composite_exponent;
        result.factor = smallest_prime_factor(exponent);
        return result;
    }
    result.bits = factor_bits != 0 ? factor_bits : default_factor_bits(exponent);
    // p = 3 is a known exponent, so 2p + 1 here is always a proper factor.
    if (euler_factor(exponent)) {
        result.status = TriageStatus::factor_found;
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

void print_triage(const std::vector<RankedTriage>& triage, dn::CheckedWriter& out)
{
    out.print("\n=== TRIAGE: TRIAL FACTORING OF 2^p - 1 ===\n");
    int survivors = 0;
    for (const RankedTriage& row : triage) {
        const Triage& t = row.triage;
        out.print("%2d  p=%lld  ", row.rank, static_cast<long long>(t.p));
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
                ++survivors;
                out.print("no factor below 2^%d: worth a PRP test\n", t.bits);
                break;
        }
    }
    out.print(
        "\nSurviving: %d of %zu exponents (no factor below 2^B says nothing about "
        "primality)\n",
        survivors, triage.size());
}

std::string worktodo_line(const Triage& survivor)
{
    return "PRP=1,2," + std::to_string(survivor.p) + ",-1," + std::to_string(survivor.bits) + ",0";
}

}  // namespace scanner
