// Anchor reading and exponent estimate.
//
// The anchor is a known Mersenne prime M = 2^p - 1 given by its decimal
// digits.  Its exponent is estimated from the digit count and the leading 31
// digits alone (no big-number arithmetic), and mapped to the lattice frequency
//
//   omega = log_phi(log_phi M),   phi = (1 + sqrt 5) / 2.
//
// When the anchor text names no readable file holding digits, the text itself
// is the frequency, provided it is a number; otherwise the anchor is an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace scanner {

inline constexpr double log2_10 = 3.321928094887362;   // log2 10
inline constexpr double ln_2 = 0.6931471805599453;     // ln 2
inline constexpr double ln_phi = 0.48121182505960347;  // ln phi
inline constexpr std::size_t prefix_digits = 31;       // leading digits kept for the mantissa
inline constexpr std::size_t anchor_block_size =
    1 << 18;  // bytes per read: fits in a core's L2 cache

struct AnchorEstimate {
    std::uint64_t digit_count = 0;  // decimal digits in the file; 0 when not from a file
    std::int64_t p = 0;             // estimated exponent, never negative
    double omega = 0.0;             // lattice frequency
    bool from_file = false;         // p and omega came from the file's digits
};

// The digits of an anchor text seen so far: only the bytes '0'..'9' count,
// everything else (line ends, spaces, letters, signs) is skipped, so digits
// split over lines or mixed with other text join in file order.  Constant
// memory: a counter and the first 31 digits.
struct AnchorDigits {
    std::uint64_t count = 0;
    std::size_t prefix_length = 0;
    char prefix[prefix_digits + 1] = {};  // NUL-terminated
    char last = '\0';                     // the last digit seen, or NUL

    // Takes the next piece of the text.  Pieces may split the text anywhere.
    void feed(const char* data, std::size_t size);
};

// Number of bytes '0'..'9' in data[0..size).
std::uint64_t count_digits(const char* data, std::size_t size);

// Streams the whole stream into digits in blocks of block_size bytes.
// Returns false when the stream reports a read error (the digits read before
// it stay in digits).
// At most `limit` bytes are read.
bool read_anchor_digits(std::FILE* stream, AnchorDigits& digits,
                        std::size_t block_size = anchor_block_size,
                        std::uint64_t limit = UINT64_MAX);

// Rounding rule for every exponent of the scanner: to the nearest integer,
// halves away from zero (as llround); a value that is not finite or whose
// rounded value lies outside the signed 64-bit range gives 0.
std::int64_t round_exponent(double value);

// p = round((exp(omega * ln_phi) * ln_phi) / ln 2), the inverse of the anchor
// map: phi^omega = log_phi M, and ln phi / ln 2 turns that into log2 M.
std::int64_t exponent_from_omega(double omega);

// The estimate from at least one digit:
//   w = prefix as a decimal number (strtod; leading zeros read as zeros)
//   L = log10(w) + (count - prefix length)          decimal log of M
//   u = L * log2 10,  p = round(u)                  u lies just below p for 2^p - 1
//   v = (u * ln 2) / ln phi                         log_phi M
//   omega = 0 when v <= 1, else ln(v) / ln phi
// A prefix of zeros only gives w = 0, p = 0 and omega = 0.
AnchorEstimate estimate_from_digits(const AnchorDigits& digits);

// The estimate that a file read makes of a file holding digit_count digits
// that begin with leading_digits (its first min(digit_count, 31) digits):
// the digits fed as from the file, the rest only counted.
AnchorEstimate estimate_from_leading_digits(std::uint64_t digit_count, const char* leading_digits);

// The fallback estimate from the anchor text read as a number (strtod; text
// without a number gives 0.0): omega = that number; p = 0 when omega <= 0,
// else exponent_from_omega(omega) (NaN gives 0 through the rounding rule).
AnchorEstimate estimate_from_number(const char* text);

struct AnchorReading {
    bool valid = false;       // false: the anchor is neither a file with digits nor a number
    AnchorEstimate estimate;  // meaningful when valid
    std::string reason;       // when not valid: why, for the error line
    std::string leading;      // from a file: its first (up to 31) digits
    char last_digit = '\0';   // from a file: its last digit
};

// For an anchor read from a file: empty when its digits agree with 2^p - 1
// for a prime p (the estimate's), else why they do not: p not prime, the
// last digit (1 or 7 for odd p), the leading digits (from the table of known
// Mersenne primes, exactly below 2^64, else the first six from p log10 2);
// followed by whether the file looks truncated: its leading digits are
// those of a known Mersenne prime with more digits.
std::string mersenne_mismatch(const AnchorReading& reading);

// For an anchor read as a number: whether its window holds an exponent of 2
// or more that 64 bits hold where the scan ranks it.  The anchor's own
// record heads the ranked list, and the points around it score highest, so
// that is the case exactly when the anchor's own exponent is one: omega from
// about 1.6 to about 91.5.  NaN, 0, -0, negative frequencies, those below
// 1.6 (exponents 0 and 1) and those beyond the 64-bit range (p = 0 by the
// rounding rule) hold none, whatever the window.
bool numeric_anchor_holds_exponent(const AnchorEstimate& anchor);

// The error for an anchor file whose digits give an exponent below 2 (the
// digit 1, zeros, or 31 leading zeros before a prime's digits): the text
// after "exponent_scanner: ".
struct AnchorReading;
std::string digits_without_exponent(const std::string& anchor, const AnchorReading& reading);

// Reads the anchor: the file named `anchor` when it is a regular file (a
// directory, FIFO or device is never opened), opens, reads without error and
// holds at least one digit, read up to the size it had when the read began; otherwise the text as a
// number when it is wholly one (is_whole_number); otherwise not valid.  Prints nothing.
AnchorReading read_anchor(const std::string& anchor);

}  // namespace scanner
