#include "scanner/command_line.hpp"

#include <cstdlib>
#include <cstring>

namespace scanner {

namespace {

// White space as the C locale's isspace sees it.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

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
