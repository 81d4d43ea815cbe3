#include "scanner/command_line.hpp"

#include <cstdlib>
#include <cstring>

#include "scanner/factoring.hpp"

namespace scanner {

namespace {

// White space as the C locale's isspace sees it.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// B as written: one to two decimal digits, nothing else, 1 to 64.
bool parse_factor_bits(const char* text, int& bits)
{
    const std::size_t length = std::strlen(text);
    if (length == 0 || length > 2)
        return false;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > most_factor_bits)
        return false;
    bits = value;
    return true;
}

}  // namespace

SplitCommandLine take_triage_options(int argc, const char* const* argv)
{
    SplitCommandLine split;
    TriageOptions& options = split.triage;
    if (argc >= 1)
        split.arguments.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, triage_switch) == 0) {
            options.triage = true;
        } else if (std::strcmp(argument, factor_bits_switch) == 0) {
            options.triage = true;
            const char* value = i + 1 < argc ? argv[++i] : nullptr;
            if (value == nullptr || !parse_factor_bits(value, options.factor_bits)) {
                if (options.error.empty()) {
                    options.error =
                        std::string(factor_bits_switch) +
                        " needs a whole number of bits from 1 to 64" +
                        (value == nullptr ? std::string() : ", not \"" + std::string(value) + "\"");
                }
            }
        } else if (std::strcmp(argument, worktodo_switch) == 0) {
            options.triage = true;
            const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
            if (value == nullptr || value[0] == '-' || value[0] == '\0') {
                if (options.error.empty())
                    options.error = std::string(worktodo_switch) + " needs a file name";
            } else {
                options.worktodo = value;
                ++i;
            }
        } else {
            split.arguments.push_back(argument);
        }
    }
    split.arguments.push_back(nullptr);
    return split;
}

ProgramMode program_mode(int argc, const char* const* argv)
{
    if (argc >= 2 && std::strcmp(argv[1], self_test_switch) == 0)
        return ProgramMode::self_test;
    if (argc >= 2 && std::strcmp(argv[1], backtest_switch) == 0)
        return ProgramMode::backtest;
    return ProgramMode::tune;
}

BacktestConfig parse_backtest_command_line(int argc, const char* const* argv)
{
    BacktestConfig config;
    if (argc >= 3)
        config.window = number_of(argv[2]);
    if (argc >= 4)
        config.steps = integer_of(argv[3]);
    return config;
}

TuneConfig parse_command_line(int argc, const char* const* argv)
{
    TuneConfig config;
    const int given = argc - 1;  // arguments behind the program name
    if (given < 2 || std::strcmp(argv[1], tune_switch) != 0)
        return config;
    config.anchor = argv[2];
    if (given >= 3)
        config.window = number_of(argv[3]);
    if (given >= 4)
        config.steps = integer_of(argv[4]);
    if (given >= 5) {
        config.plugin_path = argv[5];
        config.plugin_named = true;
    }
    return config;
}

double number_of(const char* text) { return std::strtod(text, nullptr); }

std::int32_t integer_of(const char* text)
{
    constexpr std::int64_t int32_max = 2147483647;
    constexpr std::int64_t int32_min = -2147483647 - 1;
    const char* c = text;
    while (is_space(*c))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }
    // Accumulate the magnitude, stopping at one past the 32-bit range so that
    // any number of further digits cannot overflow.
    std::int64_t magnitude = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        if (magnitude <= int32_max + 1)
            magnitude = magnitude * 10 + (*c - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > int32_max)
        return static_cast<std::int32_t>(int32_max);
    if (value < int32_min)
        return static_cast<std::int32_t>(int32_min);
    return static_cast<std::int32_t>(value);
}

bool is_whole_number(const char* text)
{
    char* end = nullptr;
    std::strtod(text, &end);
    if (end == text)
        return false;  // no number at all
    while (is_space(*end))
        ++end;
    return *end == '\0';
}

}  // namespace scanner
