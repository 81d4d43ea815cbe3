#include "scanner/anchor.hpp"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "portable_math.hpp"
#include "scanner/command_line.hpp"
#include "scanner/factoring.hpp"
#include "scanner/known_mersenne_primes.hpp"
#include "scanner/scan.hpp"

namespace scanner {

// Correctly rounded, so every C runtime gives the same bits.
using portable_math::exp_cr;
using portable_math::log10_cr;
using portable_math::log_cr;

// Counts in chunks of 240 bytes into a byte-wide counter that cannot
// overflow (at most 240 < 256 per chunk), a shape the compiler turns into 16
// byte comparisons a step; 240 is a multiple of 16, so a whole chunk leaves
// no bytes to a scalar tail loop.
std::uint64_t count_digits(const char* data, std::size_t size)
{
    constexpr std::size_t chunk_size = 240;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    std::uint64_t total = 0;
    while (size > 0) {
        const std::size_t chunk = size < chunk_size ? size : chunk_size;
        unsigned char in_chunk = 0;
        for (std::size_t i = 0; i < chunk; ++i) {
            in_chunk = static_cast<unsigned char>(
                in_chunk + (static_cast<unsigned char>(bytes[i] - '0') < 10 ? 1 : 0));
        }
        total += in_chunk;
        bytes += chunk;
        size -= chunk;
    }
    return total;
}

void AnchorDigits::feed(const char* data, std::size_t size)
{
    std::size_t i = 0;
    // Until the prefix is full, every digit is also kept.
    for (; i < size && prefix_length < prefix_digits; ++i) {
        const char c = data[i];
        if (c >= '0' && c <= '9') {
            prefix[prefix_length++] = c;
            prefix[prefix_length] = '\0';
            ++count;
        }
    }
    count += count_digits(data + i, size - i);
    for (std::size_t j = size; j > 0; --j) {
        if (data[j - 1] >= '0' && data[j - 1] <= '9') {
            last = data[j - 1];
            break;
        }
    }
}

bool read_anchor_digits(std::FILE* stream, AnchorDigits& digits, std::size_t block_size,
                        std::uint64_t limit)
{
    if (block_size == 0)
        block_size = 1;
    // Left uninitialised: the reads fill it, and zeroing it first would cost
    // a pass over memory the file data is about to overwrite.
    const std::unique_ptr<char[]> block(new char[block_size]);
    while (limit > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block_size, limit));
        const std::size_t got = std::fread(block.get(), 1, want, stream);
        digits.feed(block.get(), got);
        limit -= got;
        if (got < want)
            break;
    }
    return std::ferror(stream) == 0;
}

std::int64_t round_exponent(double value)
{
    // Every double in [-2^63, 2^63) rounds to a value inside the signed 64-bit
    // range (doubles that large are whole numbers); the comparisons also reject
    // NaN and both infinities.
    constexpr double two_63 = 9223372036854775808.0;
    if (!(value >= -two_63 && value < two_63))
        return 0;
    // llround's rule, spelled out: some C libraries add 0.5 and truncate,
    // which turns 0.49999999999999994 into 1.  The fraction value - trunc(value)
    // is exact, and where it is nonzero (|value| < 2^52) so is the step by 1.
    double whole = std::trunc(value);
    const double fraction = value - whole;
    if (fraction >= 0.5) {
        whole += 1.0;
    } else if (fraction <= -0.5) {
        whole -= 1.0;
    }
    return static_cast<std::int64_t>(whole);
}

std::int64_t exponent_from_omega(double omega)
{
    return round_exponent((exp_cr(omega * ln_phi) * ln_phi) / ln_2);
}

