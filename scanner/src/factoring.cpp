#include "scanner/factoring.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace scanner {

namespace {

using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;  // GCC and Clang; -Wpedantic knows no __int128

// Arithmetic modulo an odd n in Montgomery form, R = 2^64: a value a is held
// as a * R mod n, so that a product needs no division.  Every value is kept
// fully reduced, in [0, n).
class Montgomery {
public:
    explicit Montgomery(u64 n) : n_(n), inverse_(inverse_of(n)), one_((0 - n) % n) {}

    u64 one() const { return one_; }
    u64 modulus() const { return n_; }

    // (a * b) / R mod n: with m = (t mod R) * n^-1 mod R, the low words of t
    // and m * n agree, and (t - m * n) / R lies in (-n, n).
    u64 mul(u64 a, u64 b) const
    {
        const u128 t = static_cast<u128>(a) * b;
        const u64 m = static_cast<u64>(t) * inverse_;
        const u64 t_high = static_cast<u64>(t >> 64);
        const u64 mn_high = static_cast<u64>((static_cast<u128>(m) * n_) >> 64);
        return t_high >= mn_high ? t_high - mn_high : t_high - mn_high + n_;
    }

    // a + b mod n without overflow for n up to 2^64 - 1.
    u64 add(u64 a, u64 b) const { return a >= n_ - b ? a - (n_ - b) : a + b; }

    u64 to_form(u64 a) const { return static_cast<u64>((static_cast<u128>(a % n_) << 64) % n_); }
    u64 from_form(u64 a) const { return mul(a, 1); }

private:
    // n^-1 mod 2^64 by Newton's iteration: n * n = 1 (mod 8) for odd n, and
    // each step doubles the number of correct low bits (3, 6, 12, 24, 48, 96).
    static u64 inverse_of(u64 n)
    {
        u64 x = n;
        for (int i = 0; i < 5; ++i)
            x *= 2 - n * x;
        return x;
    }

