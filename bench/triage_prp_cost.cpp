// The cost of a PRP test of 2^p - 1 on this machine, measured: a base-3
// Fermat test is p squarings modulo 2^p - 1, so its time is p times that of
// one squaring.  Times one squaring (GMP's mpz_mul of a p-bit number by
// itself, then the reduction mod 2^p - 1 by a shift and an add) at each
// exponent given, as the median of several rounds, and prints
//
//   p  seconds_per_squaring  seconds_per_test
//
// The scanner's estimate (scanner/src/triage.cpp, prp_test_seconds) holds
// the figures this printed on the development machine.
//
//   triage_prp_cost P...       (default: 2^13, 2^14, ..., 2^27)
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double seconds_per_squaring(unsigned long p)
{
    gmp_randstate_t random;
    gmp_randinit_default(random);
    gmp_randseed_ui(random, p);
    mpz_t modulus, x, square, high;
    mpz_inits(modulus, x, square, high, nullptr);
    mpz_ui_pow_ui(modulus, 2, p);
    mpz_sub_ui(modulus, modulus, 1);
    mpz_urandomm(x, random, modulus);
    // Enough squarings per round for about 0.2 s, at least 3.
    std::vector<double> rounds;
    unsigned long count = 1;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned long i = 0; i < count; ++i) {
            mpz_mul(square, x, x);
            mpz_tdiv_q_2exp(high, square, p);
            mpz_tdiv_r_2exp(square, square, p);
            mpz_add(x, square, high);
            if (mpz_cmp(x, modulus) >= 0)
                mpz_sub(x, x, modulus);
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (round == 0) {  // calibration
            count = std::max(3ul, static_cast<unsigned long>(0.2 / std::max(elapsed, 1e-9)));
            continue;
        }
        rounds.push_back(elapsed / static_cast<double>(count));
    }
    mpz_clears(modulus, x, square, high, nullptr);
    gmp_randclear(random);
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<unsigned long> exponents;
    for (int i = 1; i < argc; ++i)
        exponents.push_back(std::strtoul(argv[i], nullptr, 10));
    if (exponents.empty()) {
        for (int bits = 13; bits <= 27; ++bits)
            exponents.push_back(1ul << bits);
    }
    for (const unsigned long p : exponents) {
        const double t = seconds_per_squaring(p);
        std::printf("%10lu  %.4g  %.4g\n", p, t, t * static_cast<double>(p));
        std::fflush(stdout);
    }
    return 0;
}
