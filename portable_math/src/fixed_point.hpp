// Natural numbers of any size and signed fixed-point numbers built on them,
// for the multi-precision phase, and the rounding of a fixed-point value to
// the nearest double.  Plain schoolbook algorithms on 32-bit limbs: the
// phase runs rarely, so clarity wins over speed.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace portable_math::detail {

// A natural number: little-endian 32-bit limbs without leading zero limbs.
struct Nat {
    std::vector<std::uint32_t> limbs;

    static Nat from_u64(std::uint64_t v);
    static Nat power_of_two(int bits);
    bool is_zero() const { return limbs.empty(); }
    int bit_length() const;
    std::uint64_t low_u64() const;  // the value mod 2^64
};

int compare(const Nat& a, const Nat& b);
Nat add(const Nat& a, const Nat& b);
Nat subtract(const Nat& a, const Nat& b);  // a >= b
Nat multiply(const Nat& a, const Nat& b);
Nat divide_small(const Nat& a, std::uint32_t d);  // floor(a / d), d > 0
Nat shift_left(const Nat& a, int bits);
Nat shift_right(const Nat& a, int bits);  // floor(a / 2^bits)
Nat low_bits(const Nat& a, int bits);     // a mod 2^bits

// A signed fixed-point number: (negative ? -1 : 1) * magnitude * 2^-F, F
// the fraction bits of the computation it belongs to.
struct Fixed {
    bool negative = false;
    Nat magnitude;
};

Fixed fixed_add(const Fixed& a, const Fixed& b);
Fixed fixed_subtract(const Fixed& a, const Fixed& b);
Fixed fixed_negate(Fixed a);
// a * b truncated to F fraction bits (error below 2^-F).
Fixed fixed_multiply(const Fixed& a, const Fixed& b, int F);
// The double d exactly, or truncated below 2^-F.
Fixed fixed_from_double(double d, int F);
// The value as three doubles, each truncated: a + b + c has a relative
// error below 2^-158.
void fixed_to_doubles(const Fixed& a, int F, double out[3]);
Fixed fixed_one(int F);
Fixed fixed_multiply_small(const Fixed& a, std::uint64_t m);  // exact
Fixed fixed_divide_small(const Fixed& a, std::uint32_t d);    // truncated, d > 0

// Rounding of magnitude * 2^(exponent - F) > 0 to the nearest double, given
// that the exact value lies within 2^error_bits of the magnitude (in units
// of its last bit).  When undecided, the value is that close to the
// midpoint (2 * below + 1) * 2^(quantum - 1) between two doubles.
struct Rounding {
    bool decided;
    bool near_midpoint;
    double value;
    std::uint64_t below;
    int quantum;
};

Rounding round_fixed(const Nat& magnitude, int F, int exponent, int error_bits);

}  // namespace portable_math::detail
