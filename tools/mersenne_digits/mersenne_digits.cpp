// mersenne_digits: writes the decimal expansion of the Mersenne number 2^P - 1.
//
// The scanner's anchor is a file of these digits; the default anchor,
// 2^136279841 - 1, has 41,024,320 of them. GMP builds the number by setting
// one bit and subtracting 1, and converts it with its subquadratic
// divide-and-conquer radix conversion, so even that anchor takes seconds.
//
// A file is written as FILE.<process id>.tmp and renamed over FILE only when
// every byte has been written and the file closed (dn::AtomicFile), so FILE
// is either the previous file or the complete expansion, never a part of
// one; the process id keeps two runs on the same FILE apart, and is what the
// interrupt cleanup relies on.  The digits are computed before the temporary
// file is created, so running out of memory inside GMP leaves no file behind
// either.
//
// "--leading N P" prints only the digit count and the first N digits, found
// by comparison with and division by powers of 10 rather than by the radix
// conversion of the whole number: the scanner's table of known Mersenne
// primes is made this way (scanner/tools/make_known_mersenne_primes.sh), and
// its test sets rows beside whole expansions written by the other mode.

#include <gmp.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dn_common/atomic_file.hpp"
#include "dn_common/interrupt_cleanup.hpp"
#include "dn_common/checked_writer.hpp"
#include "program_info.hpp"

namespace {

constexpr const char* usage_text =
    "usage: mersenne_digits P [FILE]\n"
    "       mersenne_digits --leading N P\n"
    "Writes the decimal digits of 2^P - 1, then one newline, to FILE, or to\n"
    "standard output when FILE is omitted or \"-\". P is a decimal integer from\n"
    "2 to 4294967295. FILE is written as FILE.<pid>.tmp and renamed when complete.\n"
    "With --leading, prints one line \"P DIGITS LEADING\": the number of decimal\n"
    "digits of 2^P - 1 and its first N digits (all of them when it has fewer),\n"
    "N from 1 to 1000.\n";

// --help: one entry per printed line.
constexpr const char* help_text[] = {
    "Usage: mersenne_digits P [FILE]",
    "  or:  mersenne_digits --leading N P",
    "  or:  mersenne_digits -h | --help | --version",
    "Write the decimal digits of the Mersenne number 2^P - 1, then one newline,",
    "to FILE, or to standard output when FILE is omitted or \"-\".",
    "",
    "Options:",
    "  --leading N P  print one line \"P DIGITS LEADING\": the number of decimal",
    "                 digits of 2^P - 1 and its first N digits (all of them when",
    "                 it has fewer), N from 1 to 1000",
    "  -h, --help     print this help and exit",
    "      --version  print the program name and version and exit",
    "",
    "Arguments:",
    "  P     the exponent, a decimal integer from 2 to 4294967295 (no default)",
    "  FILE  the file to write (default: standard output)",
    "",
    "Files:",
    "  Reads no file.  Writes FILE as FILE.<pid>.tmp (pid: the process id),",
    "  renamed over FILE when complete, so FILE is never left half written.",
    "",
    "Exit status:",
    "  0  the digits were written",
    "  1  FILE or standard output could not be written, or the number does not",
    "     fit in memory (one line on standard error)",
    "  2  bad arguments (the usage text on standard error)",
};

// Exponents of the field's searches fit in 32 bits; the bound also keeps the
// bit index within GMP's mp_bitcnt_t where unsigned long has 32 bits.
constexpr std::uint64_t min_exponent = 2;
constexpr std::uint64_t max_exponent = 4294967295u;

// Most leading digits --leading prints.
constexpr std::uint64_t max_leading = 1000;

// Decimal digits only (no sign, no white space), from low to high.
bool parse_decimal(const char* text, std::uint64_t low, std::uint64_t high, std::uint64_t& result)
{
    if (*text == '\0')
        return false;
    std::uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(*c - '0');
        if (value > high)
            return false;  // also stops any 64-bit overflow
    }
    if (value < low)
        return false;
    result = value;
    return true;
}

// P within the bounds above.
bool parse_exponent(const char* text, std::uint64_t& p)
{
    return parse_decimal(text, min_exponent, max_exponent, p);
}

// GMP cannot recover from a failed allocation; its allocator hooks report it
// as one line and stop here.
[[noreturn]] void out_of_memory()
{
    std::fprintf(stderr, "mersenne_digits: cannot hold the number: %s\n", std::strerror(ENOMEM));
    std::exit(1);
}

