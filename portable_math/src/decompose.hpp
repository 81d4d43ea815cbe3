// Exact decompositions of a double into an integer and a power of two.
#pragma once

#include <cstdint>
#include <cstring>

namespace portable_math::detail {

// x = mantissa * 2^exponent with mantissa < 2^53 an integer, for finite
// x != 0 (sign ignored).  Normal x have mantissa >= 2^52; subnormal x have
// exponent -1074.
struct Decomposed {
    std::uint64_t mantissa;
    int exponent;
};

inline Decomposed decompose(double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {
        return {fraction, -1074};
    }
    return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// The same with the mantissa odd: x = odd * 2^exponent.
inline Decomposed decompose_odd(double x)
{
    Decomposed d = decompose(x);
    while ((d.mantissa & 1) == 0) {
        d.mantissa >>= 1;
        ++d.exponent;
    }
    return d;
}

// x = m * 2^e for finite x > 0, with m in [s, 2 s) for the split s in
// [1/2, 1) whose bits are `split_bits`; m is exact.  `bits` holds those of
// x normalized (of x 2^52 for subnormal x): their fraction bits are m's.
struct SplitArgument {
    double m;
    int e;
    std::uint64_t bits;
};

inline SplitArgument split_exponent(double x, std::uint64_t split_bits)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    int shift = 0;
    if (bits < (std::uint64_t{1} << 52)) {
        // Subnormal: x 2^52 is normal and exact.
        const double normal = x * 0x1p52;
        std::memcpy(&bits, &normal, sizeof bits);
        shift = 52;
    }
    // With x = 2^E f, f in [1, 2): subtracting the bits of s leaves E + 1 in
    // the exponent field when f >= 2 s and borrows E otherwise: the exponent
    // e of x = 2^e m.  Lowering x's exponent field by e gives m.
    const std::int64_t e = static_cast<std::int64_t>(bits - split_bits) >> 52;
    const std::uint64_t m_bits = bits - (static_cast<std::uint64_t>(e) << 52);
    double m = 0.0;
    std::memcpy(&m, &m_bits, sizeof m);
    return {m, static_cast<int>(e) - shift, bits};
}

// x = m * 2^e with m in [sqrt(1/2), sqrt(2)), for finite x > 0; m is exact.
struct LogArgument {
    double m;
    int e;
};

inline LogArgument reduce_log_argument(double x)
{
    // The smallest double above sqrt(1/2).
    const SplitArgument a = split_exponent(x, 0x3fe6a09e667f3bcdULL);  // 0x1.6a09e667f3bcdp-1
    return {a.m, a.e};
}

}  // namespace portable_math::detail
