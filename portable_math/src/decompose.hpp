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

// x = m * 2^e with m in [sqrt(1/2), sqrt(2)), for finite x > 0; m is exact.
struct LogArgument {
    double m;
    int e;
};

inline LogArgument reduce_log_argument(double x)
{
    const Decomposed d = decompose(x);
    // Normalise the mantissa to 53 bits (subnormal x have fewer).
    std::uint64_t mantissa = d.mantissa;
    int exponent = d.exponent;
    while (mantissa < (std::uint64_t{1} << 52)) {
        mantissa <<= 1;
        --exponent;
    }
    // m in [1, 2): the mantissa with the binary exponent 0.
    const std::uint64_t m_bits =
        (mantissa & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52);
    double m = 0.0;
    std::memcpy(&m, &m_bits, sizeof m);
    int e = exponent + 52;
    constexpr double sqrt2_rounded_up = 0x1.6a09e667f3bcdp0;  // smallest double > sqrt 2
    if (m >= sqrt2_rounded_up) {
        m *= 0.5;
        ++e;
    }
    return {m, e};
}

}  // namespace portable_math::detail