void* gmp_allocate(std::size_t size)
{
    void* block = std::malloc(size);
    if (block == nullptr)
        out_of_memory();
    return block;
}

void* gmp_reallocate(void* block, std::size_t /*old_size*/, std::size_t new_size)
{
    void* moved = std::realloc(block, new_size);
    if (moved == nullptr)
        out_of_memory();
    return moved;
}

void gmp_free(void* block, std::size_t /*size*/) { std::free(block); }

// The decimal digits of 2^p - 1 followed by one newline.
std::string mersenne_decimal(std::uint64_t p)
{
    mpz_t m;
    mpz_init(m);
    mpz_setbit(m, static_cast<mp_bitcnt_t>(p));  // 2^p
    mpz_sub_ui(m, m, 1);                         // 2^p - 1
    // mpz_sizeinbase gives the digit count or one more; room for the
    // terminator too.
    std::string text(mpz_sizeinbase(m, 10) + 1, '\0');
    mpz_get_str(&text[0], 10, m);
    mpz_clear(m);
    text.resize(std::strlen(text.c_str()));
    text.push_back('\n');
    return text;
}

// "P DIGITS LEADING" for 2^p - 1 and one newline, without converting the
// whole number:
//   d = the digit count: mpz_sizeinbase gives d or d + 1, and 10^(d - 1) <= M
//       decides which
//   LEADING = floor(M / 10^(d - n)), n digits, or all d digits when d <= n
std::string mersenne_leading(std::uint64_t p, std::uint64_t n)
{
    mpz_t m, power;
    mpz_inits(m, power, nullptr);
    mpz_setbit(m, static_cast<mp_bitcnt_t>(p));  // 2^p
    mpz_sub_ui(m, m, 1);                         // 2^p - 1
    std::uint64_t digits = mpz_sizeinbase(m, 10);
    mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(digits - 1));
    if (mpz_cmp(m, power) < 0)
        --digits;
    if (digits > n) {
        mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(digits - n));
        mpz_tdiv_q(m, m, power);
    }
    std::string leading(mpz_sizeinbase(m, 10) + 1, '\0');
    mpz_get_str(&leading[0], 10, m);
    mpz_clears(m, power, nullptr);
    leading.resize(std::strlen(leading.c_str()));
    return std::to_string(p) + " " + std::to_string(digits) + " " + leading + "\n";
}

// Writes the text to standard output; the exit status.
int write_standard_output(const std::string& text)
{
    dn::CheckedWriter out(stdout);
    out.write(text.data(), text.size());
    return out.finish("mersenne_digits");
}

int write_file(std::uint64_t p, const std::string& target)
{
    const std::string digits = mersenne_decimal(p);
    const std::string temporary = dn::process_temporary_name(target);
    const dn::RemoveOnInterrupt cleanup(temporary);  // a SIGINT or SIGTERM removes it
    dn::AtomicFile file(target, temporary, dn::AtomicFile::Mode::binary);
    file.out().write(digits.data(), digits.size());
    if (file.commit())
        return 0;
    if (file.replace_failed())
        std::fprintf(stderr, "mersenne_digits: cannot replace %s: %s\n", target.c_str(),
                     file.reason().c_str());
    else
        std::fprintf(stderr, "mersenne_digits: cannot write %s: %s\n", target.c_str(),
                     file.reason().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto request = program_info::request_of(argc, argv);
        request != program_info::Request::none)
        return program_info::answer(request, "mersenne_digits", help_text);
    std::uint64_t p = 0;
    if (argc >= 2 && std::strcmp(argv[1], "--leading") == 0) {
        std::uint64_t n = 0;
        if (argc != 4 || !parse_decimal(argv[2], 1, max_leading, n) ||
            !parse_exponent(argv[3], p)) {
            std::fputs(usage_text, stderr);
            return 2;
        }
        mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
        return write_standard_output(mersenne_leading(p, n));
    }
    if (argc < 2 || argc > 3 || !parse_exponent(argv[1], p) || (argc == 3 && argv[2][0] == '\0')) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
    if (argc == 2 || std::strcmp(argv[2], "-") == 0)
        return write_standard_output(mersenne_decimal(p));
    return write_file(p, argv[2]);
}
