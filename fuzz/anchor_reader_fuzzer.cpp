// The anchor reader on arbitrary bytes.
//
// The block reader (read_anchor_digits, blocks of a size chosen by the
// input, so that digits fall on both sides of block boundaries), the piecewise
// AnchorDigits::feed and count_digits must all agree with the plain rule:
// every byte '0'..'9' counts, in file order, and the first 31 of them form the
// prefix.  read_anchor on the same bytes in a file must give that count and
// the estimate of those digits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "fuzz_support.hpp"
#include "portable_math.hpp"
#include "scanner/anchor.hpp"

namespace {

struct PlainDigits {
    std::uint64_t count = 0;
    std::string prefix;
};

// One byte at a time, the way the rule is stated.
PlainDigits plain_digits(const std::uint8_t* data, std::size_t size)
{
    PlainDigits digits;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] >= '0' && data[i] <= '9') {
            ++digits.count;
            if (digits.prefix.size() < scanner::prefix_digits)
                digits.prefix += static_cast<char>(data[i]);
        }
    }
    return digits;
}

void check_same(const scanner::AnchorDigits& got, const PlainDigits& expected, const char* how)
{
    FUZZ_CHECK(got.count == expected.count, "%s: count %llu, expected %llu", how,
               static_cast<unsigned long long>(got.count),
               static_cast<unsigned long long>(expected.count));
    FUZZ_CHECK(got.prefix_length == expected.prefix.size() && expected.prefix == got.prefix,
               "%s: prefix \"%s\" (%zu), expected \"%s\"", how, got.prefix, got.prefix_length,
               expected.prefix.c_str());
    FUZZ_CHECK(got.prefix[got.prefix_length] == '\0', "%s: prefix not terminated", how);
}

// A file of this process for read_anchor, removed at exit.
const std::string& scratch_file()
{
    static const std::string name = fuzz::scratch_file("anchor_reader_fuzzer", "anchor");
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Two bytes choose the block size of the reader and the piece size of feed.
    const std::size_t block_size = 1 + data[0] % 64;
    const std::size_t piece_size = 1 + data[1] % 48;
    const std::uint8_t* text = data + 2;
    const std::size_t length = size - 2;
    const char* chars = reinterpret_cast<const char*>(text);
    const PlainDigits expected = plain_digits(text, length);

    FUZZ_CHECK(scanner::count_digits(chars, length) == expected.count, "count_digits");

    scanner::AnchorDigits fed;
    for (std::size_t at = 0; at < length; at += piece_size) {
        const std::size_t piece = length - at < piece_size ? length - at : piece_size;
        fed.feed(chars + at, piece);
    }
    check_same(fed, expected, "feed in pieces");

    if (length > 0) {
        std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(text), length, "rb");
        FUZZ_CHECK(stream != nullptr, "fmemopen");
        scanner::AnchorDigits read;
        const bool ok = scanner::read_anchor_digits(stream, read, block_size);
        std::fclose(stream);
        FUZZ_CHECK(ok, "read_anchor_digits reported a read error on memory");
        check_same(read, expected, "block reader");
    }

    // The whole path through a file with the reader's own block size, on the
    // first input of a run (so a saved input replays it) and on every 64th
    // after it: a megabyte block per call makes this the slow part.
    static unsigned long long calls = 0;
    if (++calls % 64 != 1)
        return 0;
    std::FILE* file = std::fopen(scratch_file().c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "cannot write the scratch file");
    FUZZ_CHECK(std::fwrite(text, 1, length, file) == length, "short write of the scratch file");
    std::fclose(file);
    const scanner::AnchorReading reading = scanner::read_anchor(scratch_file());
    if (expected.count == 0) {
        // A file without digits, whose name is no number: an invalid anchor.
        FUZZ_CHECK(!reading.valid && !reading.reason.empty(), "a file without digits was accepted");
        return 0;
    }
    FUZZ_CHECK(reading.valid, "a file with digits was rejected: %s", reading.reason.c_str());
    const scanner::AnchorEstimate& estimate = reading.estimate;
    FUZZ_CHECK(estimate.from_file && estimate.digit_count == expected.count,
               "read_anchor: %llu digits, expected %llu",
               static_cast<unsigned long long>(estimate.digit_count),
               static_cast<unsigned long long>(expected.count));
    FUZZ_CHECK(estimate.p >= 0, "negative p %lld", static_cast<long long>(estimate.p));
    FUZZ_CHECK(std::isfinite(estimate.omega) && estimate.omega >= 0.0, "omega %.17g",
               estimate.omega);

    // The estimate as stated: w = prefix, L = log10 w + (count - prefix length),
    // u = L log2 10, p = round(u), v = (u ln 2) / ln phi, omega = ln v / ln phi
    // when v > 1; logarithms correctly rounded, as on every platform.
    const double w = std::strtod(expected.prefix.c_str(), nullptr);
    const double L =
        portable_math::log10_cr(w) + static_cast<double>(expected.count - expected.prefix.size());
    const double u = L * 3.321928094887362;
    const long long p =
        std::isfinite(u) ? std::llround(u) : 0;  // u < 2^63: at most ~1e4 digits here
    const double v = (u * 0.6931471805599453) / 0.48121182505960347;
    const double omega = v <= 1.0 ? 0.0 : portable_math::log_cr(v) / 0.48121182505960347;
    FUZZ_CHECK(estimate.p == p && fuzz::same_value(estimate.omega, omega),
               "estimate p=%lld omega=%.17g, expected p=%lld omega=%.17g",
               static_cast<long long>(estimate.p), estimate.omega, p, omega);
    return 0;
}