AnchorEstimate estimate_from_digits(const AnchorDigits& digits)
{
    AnchorEstimate estimate;
    estimate.digit_count = digits.count;
    const double w = std::strtod(digits.prefix, nullptr);
    const std::uint64_t beyond_prefix = digits.count - digits.prefix_length;
    const double L = log10_cr(w) + static_cast<double>(beyond_prefix);
    const double u = L * log2_10;
    estimate.p = round_exponent(u);
    const double v = (u * ln_2) / ln_phi;
    estimate.omega = v <= 1.0 ? 0.0 : log_cr(v) / ln_phi;
    estimate.from_file = true;
    return estimate;
}

AnchorEstimate estimate_from_leading_digits(std::uint64_t digit_count, const char* leading_digits)
{
    AnchorDigits digits;
    const std::size_t length = std::strlen(leading_digits);
    digits.feed(leading_digits, length);
    digits.count += digit_count - length;  // the digits after the leading ones
    return estimate_from_digits(digits);
}

AnchorEstimate estimate_from_number(const char* text)
{
    AnchorEstimate estimate;
    estimate.omega = std::strtod(text, nullptr);
    estimate.p = estimate.omega <= 0.0 ? 0 : exponent_from_omega(estimate.omega);
    return estimate;
}

namespace {

// Why the anchor text names no regular file to read ("names a FIFO, not a
// regular file"), or an empty string: a regular file, or no file at all.
std::string not_a_regular_file(const std::string& anchor)
{
    namespace fs = std::filesystem;
    std::error_code error;
    switch (fs::status(fs::path(anchor), error).type()) {
        case fs::file_type::regular:
        case fs::file_type::not_found:
        case fs::file_type::none:
            return std::string();
        case fs::file_type::directory:
            return "names a directory, not a regular file";
        case fs::file_type::fifo:
            return "names a FIFO, not a regular file";
        case fs::file_type::block:
        case fs::file_type::character:
            return "names a device, not a regular file";
        default:
            return "names no regular file";
    }
}

// The bytes a regular file holds as the read begins: the read ends there,
// so a file that grows meanwhile is not read without end.
std::uint64_t size_to_read(const std::string& anchor)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(anchor), error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

AnchorReading read_anchor(const std::string& anchor)
{
    AnchorReading reading;
    std::string file_trouble = not_a_regular_file(anchor);
    errno = 0;
    // Binary mode: every byte but a digit is skipped, including a Ctrl-Z,
    // which a text-mode read on Windows would take for the end of the file.
    std::FILE* file = file_trouble.empty() ? std::fopen(anchor.c_str(), "rb") : nullptr;
    if (!file_trouble.empty()) {
        // Neither opened nor read: a FIFO or a device could block or never end.
    } else if (file != nullptr) {
        AnchorDigits digits;
        const std::uint64_t size = size_to_read(anchor);
        errno = 0;
        const bool read_ok = read_anchor_digits(file, digits, anchor_block_size, size);
        const int read_error = errno;
        std::fclose(file);
        if (!read_ok) {
            file_trouble = std::string("cannot be read (") + std::strerror(read_error) + ")";
        } else if (digits.count == 0) {
            file_trouble = "names a file without digits";
        } else {
            reading.valid = true;
            reading.estimate = estimate_from_digits(digits);
            reading.leading = digits.prefix;
            reading.last_digit = digits.last;
            return reading;
        }
    } else {
        file_trouble = std::string("cannot be opened (") + std::strerror(errno) + ")";
    }
    if (is_whole_number(anchor.c_str())) {
        reading.valid = true;
        reading.estimate = estimate_from_number(anchor.c_str());
        return reading;
    }
    reading.reason = file_trouble + " and is not a number";
    return reading;
}

namespace {

// The last digit of 2^p - 1: 2^p ends in 2, 4, 8, 6 for p = 1, 2, 3, 0 (mod 4).
char last_mersenne_digit(std::uint64_t p)
{
    if (p == 0)
        return '0';
    constexpr char last[] = {'5', '1', '3', '7'};
    return last[p % 4];
}

const KnownMersennePrime* known_row(std::int64_t p)
{
    for (const KnownMersennePrime& prime : known_mersenne_primes) {
        if (prime.p == p)
            return &prime;
    }
    return nullptr;
}

// The leading digits of 2^p - 1 as far as they are certain: all 31 of the
// table's for a known exponent, every digit below 2^64, else the first six
// of 10^frac(p log10 2) (frac known to about 1e-9 for any p a file can hold).
std::string leading_mersenne_digits(std::int64_t p)
{
    if (const KnownMersennePrime* row = known_row(p))
        return row->leading_digits;
    if (p < 64)
        return std::to_string((std::uint64_t{1} << p) - 1);
    const double exponent = static_cast<double>(p) * 0.30102999566398120;
    const double mantissa = portable_math::pow_cr(10.0, exponent - std::floor(exponent));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", std::floor(mantissa * 1e5));
    return text;
}

// Leading digits agree: exactly, or, for the six computed ones, up to one
// unit in the sixth.
bool leading_agree(const std::string& file, const std::string& mersenne, std::int64_t p)
{
    const std::size_t n = std::min(file.size(), mersenne.size());
    if (known_row(p) != nullptr || p < 64 || n < 6)
        return file.compare(0, n, mersenne, 0, n) == 0;
    const long long a = std::stoll(file.substr(0, 6));
    const long long b = std::stoll(mersenne.substr(0, 6));
    return a - b <= 1 && b - a <= 1;
}

std::string truncation_note(const std::string& leading, std::uint64_t count)
{
    if (leading.size() >= 10) {
        for (const KnownMersennePrime& prime : known_mersenne_primes) {
            const std::string digits = prime.leading_digits;
            if (prime.digit_count > count && digits.compare(0, leading.size(), leading) == 0) {
                return "it looks truncated: its first " + std::to_string(leading.size()) +
                       " digits are those of 2^" + std::to_string(prime.p) + " - 1, which has " +
                       std::to_string(prime.digit_count) + " digits, not " + std::to_string(count);
            }
        }
    }
    return "it does not look truncated";
}

}  // namespace

std::string mersenne_mismatch(const AnchorReading& reading)
{
    const std::int64_t p = reading.estimate.p;
    std::string leading = reading.leading;
    leading.erase(0, std::min(leading.find_first_not_of('0'), leading.size()));
    std::vector<std::string> reasons;
    if (!is_prime(static_cast<std::uint64_t>(p)))
        reasons.push_back("its estimated p = " + std::to_string(p) + " is not prime");
    const char expected_last = last_mersenne_digit(static_cast<std::uint64_t>(p));
    if (reading.last_digit != expected_last) {
        reasons.push_back(std::string("it ends in ") + reading.last_digit + ", where 2^" +
                          std::to_string(p) + " - 1 ends in " + expected_last);
    }
    const std::string mersenne = leading_mersenne_digits(p);
    if (!leading.empty() && !leading_agree(leading, mersenne, p)) {
        const std::size_t shown =
            std::min<std::size_t>(6, std::min(leading.size(), mersenne.size()));
        reasons.push_back("it begins " + leading.substr(0, shown) + ", where 2^" +
                          std::to_string(p) + " - 1 begins " + mersenne.substr(0, shown));
    }
    if (reasons.empty())
        return std::string();
    std::string text = "does not hold the digits of a Mersenne prime: ";
    for (std::size_t i = 0; i < reasons.size(); ++i)
        text += (i == 0 ? "" : ", ") + reasons[i];
    return text + "; " + truncation_note(leading, reading.estimate.digit_count);
}

bool numeric_anchor_holds_exponent(const AnchorEstimate& anchor) { return anchor.p >= 2; }

std::string digits_without_exponent(const std::string& anchor, const AnchorReading& reading)
{
    return "anchor \"" + anchor +
           "\" holds digits whose exponent p = " + std::to_string(reading.estimate.p) +
           " is below 2 (they begin " + reading.leading +
           "), so its window holds no exponent to scan" +
           (reading.leading.front() == '0' ? "; a Mersenne prime's digits begin with no 0" : "");
}

}  // namespace scanner
