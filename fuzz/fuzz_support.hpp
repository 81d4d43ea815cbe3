// Small helpers shared by the fuzz harnesses: a fatal check that names what
// failed, bit-exact comparison of doubles, doubles drawn from the fuzzer's
// bytes with the awkward values (NaN, infinities, subnormals, the edges of
// the integer ranges) made likely, and scratch files for the readers that
// take paths.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>
#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

namespace fuzz {

// Aborts (a finding for libFuzzer) when the condition does not hold.
#define FUZZ_CHECK(condition, ...)                                                               \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #condition); \
            std::fprintf(stderr, __VA_ARGS__);                                                   \
            std::fprintf(stderr, "\n");                                                          \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)

inline std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double double_of_bits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The same bits, or both NaN (whatever their payload and sign).
inline bool same_value(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || bits_of(a) == bits_of(b);
}

inline constexpr double special_values[] = {
    std::numeric_limits<double>::quiet_NaN(),
    -std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    1e308,
    -1e308,
    9223372036854775808.0,   // 2^63
    -9223372036854775808.0,  // -2^63
    9223372036854774784.0,   // the largest double below 2^63
    18446744073709551616.0,  // 2^64
    2147483648.0,            // 2^31
    -2147483649.0,
    2147483597.0,
    2147483598.0,
    -50.0,
    -50.5,
    -51.0,
    0.5,
    1.0,
    4.5,
    7.5,
    7.999999999999999,
    8.0,
    39.68,
    89.0,
};

// One double: either a special value or raw bits from the input.
inline double consume_double(FuzzedDataProvider& input)
{
    constexpr std::size_t specials = sizeof special_values / sizeof special_values[0];
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    if (choice < 2 * specials)
        return special_values[choice % specials];
    if (choice < 224)
        return double_of_bits(input.ConsumeIntegral<std::uint64_t>());
    // A moderate value with a fraction, where most of the lattice lives.
    return static_cast<double>(input.ConsumeIntegralInRange<std::int32_t>(-4000, 4000)) / 64.0;
}

// A file of this process for the readers, which take paths, named after
// the harness and the file's part: on tmpfs when there is one, since it is
// rewritten for every input.
// The files made here, removed when the process exits.
inline std::vector<std::string>& scratch_files()
{
    static std::vector<std::string> files;
    return files;
}

inline std::string scratch_file(const char* harness, const char* tag)
{
    for (const char* dir : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(dir) + "/" + harness + "." + tag + ".XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd >= 0) {
            close(fd);
            if (scratch_files().empty())
                std::atexit([] {
                    for (const std::string& file : scratch_files())
                        std::remove(file.c_str());
                });
            scratch_files().push_back(pattern);
            return pattern;
        }
    }
    FUZZ_CHECK(false, "cannot create a scratch file");
    return {};
}

// Replaces the file's contents with the input's bytes.
inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr, "cannot write the scratch file");
    FUZZ_CHECK(std::fwrite(data, 1, size, file) == size, "short write of the scratch file");
    std::fclose(file);
}

// A reader's refusal: a message of one non-empty line, without a NUL.
inline void check_message(const std::exception& error)
{
    const std::string message = error.what();
    FUZZ_CHECK(!message.empty(), "an empty message");
    FUZZ_CHECK(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos,
               "a message of more than one line: %s", message.c_str());
    FUZZ_CHECK(std::strlen(error.what()) == message.size(), "a NUL in the message");
}

}  // namespace fuzz
