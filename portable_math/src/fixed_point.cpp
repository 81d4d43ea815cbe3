/*
 * Computes with sign and magnitude fixed-point numbers over unsigned integers of any length, and
 * rounds the results to doubles. A magnitude is a row of 32-bit limbs, lowest first, and stands
 * for magnitude 2^-F; F is passed in by the caller and not stored, so both operands of an
 * operation must share it. Doubles come in through fixed_from_double, pass through the fixed_
 * operations, which rest on the integer ones, and leave as three doubles or through round_fixed,
 * which answers only when the error bound allows. Operations that drop bits cut the magnitude
 * toward zero.
 */
#include "fixed_point.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "decompose.hpp"

namespace portable_math::detail {

namespace {

// Keeps the top limb nonzero, with zero as no limbs at all. compare and bit_length rely on this,
// so each operation that may leave high zero limbs ends here.
void trim(Nat& a)
{
    while (!a.limbs.empty() && a.limbs.back() == 0) {
        a.limbs.pop_back();
    }
}

}  // namespace

Nat Nat::from_u64(std::uint64_t v)
{
    Nat n;
    n.limbs = {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
    trim(n);
    return n;
}

Nat Nat::power_of_two(int bits) { return shift_left(from_u64(1), bits); }

int Nat::bit_length() const
{
    if (limbs.empty()) {
        return 0;
    }
    int bits = static_cast<int>(limbs.size() - 1) * 32;
    for (std::uint32_t top = limbs.back(); top != 0; top >>= 1) {
        ++bits;
    }
    return bits;
}

// Bits from 2^64 up are dropped silently, so callers first shift the value down to a size that
// fits.
std::uint64_t Nat::low_u64() const
{
    std::uint64_t v = 0;
    if (!limbs.empty()) {
        v = limbs[0];
    }
    if (limbs.size() > 1) {
        v |= std::uint64_t{limbs[1]} << 32;
    }
    return v;
}

int compare(const Nat& a, const Nat& b)
{
    if (a.limbs.size() != b.limbs.size()) {
        return a.limbs.size() < b.limbs.size() ? -1 : 1;
    }
    // With equal lengths the highest differing limb decides, hence the walk from the top.
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
        if (a.limbs[i] != b.limbs[i]) {
            return a.limbs[i] < b.limbs[i] ? -1 : 1;
        }
    }
    return 0;
}

Nat add(const Nat& a, const Nat& b)
{
    const Nat& longer = a.limbs.size() >= b.limbs.size() ? a : b;
    const Nat& shorter = a.limbs.size() >= b.limbs.size() ? b : a;
    Nat sum;
    sum.limbs.resize(longer.limbs.size() + 1);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < longer.limbs.size(); ++i) {
        carry += longer.limbs[i];
        if (i < shorter.limbs.size()) {
            carry += shorter.limbs[i];
        }
        sum.limbs[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    sum.limbs.back() = static_cast<std::uint32_t>(carry);
    trim(sum);
    return sum;
}

// Needs a >= b: a borrow left after the top limb is lost, and limbs of b beyond the length of a
// are not read.
Nat subtract(const Nat& a, const Nat& b)
{
    Nat diff;
    diff.limbs.resize(a.limbs.size());
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::int64_t d = static_cast<std::int64_t>(a.limbs[i]) - borrow;
        if (i < b.limbs.size()) {
            d -= b.limbs[i];
        }
        borrow = d < 0 ? 1 : 0;
        // d is at least -2^32 (limb 0, borrow 1, subtrahend 2^32 - 1), so adding 2^32 once brings
        // it back into the range of a limb.
        diff.limbs[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    trim(diff);
    return diff;
}

Nat multiply(const Nat& a, const Nat& b)
{
    Nat product;
    if (a.is_zero() || b.is_zero()) {
        return product;
    }
    product.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs.size(); ++j) {
            // At most (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1, so the sum cannot overflow.
            const std::uint64_t t =
                std::uint64_t{a.limbs[i]} * b.limbs[j] + product.limbs[i + j] + carry;
            product.limbs[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        // Plain assignment is enough, as earlier rows reached only the limb below this one.
        product.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
    }
    trim(product);
    return product;
}

// Long division from the top limb, rounded down; d must not be zero. The remainder stays below d,
// so rest << 32 fits in 64 bits and each quotient digit in 32.
Nat divide_small(const Nat& a, std::uint32_t d)
{
    Nat quotient;
    quotient.limbs.resize(a.limbs.size());
    std::uint64_t rest = 0;
    for (std::size_t i = a.limbs.size(); i-- > 0;) {
        rest = (rest << 32) | a.limbs[i];
        quotient.limbs[i] = static_cast<std::uint32_t>(rest / d);
        rest %= d;
    }
    trim(quotient);
    return quotient;
}

Nat shift_left(const Nat& a, int bits)
{
    if (a.is_zero()) {
        return a;
    }
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    Nat shifted;
    shifted.limbs.assign(a.limbs.size() + whole + 1, 0);
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
        // Widened to 64 bits so that the bits leaving the limb land in the upper half; for part =
        // 0 that half is zero, with no shift by 32 needed.
        const std::uint64_t v = std::uint64_t{a.limbs[i]} << part;
        shifted.limbs[i + whole] |= static_cast<std::uint32_t>(v);
        shifted.limbs[i + whole + 1] |= static_cast<std::uint32_t>(v >> 32);
    }
    trim(shifted);
    return shifted;
}

Nat shift_right(const Nat& a, int bits)
{
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    Nat shifted;
    if (whole >= a.limbs.size()) {
        return shifted;
    }
    shifted.limbs.resize(a.limbs.size() - whole);
    for (std::size_t i = 0; i < shifted.limbs.size(); ++i) {
        std::uint64_t v = a.limbs[i + whole];
        if (i + whole + 1 < a.limbs.size()) {
            v |= std::uint64_t{a.limbs[i + whole + 1]} << 32;
        }
        shifted.limbs[i] = static_cast<std::uint32_t>(v >> part);
    }
    trim(shifted);
    return shifted;
}

// The remainder of a modulo 2^bits.
Nat low_bits(const Nat& a, int bits)
{
    Nat low = a;
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (whole >= low.limbs.size()) {
        return low;
    }
    low.limbs.resize(whole + 1);
    // For part = 0 the mask is 0, which clears the extra limb; trim then removes it.
    low.limbs[whole] &= (std::uint32_t{1} << part) - 1;
    trim(low);
    return low;
}

Fixed fixed_add(const Fixed& a, const Fixed& b)
{
    if (a.negative == b.negative) {
        return {a.negative, add(a.magnitude, b.magnitude)};
    }
    // Opposite signs: the smaller magnitude is taken from the larger, as subtract requires, and
    // the larger one gives the sign. Equal magnitudes give a zero without a minus sign.
    const int c = compare(a.magnitude, b.magnitude);
    if (c == 0) {
        return {};
    }
    if (c > 0) {
        return {a.negative, subtract(a.magnitude, b.magnitude)};
    }
    return {b.negative, subtract(b.magnitude, a.magnitude)};
}

Fixed fixed_negate(Fixed a)
{
    if (!a.magnitude.is_zero()) {
        a.negative = !a.negative;
    }
    return a;
}

Fixed fixed_subtract(const Fixed& a, const Fixed& b) { return fixed_add(a, fixed_negate(b)); }

Fixed fixed_multiply(const Fixed& a, const Fixed& b, int F)
{
    // The raw product carries the scale 2^(2F); shifting by F restores 2^F and loses less than one
    // unit of the last place.
    Fixed product{a.negative != b.negative, shift_right(multiply(a.magnitude, b.magnitude), F)};
    // A tiny negative product can be cut to zero, which must not keep its sign.
    if (product.magnitude.is_zero()) {
        product.negative = false;
    }
    return product;
}

Fixed fixed_from_double(double d, int F)
{
    Fixed f;
    if (d == 0.0) {
        return f;
    }
    const Decomposed parts = decompose(d);
    const int shift = parts.exponent + F;
    const Nat mantissa = Nat::from_u64(parts.mantissa);
    // Exact for shift >= 0. With exponent -60 and F = 50 the shift is -10, and the low ten
    // mantissa bits are cut off.
    f.magnitude = shift >= 0 ? shift_left(mantissa, shift) : shift_right(mantissa, -shift);
    f.negative = d < 0.0 && !f.magnitude.is_zero();
    return f;
}

// Writes a as a sum of three doubles, largest first, each taking the next 53 bits from the leading
// one down. The pieces are cut, not rounded, so they share one sign; whatever remains after the
// third is dropped. A magnitude of 120 bits is cut at drop = 67, leaving at most 67 bits, then at
// most 14 for the last piece.
void fixed_to_doubles(const Fixed& a, int F, double out[3])
{
    Nat rest = a.magnitude;
    for (int i = 0; i < 3; ++i) {
        const int bits = rest.bit_length();
        if (bits == 0) {
            out[i] = 0.0;
            continue;
        }
        const int drop = std::max(bits - 53, 0);
        const Nat top = shift_right(rest, drop);
        rest = subtract(rest, shift_left(top, drop));
        const double value = std::ldexp(static_cast<double>(top.low_u64()), drop - F);
        out[i] = a.negative ? -value : value;
    }
}

Fixed fixed_one(int F) { return {false, Nat::power_of_two(F)}; }

// m is a plain integer without the scale 2^F, so no shift follows and the product is exact.
Fixed fixed_multiply_small(const Fixed& a, std::uint64_t m)
{
    Fixed p{a.negative, multiply(a.magnitude, Nat::from_u64(m))};
    if (p.magnitude.is_zero()) {
        p.negative = false;
    }
    return p;
}

Fixed fixed_divide_small(const Fixed& a, std::uint32_t d)
{
    Fixed q{a.negative, divide_small(a.magnitude, d)};
    if (q.magnitude.is_zero()) {
        q.negative = false;
    }
    return q;
}

// Rounds magnitude 2^(exponent - F) to the nearest double, if an error of up to 2^error_bits units
// of magnitude cannot change the answer. Only closeness to a midpoint between two doubles matters;
// near a double itself, both sides round to it.
Rounding round_fixed(const Nat& magnitude, int F, int exponent, int error_bits)
{
    const int top = magnitude.bit_length() - 1;  // magnitude in [2^top, 2^(top+1))
    const int binary_exponent = top - F + exponent;
    if (binary_exponent >= 1024) {
        return {true, false, std::numeric_limits<double>::infinity(), 0, 0};
    }
    // The value's last bit as a double: 52 bits below its leading bit, or
    // 2^-1074 for the subnormal range.
    const int quantum = std::max(binary_exponent - 52, -1074);
    // With F = 128, exponent = 0 and a value in [1, 2), top is 128, quantum -52 and shift 76.
    const int shift = quantum - exponent + F;  // bits of magnitude below the quantum
    if (shift <= error_bits + 2) {
        return {false, false, 0.0, 0, 0};  // too few bits below the quantum to decide anything
    }
    const std::uint64_t below = shift_right(magnitude, shift).low_u64();
    const Nat rest = low_bits(magnitude, shift);
    const Nat half = Nat::power_of_two(shift - 1);
    const int side = compare(rest, half);
    const Nat distance = side >= 0 ? subtract(rest, half) : subtract(half, rest);
    // More than error_bits + 1 bits means a distance of at least 2^(error_bits + 1), twice the
    // allowed error. An exact midpoint has distance 0 and is never decided here.
    if (distance.bit_length() > error_bits + 1) {
        const std::uint64_t nearest = below + (side > 0 ? 1 : 0);
        // below is under 2^53, so nearest is at most 2^53 and converts exactly. A carry to 2^53
        // moves into the next binade, or to infinity from the top one.
        return {true, false, std::ldexp(static_cast<double>(nearest), quantum), below, quantum};
    }
    // Too close to call: below and quantum identify the midpoint in question, (below + 1/2)
    // 2^quantum.
    return {false, true, 0.0, below, quantum};
}

}  // namespace portable_math::detail
