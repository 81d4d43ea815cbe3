// Exact 64-bit number theory for the triage of exponents: modular powers,
// primality, smallest prime factors and trial factoring of 2^p - 1.
//
// Our own small code rather than GMP: the scanner is one static program on
// every platform (GMP is not part of the Windows build), and everything here
// fits in 64-bit operands with 128-bit products (unsigned __int128, which GCC
// and Clang provide on 64-bit targets, MinGW-w64 included).
//
// Trial factoring rests on two facts about a prime p:
//   - every factor q of 2^p - 1 has the form q = 2kp + 1 with k >= 1 and
//     q = +1 or -1 (mod 8);
//   - q divides 2^p - 1 exactly when 2^p mod q = 1.
// The search runs k upwards, so the first q that divides is the smallest
// prime factor (a composite q would have a smaller prime factor of the same
// form that divides as well).  Values of k whose q has a small prime factor
// r < q are sieved out before any modular power is taken.
#pragma once

#include <cstdint>

namespace scanner {

inline constexpr int most_factor_bits = 64;  // q < 2^64 fits one 64-bit word

// 2^exponent mod q, for an odd q >= 3 (Montgomery arithmetic).
std::uint64_t pow2_mod(std::uint64_t exponent, std::uint64_t q);

// base^exponent mod n, for an odd n >= 3.
std::uint64_t pow_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t n);

// Deterministic for every 64-bit n (Miller-Rabin with the first 12 primes as
// bases, which no composite below 3.3 * 10^24 passes).
bool is_prime(std::uint64_t n);

// The smallest prime factor of n >= 2 (n itself when n is prime): trial
// division by the primes below 2^16, then, for what is left, Pollard's rho
// with Brent's cycle search until every factor is prime.
std::uint64_t smallest_prime_factor(std::uint64_t n);

// The default trial factoring depth for the exponent p: the bit length of p
// plus 23, at most 64.  The search then tries k up to between 2^22 and 2^23
// whatever p is, so that its cost does not grow as p shrinks (a fixed depth
// would cost 2^B / 2p modular powers, a million times more for p near 100
// than for p near 10^8).
int default_factor_bits(std::uint64_t p);

struct FactorSearch {
    bool found = false;
    std::uint64_t q = 0;  // the smallest prime factor of 2^p - 1, when found
    std::uint64_t k = 0;  // q = 2kp + 1
};

// Searches the factors q = 2kp + 1 of 2^p - 1 with q < 2^bits (bits from 1
// to 64) and q * q <= 2^p - 1, for a prime p; returns the smallest.
FactorSearch trial_factor(std::uint64_t p, int bits);

// The same search without the sieve and without the test mod 8: every k in
// turn, up to and including max_k.  For tests of the sieve.
FactorSearch trial_factor_every_k(std::uint64_t p, std::uint64_t max_k);

// Euler's rule: for a prime p = 3 (mod 4) with 2p + 1 prime, 2p + 1 divides
// 2^p - 1 (a proper factor for p > 3).
bool euler_factor(std::uint64_t p);

}  // namespace scanner
