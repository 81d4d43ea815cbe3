// Whether two doubles are the same result: the same bits (so +0 and -0
// differ), or both NaN, whose sign and payload the C runtimes leave open.
// The comparison by which the suite checks bit-exact results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dn {

inline bool same_double(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    std::uint64_t a_bits = 0;
    std::uint64_t b_bits = 0;
    std::memcpy(&a_bits, &a, sizeof a_bits);
    std::memcpy(&b_bits, &b, sizeof b_bits);
    return a_bits == b_bits;
}

}  // namespace dn
