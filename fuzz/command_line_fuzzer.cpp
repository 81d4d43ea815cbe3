// The command-line parser on arbitrary argument vectors.
//
// The input is split at NUL bytes into arguments (so W and S are texts of any
// other bytes); the first byte decides how often the switch is put in front,
// since a random first argument almost never is "--mersenne-tune".  The
// parsed TuneConfig must be the one the command-line table gives, with W as
// strtod reads it and S as a decimal integer saturating at the 32-bit range
// (here checked against a count of significant digits, not an accumulator).
// The numeric anchor fallback is checked on every argument as well, and the
// triage options: taking them out leaves the other arguments in order, and
// the warnings of what remains name only option-looking arguments.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "scanner/anchor.hpp"
#include "scanner/command_line.hpp"

namespace {

bool c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The decimal integer of S: white space, sign, digits; saturated.
std::int32_t integer_by_digits(const char* text)
{
    while (c_space(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    while (*text == '0')
        ++text;  // leading zeros change nothing
    std::string digits;
    while (*text >= '0' && *text <= '9')
        digits += *text++;
    if (digits.size() > 10)
        return negative ? INT32_MIN : INT32_MAX;
    const long long magnitude = digits.empty() ? 0 : std::stoll(digits);
    const long long value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

void check_numbers(const char* text)
{
    const double strtod_value = std::strtod(text, nullptr);
    FUZZ_CHECK(fuzz::bits_of(scanner::number_of(text)) == fuzz::bits_of(strtod_value),
               "number_of(\"%s\")", text);
    FUZZ_CHECK(scanner::integer_of(text) == integer_by_digits(text),
               "integer_of(\"%s\") = %d, expected %d", text, scanner::integer_of(text),
               integer_by_digits(text));

    // A whole number: strtod takes something and leaves only white space.
    char* end = nullptr;
    std::strtod(text, &end);
    bool whole = end != text;
    for (const char* c = end; whole && *c != '\0'; ++c)
        whole = c_space(*c);
    FUZZ_CHECK(scanner::is_whole_number(text) == whole, "is_whole_number(\"%s\")", text);

    // The fallback estimate: omega is the number; p = 0 unless omega > 0.
    const scanner::AnchorEstimate estimate = scanner::estimate_from_number(text);
    FUZZ_CHECK(fuzz::bits_of(estimate.omega) == fuzz::bits_of(strtod_value), "fallback omega");
    FUZZ_CHECK(!estimate.from_file && estimate.digit_count == 0, "fallback marked as a file");
    FUZZ_CHECK(estimate.p >= 0, "fallback p %lld", static_cast<long long>(estimate.p));
    if (!(strtod_value > 0.0)) {
        FUZZ_CHECK(estimate.p == 0, "fallback p %lld for omega %.17g",
                   static_cast<long long>(estimate.p), strtod_value);
    } else {
        FUZZ_CHECK(estimate.p == scanner::exponent_from_omega(strtod_value), "fallback p");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    std::vector<std::string> arguments{"exponent_scanner"};
    if (mode % 4 != 0)
        arguments.push_back(scanner::tune_switch);
    std::string current;
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 1)
        arguments.push_back(current);
    if (arguments.size() > 12)
        arguments.resize(12);

    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());

    const scanner::TuneConfig config = scanner::parse_command_line(argc, argv.data());

    // The table: the switch, exactly, in first position and something behind it.
    const scanner::TuneConfig defaults;
    scanner::TuneConfig expected = defaults;
    if (argc >= 3 && arguments[1] == "--mersenne-tune") {
        expected.anchor = arguments[2];
        if (argc >= 4)
            expected.window = std::strtod(arguments[3].c_str(), nullptr);
        if (argc >= 5)
            expected.steps = integer_by_digits(arguments[4].c_str());
        if (argc >= 6)
            expected.plugin_path = arguments[5];
    }
    FUZZ_CHECK(config.anchor == expected.anchor, "anchor \"%s\", expected \"%s\"",
               config.anchor.c_str(), expected.anchor.c_str());
    FUZZ_CHECK(fuzz::bits_of(config.window) == fuzz::bits_of(expected.window),
               "window %.17g, expected %.17g", config.window, expected.window);
    FUZZ_CHECK(config.steps == expected.steps, "steps %d, expected %d", config.steps,
               expected.steps);
    FUZZ_CHECK(config.plugin_path == expected.plugin_path, "plug-in \"%s\", expected \"%s\"",
               config.plugin_path.c_str(), expected.plugin_path.c_str());

    for (std::size_t i = 1; i < arguments.size(); ++i)
        check_numbers(arguments[i].c_str());

    // The triage options out: what is left, by a walk of its own.  A bad
    // triage value is the UsageError, one printable line.
    scanner::SplitCommandLine split;
    try {
        split = scanner::take_triage_options(argc, argv.data());
    } catch (const dn::cli::UsageError& error) {
        FUZZ_CHECK(error.what()[0] != '\0', "an empty usage error");
        return 0;
    }
    std::vector<std::string> left{arguments[0]};
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--triage" || a == "--below-frontier" || a == "--prp-only" || a == "--force")
            continue;
        if (a == "--factor-bits" || a == "--survivors" || a == "--threads") {
            ++i;
            continue;
        }
        if (a == "--worktodo" || a == "--json") {
            if (i + 1 < arguments.size() && !arguments[i + 1].empty() && arguments[i + 1][0] != '-')
                ++i;
            continue;
        }
        left.push_back(a);
    }
    FUZZ_CHECK(split.argc() == static_cast<int>(left.size()), "%d arguments left, expected %zu",
               split.argc(), left.size());
    for (int i = 0; i < split.argc() && i < static_cast<int>(left.size()); ++i)
        FUZZ_CHECK(left[static_cast<std::size_t>(i)] == split.argv()[i], "argument %d", i);
    FUZZ_CHECK(split.argv()[split.argc()] == nullptr, "no terminating null");
    {
        FUZZ_CHECK(split.triage.factor_bits >= -1 && split.triage.factor_bits <= 64, "bits %d",
                   split.triage.factor_bits);
        std::size_t unknown = 0;
        for (const std::string& warning : scanner::command_line_warnings(split)) {
            FUZZ_CHECK(!warning.empty() && warning.find('\n') == std::string::npos,
                       "warning \"%s\"", warning.c_str());
            unknown += warning.rfind("unknown option \"", 0) == 0 ? 1 : 0;
        }
        std::size_t option_looking = 0;
        for (int i = 1; i < split.argc(); ++i)
            option_looking += scanner::looks_like_option(split.argv()[i]) ? 1 : 0;
        FUZZ_CHECK(unknown <= option_looking, "%zu unknown options of %zu", unknown,
                   option_looking);
    }
    return 0;
}