    u64 n_;
    u64 inverse_;
    u64 one_;  // R mod n
};

int bit_length(u64 x)
{
    int bits = 0;
    for (; x != 0; x >>= 1)
        ++bits;
    return bits;
}

// The odd primes below 2^16: the trial divisors of smallest_prime_factor and
// the sieving primes of trial_factor.
const std::vector<std::uint32_t>& small_odd_primes()
{
    static const std::vector<std::uint32_t> primes = [] {
        constexpr std::uint32_t limit = 1u << 16;
        std::vector<bool> composite(limit, false);
        std::vector<std::uint32_t> list;
        for (std::uint32_t i = 3; i < limit; i += 2) {
            if (composite[i])
                continue;
            list.push_back(i);
            for (std::uint32_t j = i * i; j < limit; j += 2 * i)
                composite[j] = true;
        }
        return list;
    }();
    return primes;
}

u64 gcd(u64 a, u64 b)
{
    while (b != 0) {
        const u64 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// a^-1 mod r for a prime r that does not divide a.
std::uint32_t inverse_mod(std::uint32_t a, std::uint32_t r)
{
    std::int64_t old_r = a;
    std::int64_t cur_r = r;
    std::int64_t old_s = 1;
    std::int64_t cur_s = 0;
    while (cur_r != 0) {
        const std::int64_t quotient = old_r / cur_r;
        std::int64_t next = old_r - quotient * cur_r;
        old_r = cur_r;
        cur_r = next;
        next = old_s - quotient * cur_s;
        old_s = cur_s;
        cur_s = next;
    }
    return static_cast<std::uint32_t>(old_s < 0 ? old_s + r : old_s);
}

// floor(sqrt(m)).
u64 integer_sqrt(u128 m)
{
    u64 s = static_cast<u64>(std::sqrt(static_cast<double>(m)));
    while (static_cast<u128>(s) * s > m)
        --s;
    while (static_cast<u128>(s + 1) * (s + 1) <= m)
        ++s;
    return s;
}

// A proper factor of an odd composite n without factors below 2^16
// (Pollard's rho, Brent's variant, products of 128 differences per gcd).
u64 rho_factor(u64 n)
{
    const Montgomery mont(n);
    const auto distance = [](u64 a, u64 b) { return a > b ? a - b : b - a; };
    for (u64 c = 1;; ++c) {
        const u64 c_form = mont.to_form(c);
        const auto step = [&](u64 x) { return mont.add(mont.mul(x, x), c_form); };
        constexpr u64 batch = 128;
        u64 y = mont.to_form(2);
        u64 x = y;
        u64 saved = y;
        u64 product = mont.one();
        u64 g = 1;
        for (u64 length = 1; g == 1; length *= 2) {
            x = y;
            for (u64 i = 0; i < length; ++i)
                y = step(y);
            for (u64 done = 0; done < length && g == 1; done += batch) {
                saved = y;
                for (u64 i = 0; i < std::min(batch, length - done); ++i) {
                    y = step(y);
                    product = mont.mul(product, distance(x, y));
                }
                g = gcd(product, n);
            }
        }
        if (g == n) {  // the batch overshot: redo it one step at a time
            do {
                saved = step(saved);
                g = gcd(distance(x, saved), n);
            } while (g == 1);
        }
        if (g != n)
            return g;
    }
}

// Marks, in flags[0 .. size), the k in [k_low, k_low + size) whose q = 2kp + 1
// has the prime factor r and is not r itself; next[i] is the first such k of
// the i-th sieving prime not yet marked.
void sieve_segment(const std::vector<std::uint32_t>& primes, std::vector<u64>& next, u64 k_low,
                   std::vector<unsigned char>& flags)
{
    std::fill(flags.begin(), flags.end(), 0);
    const u64 k_end = k_low + flags.size();
    for (std::size_t i = 0; i < primes.size(); ++i) {
        u64 k = next[i];
        for (; k < k_end; k += primes[i])
            flags[k - k_low] = 1;
        next[i] = k;
    }
}

// The first of the candidates q[0 .. count) that divides 2^p - 1, or count.
// Four modular powers run side by side: each is a chain of dependent
// multiplications, and interleaving four chains keeps the multiplier busy.
std::size_t first_divisor(u64 p, const u64* q, std::size_t count)
{
    constexpr std::size_t lanes = 4;
    const int top = bit_length(p) - 1;
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        const Montgomery m0(q[i]), m1(q[i + 1]), m2(q[i + 2]), m3(q[i + 3]);
        u64 x0 = m0.one(), x1 = m1.one(), x2 = m2.one(), x3 = m3.one();
        for (int bit = top; bit >= 0; --bit) {
            x0 = m0.mul(x0, x0);
            x1 = m1.mul(x1, x1);
            x2 = m2.mul(x2, x2);
            x3 = m3.mul(x3, x3);
            if ((p >> bit) & 1) {
                x0 = m0.add(x0, x0);
                x1 = m1.add(x1, x1);
                x2 = m2.add(x2, x2);
                x3 = m3.add(x3, x3);
            }
        }
        // 2^p = 1 (mod q) exactly when the Montgomery forms agree.
        if (x0 == m0.one())
            return i;
        if (x1 == m1.one())
            return i + 1;
        if (x2 == m2.one())
            return i + 2;
        if (x3 == m3.one())
            return i + 3;
    }
    for (; i < count; ++i) {
        if (pow2_mod(p, q[i]) == 1)
            return i;
    }
    return count;
}

}  // namespace

u64 pow2_mod(u64 exponent, u64 q)
{
    const Montgomery mont(q);
    u64 x = mont.one();
    for (int bit = bit_length(exponent) - 1; bit >= 0; --bit) {
        x = mont.mul(x, x);
        if ((exponent >> bit) & 1)
            x = mont.add(x, x);
    }
    return mont.from_form(x);
}

u64 pow_mod(u64 base, u64 exponent, u64 n)
{
    const Montgomery mont(n);
    const u64 b = mont.to_form(base);
    u64 x = mont.one();
    for (int bit = bit_length(exponent) - 1; bit >= 0; --bit) {
        x = mont.mul(x, x);
        if ((exponent >> bit) & 1)
            x = mont.mul(x, b);
    }
    return mont.from_form(x);
}

bool is_prime(u64 n)
{
    constexpr std::uint32_t bases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2)
        return false;
    for (const std::uint32_t p : bases) {
        if (n == p)
            return true;
        if (n % p == 0)
            return false;
    }
    u64 d = n - 1;
    int s = 0;
    for (; (d & 1) == 0; d >>= 1)
        ++s;
    const Montgomery mont(n);
    const u64 minus_one = n - mont.one();
    for (const std::uint32_t a : bases) {
        const u64 base = mont.to_form(a);
        u64 x = mont.one();
        for (int bit = bit_length(d) - 1; bit >= 0; --bit) {
            x = mont.mul(x, x);
            if ((d >> bit) & 1)
                x = mont.mul(x, base);
        }
        if (x == mont.one() || x == minus_one)
            continue;
        bool witness = true;
        for (int i = 1; i < s && witness; ++i) {
            x = mont.mul(x, x);
            witness = x != minus_one;
        }
        if (witness)
            return false;
    }
    return true;
}

