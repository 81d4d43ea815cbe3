// The command-line table: which arguments reach the run configuration.
#include "scanner/command_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using scanner::TuneConfig;

// Puts the program name in front, so the arguments start at argv[1] as in a real call. The
// pointers in argv refer to the strings of the by-value parameter, which end with this call: a
// configuration that kept such pointers instead of its own text would dangle in the caller. No
// null pointer closes the array, so the count passed is its only limit.
TuneConfig parse(std::vector<std::string> arguments)
{
    std::vector<const char*> argv{"exponent_scanner"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return scanner::parse_command_line(static_cast<int>(argv.size()), argv.data());
}

// One row: a command line and the complete configuration expected from it. The rows are filled by
// position, so the field order matters; anchor and plugin_path have the same type, and exchanging
// them would still compile.
struct CommandLineCase {
    const char* what;
    // Without the program name, which parse adds.
    std::vector<std::string> arguments;
    std::string anchor;
    double window;
    std::int32_t steps;
    std::string plugin_path;
};

// Written out here instead of being taken from the scanner, so that a changed default fails the
// table.
const std::string default_anchor = "M136279841.txt";
const std::string default_plugin = "tvem_analog_v30.so";

// The switch must match exactly and come first. Otherwise the later arguments are dropped as well:
// "--MERSENNE-TUNE a.txt 2 3000 x.so" yields the defaults, not a partly filled configuration.
TEST(CommandLine, TableOfForms)
{
    // An argument left out keeps its default, but one that is present and unreadable becomes 0:
    // "wide" gives window 0.0, not 5.0. The hexadecimal " -0x1.8p1" is -(1.5 * 2) = -3.0. An empty
    // plug-in path must stay empty, because it differs in meaning from a missing one.
    const std::vector<CommandLineCase> cases = {
        {"no arguments", {}, default_anchor, 5.0, 80000, default_plugin},
        {"the switch alone", {"--mersenne-tune"}, default_anchor, 5.0, 80000, default_plugin},
        {"one other argument", {"M127.txt"}, default_anchor, 5.0, 80000, default_plugin},
        {"switch in upper case",
         {"--MERSENNE-TUNE", "a.txt", "2", "3000", "x.so"},
         default_anchor,
         5.0,
         80000,
         default_plugin},
        {"switch with a trailing space",
         {"--mersenne-tune ", "a.txt"},
         default_anchor,
         5.0,
         80000,
         default_plugin},
        {"switch in second position",
         {"run", "--mersenne-tune", "a.txt", "2"},
         default_anchor,
         5.0,
         80000,
         default_plugin},
        {"anchor only", {"--mersenne-tune", "a.txt"}, "a.txt", 5.0, 80000, default_plugin},
        {"anchor and window",
         {"--mersenne-tune", "a.txt", "2.5"},
         "a.txt",
         2.5,
         80000,
         default_plugin},
        {"window and steps of 0 pass as 0",
         {"--mersenne-tune", "a.txt", "0", "0"},
         "a.txt",
         0.0,
         0,
         default_plugin},
        {"no number in window, letters after steps",
         {"--mersenne-tune", "a.txt", "wide", "12abc"},
         "a.txt",
         0.0,
         12,
         default_plugin},
        {"strtod forms and a signed integer",
         {"--mersenne-tune", "a", " -0x1.8p1", " +4000", "d.so"},
         "a",
         -3.0,
         4000,
         "d.so"},
        {"an empty plug-in switches it off",
         {"--mersenne-tune", "a", "1", "1000", ""},
         "a",
         1.0,
         1000,
         ""},
        {"arguments after the fifth are ignored",
         {"--mersenne-tune", "a", "1", "1000", "p.so", "extra", "--mersenne-tune"},
         "a",
         1.0,
         1000,
         "p.so"},
        {"an empty anchor is taken as it is",
         {"--mersenne-tune", ""},
         "",
         5.0,
         80000,
         default_plugin},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TuneConfig config = parse(c.arguments);
        EXPECT_EQ(config.anchor, c.anchor);
        // Exact comparison is sound here, since each window in the table (5, 2.5, 0, -3, 1) has an
        // exact binary value.
        EXPECT_EQ(config.window, c.window);
        EXPECT_EQ(config.steps, c.steps);
        EXPECT_EQ(config.plugin_path, c.plugin_path);
    }
}

TEST(CommandLine, WindowSpecialValuesAsStrtodReadsThem)
{
    EXPECT_EQ(parse({"--mersenne-tune", "a", "inf"}).window,
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(parse({"--mersenne-tune", "a", "-Infinity"}).window,
              -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(parse({"--mersenne-tune", "a", "nan"}).window));
    // Too large for a double: strtod returns infinity, and the parser passes that on without
    // capping it.
    EXPECT_EQ(parse({"--mersenne-tune", "a", "1e999"}).window,
              std::numeric_limits<double>::infinity());
    // Leading white space is skipped and reading stops at the x, which leaves 2.5e-1 = 0.25.
    EXPECT_EQ(parse({"--mersenne-tune", "a", "\t2.5e-1xyz"}).window, 0.25);
}

TEST(CommandLine, StepsSaturateAtThe32BitRange)
{
    // The 26-digit values exceed 64 bits too, so a reader that merely accumulated in a wider
    // integer and clamped at the end would fail. The 30-character form of 42 shows that the value
    // decides, not the length. Reading is decimal and stops at the first other character: "1.9e4"
    // gives 1 and "0x10" gives 0, although WINDOW accepts hexadecimal. The minimum is written as
    // -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999999", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999999999", -2147483647 - 1},
        {"000000000000000000000000000042", 42},
        {" \t\n-17 apples", -17},
        {"+", 0},
        {"-", 0},
        {"", 0},
        {"x5", 0},
        {"1.9e4", 1},
        {"0x10", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(scanner::integer_of(c.text), c.value);
    }
}

// Whole means that the entire text is one number, not that the number is an integer: "39.5" and
// "nan" pass. White space may surround the number, but nothing else may follow it.
TEST(CommandLine, WholeNumberTest)
{
    for (const char* number : {"39.5", " -3 ", "0", "nan", "inf", "0x1p4", "1e-3\n", "+.5"}) {
        EXPECT_TRUE(scanner::is_whole_number(number)) << number;
    }
    for (const char* text : {"", "   ", "39.5abc", "M136279841.txt", "12 34", "-", ".", "e5"}) {
        EXPECT_FALSE(scanner::is_whole_number(text)) << text;
    }
}

}  // namespace

namespace {

// The result points into the caller's strings, so the vector passed in must be a named one that
// outlives every use of the result and is not changed meanwhile. A temporary would leave dangling
// pointers.
std::vector<const char*> argv_of(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"exponent_scanner"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return argv;
}

// "--self-test" and "--backtest" count only as the exact first argument;
// every other command line is a scan.
TEST(CommandLine, ProgramModes)
{
    using scanner::ProgramMode;
    const struct {
        std::vector<std::string> arguments;
        ProgramMode mode;
    } cases[] = {
        {{}, ProgramMode::tune},
        {{"--self-test"}, ProgramMode::self_test},
        {{"--self-test", "extra", "ignored"}, ProgramMode::self_test},
        {{"--backtest"}, ProgramMode::backtest},
        {{"--backtest", "2.5", "4001", "extra"}, ProgramMode::backtest},
        {{"--Self-Test"}, ProgramMode::tune},
        {{"--self-test "}, ProgramMode::tune},
        {{"-self-test"}, ProgramMode::tune},
        {{"--backtests"}, ProgramMode::tune},
        {{"M127.txt", "--self-test"}, ProgramMode::tune},
        {{"--mersenne-tune", "--backtest"}, ProgramMode::tune},
    };
    for (const auto& c : cases) {
        const std::vector<const char*> argv = argv_of(c.arguments);
        // The first row has no arguments, and indexing an empty vector is undefined, hence the
        // placeholder.
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments[0]);
        EXPECT_EQ(scanner::program_mode(static_cast<int>(argv.size()), argv.data()), c.mode);
    }
    // A scan's configuration is not changed by the other switches' names.
    const std::vector<std::string> scan_arguments = {"--mersenne-tune", "--backtest", "3"};
    // After the scan switch the next argument is the anchor, whatever it looks like.
    const std::vector<const char*> argv = argv_of(scan_arguments);
    EXPECT_EQ(scanner::parse_command_line(static_cast<int>(argv.size()), argv.data()).anchor,
              "--backtest");
}

// WINDOW and STEPS of the backtest are read as a scan reads them.
TEST(CommandLine, BacktestWindowAndSteps)
{
    // There is no anchor here, so WINDOW directly follows the switch. "0x1p1" is 1 * 2^1 = 2.0, "
    // 4001xyz" stops at 4001, and 99999999999 saturates at 2147483647.
    const struct {
        std::vector<std::string> arguments;
        double window;
        std::int32_t steps;
    } cases[] = {
        {{"--backtest"}, 5.0, 80000},
        {{"--backtest", "2.5"}, 2.5, 80000},
        {{"--backtest", "0x1p1", " 4001xyz"}, 2.0, 4001},
        {{"--backtest", "abc", "99999999999", "extra"}, 0.0, 2147483647},
    };
    for (const auto& c : cases) {
        const std::vector<const char*> argv = argv_of(c.arguments);
        const scanner::BacktestConfig config =
            scanner::parse_backtest_command_line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(config.window, c.window);
        EXPECT_EQ(config.steps, c.steps);
    }
}

}  // namespace

