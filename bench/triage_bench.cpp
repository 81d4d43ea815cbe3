// Triages the first N prime exponents at or above P to the default depth (or
// to B bits), the worst case of a scan's triage: a scan near 1.4e8 lists 12
// candidates, and a prime p is the one kind that costs a trial factoring to
// the full depth.  Prints one line per exponent and the number that survive;
// bench/triage_speed.sh times it with hyperfine.
//
//   triage_bench P [N [B]]     (N default 12, B default: the default depth)
#include <cstdio>
#include <cstdlib>

#include "scanner/factoring.hpp"
#include "scanner/triage.hpp"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: triage_bench P [N [B]]\n");
        return 2;
    }
    std::uint64_t p = std::strtoull(argv[1], nullptr, 10);
    const int count = argc > 2 ? std::atoi(argv[2]) : 12;
    const int bits = argc > 3 ? std::atoi(argv[3]) : 0;
    int survivors = 0;
    for (int done = 0; done < count; ++p) {
        if (!scanner::is_prime(p))
            continue;
        ++done;
        const scanner::Triage t = scanner::triage_exponent(static_cast<std::int64_t>(p), bits);
        if (t.status == scanner::TriageStatus::no_factor) {
            ++survivors;
            std::printf("%llu  no factor below 2^%d\n", static_cast<unsigned long long>(p), t.bits);
        } else {
            std::printf("%llu  factor %llu (k = %llu)\n", static_cast<unsigned long long>(p),
                        static_cast<unsigned long long>(t.factor),
                        static_cast<unsigned long long>(t.k));
        }
    }
    std::printf("%d of %d survive\n", survivors, count);
    return 0;
}
