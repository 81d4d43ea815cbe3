// The D_n operator and its ingredients:
//
//   D_n(n, beta, r, k, Omega, base) = sqrt(phi * F_m * P_m * base^m * Omega) * r^k,
//   m = n + beta,
//
// with F_m the Fibonacci number at the real index m (Binet's formula) and P_m
// a prime picked from PRIMES by the index rule below.
#pragma once

#include <array>
#include <cstdint>

namespace dn_model {

inline constexpr double phi = 1.618033988749895;  // (1 + sqrt 5) / 2
inline constexpr double inv_phi =
    0.6180339887498948;  // 1 / phi as a double quotient (one ulp below phi - 1)
inline constexpr double sqrt5 = 2.23606797749979;  // sqrt 5
inline constexpr double pi = 3.141592653589793;

// The first 50 primes, 2 .. 229.
inline constexpr std::array<std::int32_t, 50> PRIMES = {
    2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,
    61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139,
    149, 151, 157, 163, 167, 173, 179, 181, 191, 193, 197, 199, 211, 223, 227, 229};

// Binet's formula at a real index:
//   F(n) = (phi^n - (1/phi)^n * cos(n pi)) / sqrt 5
// Whole n give the Fibonacci numbers up to rounding (F(10) = 55.000000000000014),
// negative whole n their signed extension.
double fibonacci_real(double n);

// Index rule: the PRIMES entry selected by a real value x.
//   i = floor(x); j = (i + 50) rem 50 (truncating); prime = PRIMES[j]
// For floor(x) in [-50, 2147483597] this is the stated rule: 0..49 select
// entry i, larger i wrap modulo 50, -50..-1 select entry i + 50.
// Outside that range the rule is extended as a true modulo: every finite x
// selects PRIMES[floor(x) mod 50] with the mathematical (non-negative)
// remainder, which agrees with the rule wherever the rule is defined.
// A NaN or infinite x selects PRIMES[0] (2).  No integer conversion of an
// out-of-range value takes place.
std::int32_t prime_at_index(double x);

// prime_product_index differs between the editions in its arguments and its
// result type; D_n has one signature in both.

namespace first_edition {

// The prime of the index rule at n + beta, returned as a double.
double prime_product_index(double n, double beta);

// m = n + beta;
// R = fmax((((F_m * phi) * base^m) * P_m) * Omega, 1e-15)   (a NaN product gives 1e-15)
// D_n = sqrt(R) * r^k
double D_n(double n, double beta, double r, double k, double Omega, double base);

}  // namespace first_edition

namespace micro_tuned {

// The prime of the index rule at x, returned as a 32-bit int.
std::int32_t prime_product_index(double x);

// m = n + beta;
// R = (base^m * ((F_m * phi) * P_m)) * Omega   (no lower bound: negative R gives NaN)
// D_n = sqrt(R) * r^k
double D_n(double n, double beta, double r, double k, double Omega, double base);

}  // namespace micro_tuned

}  // namespace dn_model