namespace {

// The program name is inserted before any pointer is taken, since the insertion moves the strings.
// The arguments go through take_triage_options first, because command_line_warnings works on its
// result.
std::vector<std::string> warnings_of(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "exponent_scanner");
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return scanner::command_line_warnings(
        scanner::take_triage_options(static_cast<int>(argv.size()), argv.data()));
}

// What earns a warning and what does not: numbers that start with "-" are no
// options, plain numbers (the limits included) are taken as written.
TEST(CommandLineWarnings, TableOfCases)
{
    using Lines = std::vector<std::string>;
    const std::string scan =
        "the default scan runs instead (anchor M136279841.txt, window 5, "
        "80000 steps)";
    // Warnings give both the value read and the value used: "1e4" is read as 1, yet 80000 steps
    // are swept. A surplus plain argument such as "extra" passes silently, while a surplus
    // "--plot" is reported. Control bytes are printed as hexadecimal escapes, newline as \x0a, so
    // a warning cannot spill onto a second line.
    const struct {
        Lines arguments;
        Lines warnings;
    } cases[] = {
        {{}, {}},
        {{"help"}, {}},
        {{"--mersenne-tune", "-3", "-1", "-5", ""}, {}},
        {{"--mersenne-tune", "M127.txt", " 2.5 ", "+2147483647", "", "extra"}, {}},
        {{"--mersenne-tune", "M127.txt", "0x1p3", "-2147483648"}, {}},
        {{"--mersene-tune", "M11213.txt"}, {"unknown option \"--mersene-tune\"; " + scan}},
        {{"-x", "-y"}, {"unknown option \"-x\"; " + scan, "unknown option \"-y\"; " + scan}},
        {{"x", "--backtest"}, {"\"--backtest\" counts only as the first argument; " + scan}},
        {{"--mersenne-tune"}, {"--mersenne-tune needs ANCHOR; " + scan}},
        {{"--mersenne-tune", "M127.txt", "1", "1000", "", "--plot", "-5"},
         {"unknown option \"--plot\"; ignored"}},
        {{"--mersenne-tune", "M127.txt", "5,5", "2147483648"},
         {"WINDOW \"5,5\" is not a plain number: read as 5, so the window is ±5",
          "STEPS \"2147483648\" lies beyond the 32-bit range: capped at 2147483647, so "
          "2147483647 steps are swept"}},
        {{"--mersenne-tune", "M127.txt", "1", "-99999999999"},
         {"STEPS \"-99999999999\" lies beyond the 32-bit range: capped at -2147483648, so 80000 "
          "steps are swept"}},
        {{"--mersenne-tune", "M127.txt", "", "4000.0"},
         {"WINDOW \"\" is not a plain number: read as 0, so the window is ±5",
          "STEPS \"4000.0\" is not a plain whole number: read as 4000, so 4000 steps are swept"}},
        {{"--backtest", "abc", "1e4", "--triage", "--worktodo", "w.txt", "--x", "--json", "t.json"},
         {"WINDOW \"abc\" is not a plain number: read as 0, so the window is ±5",
          "STEPS \"1e4\" is not a plain whole number: read as 1, so 80000 steps are swept",
          "unknown option \"--x\"; ignored by --backtest",
          "--worktodo is ignored by --backtest, which writes no file",
          "--json is ignored by --backtest, which writes no file"}},
        {{"-x\ny\tz"}, {"unknown option \"-x\\x0ay\\x09z\"; " + scan}},  // one line
        {{"--self-test", "--help"},
         {"\"--help\" counts only as the first argument; ignored by --self-test"}},
        {{"--self-test", "--threads", "4"}, {"--threads is ignored by --self-test"}},
        {{"--backtest", "--threads", "4"},
         {"--threads is ignored by --backtest, which sweeps on one thread"}},
        {{"--mersenne-tune", "M127.txt", "--threads", "4"}, {}},
    };
    for (const auto& c : cases) {
        // Brackets make empty arguments and stray spaces visible in a failure message.
        std::string line;
        for (const std::string& a : c.arguments)
            line += "[" + a + "] ";
        // Compares the whole list, so a missing, additional or reordered warning fails too.
        EXPECT_EQ(warnings_of(c.arguments), c.warnings) << line;
    }
}

TEST(CommandLineWarnings, WhatLooksLikeAnOption)
{
    // The size test expects false for the lone "-" and true for the others. "-inf0" and "--1"
    // count as options because they only resemble numbers.
    for (const char* option : {"-x", "--json", "-", "--", "-inf0", "--1"})
        EXPECT_EQ(scanner::looks_like_option(option), std::string(option).size() > 1) << option;
    // Complete negative numbers, "-inf" and "-nan" included, are values, and so is text whose
    // first character is not a dash, as in " -2".
    for (const char* value : {"-3", "-0.5", "-inf", "-nan", " -2", "x", ""})
        EXPECT_FALSE(scanner::looks_like_option(value)) << value;
}

}  // namespace