u64 smallest_prime_factor(u64 n)
{
    if (n % 2 == 0)
        return 2;
    for (const std::uint32_t r : small_odd_primes()) {
        if (static_cast<u64>(r) * r > n)
            return n;
        if (n % r == 0)
            return r;
    }
    // No factor below 2^16 and n > 2^32: at most three prime factors.
    if (is_prime(n))
        return n;
    const u64 d = rho_factor(n);
    return std::min(smallest_prime_factor(d), smallest_prime_factor(n / d));
}

int default_factor_bits(u64 p) { return std::min(most_factor_bits, bit_length(p) + 23); }

FactorSearch trial_factor(u64 p, int bits)
{
    FactorSearch result;
    if (p < 2 || bits < 1 || bits > most_factor_bits)
        return result;
    u128 q_max = (static_cast<u128>(1) << bits) - 1;
    if (p < 128)  // a proper factor lies at or below the square root
        q_max = std::min<u128>(q_max, integer_sqrt((static_cast<u128>(1) << p) - 1));
    if (q_max < 3)
        return result;
    const u64 k_max = static_cast<u64>((q_max - 1) / (2 * static_cast<u128>(p)));

    // For each sieving prime r other than p: q = 0 (mod r) when
    // k = -(2p)^-1 (mod r); the first such k >= 1 whose q is not r itself.
    const std::vector<std::uint32_t>& all_primes = small_odd_primes();
    std::vector<std::uint32_t> primes;
    std::vector<u64> next;
    for (const std::uint32_t r : all_primes) {
        const auto two_p = static_cast<std::uint32_t>((2 * static_cast<u128>(p)) % r);
        if (two_p == 0)
            continue;
        u64 k = r - inverse_mod(two_p, r);  // in [1, r]
        if (2 * static_cast<u128>(k) * p + 1 == r)
            k += r;
        primes.push_back(r);
        next.push_back(k);
    }

    constexpr u64 segment = 1 << 15;
    std::vector<unsigned char> flags(segment);
    std::vector<u64> candidates;
    candidates.reserve(segment);
    for (u64 k_low = 1; k_low <= k_max; k_low += segment) {
        sieve_segment(primes, next, k_low, flags);
        const u64 count = std::min<u64>(segment, k_max - k_low + 1);
        candidates.clear();
        for (u64 i = 0; i < count; ++i) {
            const u64 q = 2 * (k_low + i) * p + 1;
            const u64 q_mod_8 = q & 7;
            if (flags[i] == 0 && (q_mod_8 == 1 || q_mod_8 == 7))
                candidates.push_back(q);
        }
        const std::size_t hit = first_divisor(p, candidates.data(), candidates.size());
        if (hit < candidates.size())
            return {true, candidates[hit], (candidates[hit] - 1) / (2 * p)};
    }
    return result;
}

FactorSearch trial_factor_every_k(u64 p, u64 max_k)
{
    for (u64 k = 1; k <= max_k; ++k) {
        const u128 q = 2 * static_cast<u128>(k) * p + 1;
        if (q >> 64 != 0)
            break;
        if (p < 128 && q >= (static_cast<u128>(1) << p) - 1)
            break;  // 2^p - 1 itself is no proper factor
        if (pow2_mod(p, static_cast<u64>(q)) == 1)
            return {true, static_cast<u64>(q), k};
    }
    return {};
}

bool euler_factor(u64 p)
{
    if (p % 4 != 3 || p > (~u64{0} - 1) / 2 || !is_prime(p))
        return false;
    return is_prime(2 * p + 1);
}

}  // namespace scanner
