// The command-line layer itself: the option table's value rules, the three
// unknown-option policies, the catch-all's statuses, and files written all
// or nothing.
#include "dn_common/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dn::cli::Option;
using dn::cli::Repeat;
using dn::cli::UnknownOption;
using dn::cli::Value;

constexpr const char* help[] = {"Usage: tool [OPTION]..."};
// A row gives the name, the value rule, the number of values, whether it may repeat and whether a
// missing value is an error. Shorter rows rely on the defaults: --any takes one value, may come
// twice and is merely marked when its value is missing, whereas --nonempty and --two throw.
constexpr Option table[] = {
    {"--flag"},
    {"--any", Value::any},
    {"--nonempty", Value::nonempty, 1, Repeat::once, true},
    {"--two", Value::nonempty, 2, Repeat::once, true},
    {"--plain", Value::no_dash},
    {"--out", Value::no_dash_or_stdout},
    {"--name", Value::name},
};

// The policy is the one thing that varies here, so different results for the same words come from
// it alone.
dn::cli::Program program(UnknownOption policy)
{
    return dn::cli::program("tool", help, table, policy);
}

// The parse as text: "OPTION[=V1,V2][!]" for an option ('!' when its value
// was missing), the word for an operand, "warn:TEXT" for each warning, or
// "error:TEXT" for a UsageError.
std::string parsed(UnknownOption policy, std::vector<const char*> args)
{
    // The parser gets an argv as main would, with the program's name first. The vector is a copy,
    // so the caller's case stays as it was.
    args.insert(args.begin(), "tool");
    try {
        const dn::cli::Parsed p =
            dn::cli::parse(program(policy), static_cast<int>(args.size()), args.data());
        std::string text;
        for (const dn::cli::Item& item : p.items) {
            // The separator goes before each item once there is text, even if the item's word is
            // empty. That is why {"--name", ""} ends in a space: "--name!", then " ", then the
            // empty operand.
            text += text.empty() ? "" : " ";
            text += item.word;
            // The first value follows "=" and later ones ",", so "--two a --b" reads
            // "--two=a,--b". An empty value that was accepted still leaves its "=", which tells
            // "--plain=" from "--plain!".
            for (std::size_t i = 0; i < item.values.size(); ++i)
                text += std::string(i == 0 ? "=" : ",") + item.values[i];
            text += item.missing ? "!" : "";
        }
        for (const std::string& warning : p.warnings)
            text += " warn:" + warning;
        return text;
    } catch (const dn::cli::UsageError& error) {
        // Other exception types are not turned into text; they leave this function and fail the
        // test.
        return std::string("error:") + error.what();
    }
}

TEST(CommandLine, ValueRulesAndRepeats)
{
    struct Case {
        std::vector<const char*> args;
        std::string expected;
    };
    // A word that a rule turns down is not consumed but parsed again as an item of its own:
    // "--plain -o x" gives "--plain!", then "-o", then "x". The dash rules differ by row: --any
    // takes "-x", --out takes "-" but not "-x", and --name takes neither "-" nor an empty word.
    const Case cases[] = {
        {{"--flag", "x", "--flag"}, "--flag x --flag"},
        {{"--any", "-x", "--any"}, "--any=-x --any!"},
        {{"--nonempty", ""}, "error:--nonempty needs a value"},
        {{"--nonempty"}, "error:--nonempty needs a value"},
        {{"--nonempty", "-", "--nonempty", "b"}, "error:--nonempty given twice"},
        {{"--two", "a"}, "error:--two needs two values"},
        {{"--two", "a", "--b"}, "--two=a,--b"},
        {{"--plain", "-o", "x"}, "--plain! -o x"},
        {{"--plain", ""}, "--plain="},
        {{"--out", "-"}, "--out=-"},
        {{"--out", "-x"}, "--out! -x"},
        {{"--out", "f.json"}, "--out=f.json"},
        {{"--name", ""}, "--name! "},
        {{"--name", "-"}, "--name! -"},
    };
    // The keep policy leaves unknown words such as "-o" in the items, so the text shows what
    // became of each argument.
    for (const Case& c : cases)
        EXPECT_EQ(parsed(UnknownOption::keep, c.args), c.expected) << c.args[0];
}

TEST(CommandLine, OnePolicyForUnknownOptions)
{
    const std::vector<const char*> args = {"--bogus", "-", "file", "--help", "--flag"};
    EXPECT_EQ(parsed(UnknownOption::keep, args), "--bogus - file --help --flag");
    // Requests after the first argument are neither options nor warned about.
    EXPECT_EQ(parsed(UnknownOption::warn, args),
              "file --flag warn:unknown option --bogus ignored warn:unknown option - ignored");
    // The first unknown word ends the parse with an exception, so "-" and the words after it are
    // not reported.
    EXPECT_EQ(parsed(UnknownOption::refuse, args), "error:unknown option '--bogus' (see --help)");
    // Under refuse, "-" alone is an operand (standard input or output).
    EXPECT_EQ(parsed(UnknownOption::refuse, {"-", "--flag"}), "- --flag");
}

// A record the into:: stores fill, and a table that lists its options.
struct Record {
    std::string name;
    std::string first;
    std::string second;
    bool on = false;
    // Gains one entry for each --if, in the order given, while a repeated --name overwrites its
    // string.
    std::vector<std::string> conditions;
};

constexpr const char* head[] = {"Usage: tool [OPTION]...", ""};
constexpr const char* tail[] = {"Exit status: 0"};
// The later fields are the store, the label, the help text and the heading. --on has neither text
// nor heading, so it prints its label alone under the heading before it. --hidden has no label and
// stays out of the help; having no store either, it is handed to the caller's function.
constexpr Option listed[] = {
    {"--in", Value::nonempty, 2, Repeat::once, true,
     dn::cli::into::files<&Record::first, &Record::second>, "IN, --in A B", "two files", "Files:"},
    {"--name", Value::nonempty, 1, Repeat::many, true, dn::cli::into::text<&Record::name>,
     "--name NAME", "a name;\na later one replaces it", "Files:"},
    {"--help", Value::none, 0, Repeat::many, false, nullptr, "-h, --help", "print this help",
     "Options:"},
    {"--on", Value::none, 0, Repeat::once, false, dn::cli::into::flag<&Record::on>, "--on"},
    {"--if", Value::nonempty, 1, Repeat::many, true, dn::cli::into::each<&Record::conditions>,
     "--if CONDITION", "repeatable", "Options:"},
    {"--hidden", Value::none, 0, Repeat::many, false, nullptr},
};

TEST(CommandLine, TheHelpTextIsMadeFromTheTable)
{
    const dn::cli::Program with_rows =
        dn::cli::program("tool", head, listed, UnknownOption::refuse, tail);
    // Help text starts after 18 characters. "--name NAME" is indented by 6 and ends at 17, which
    // leaves one space; "--if CONDITION" would end at 20, so its text moves to the next line. A
    // blank line parts the two groups, but none is added before the tail.
    const std::vector<std::string> expected = {
        "Usage: tool [OPTION]...",
        "",
        "Files:",
        "  IN, --in A B    two files",
        "      --name NAME a name;",
        "                  a later one replaces it",
        "",
        "Options:",
        "  -h, --help      print this help",
        "      --on",
        "      --if CONDITION",
        "                  repeatable",
        "Exit status: 0",
    };
    EXPECT_EQ(dn::cli::help_lines(with_rows), expected);
    // A label that ends where the text would start puts the text below it.
    dn::cli::Program narrow = with_rows;
    // At 17, "IN, --in A B" ends at 14 and still fits on one line, so --name keeps index 4 and its
    // text moves to index 5.
    narrow.help_column = 17;
    EXPECT_EQ(dn::cli::help_lines(narrow)[4], "      --name NAME");
    EXPECT_EQ(dn::cli::help_lines(narrow)[5], "                 a name;");
}

TEST(CommandLine, RowsSayWhereTheirValuesGo)
{
    const dn::cli::Program with_rows =
        dn::cli::program("tool", head, listed, UnknownOption::refuse, tail);
    // Returns the words of the items that no row stored, joined without separators. The record is
    // taken by reference, so whatever it held before the parse is visible to the stores.
    const auto run = [&](std::vector<const char*> args, Record& record) {
        args.insert(args.begin(), "tool");
        std::string others;
        dn::cli::parse_into(with_rows, static_cast<int>(args.size()), args.data(), record,
                            [&](const dn::cli::Item& item) { others += item.word; });
        return others;
    };
    Record record;
    // --in consumes both "f" and "g", which leaves "y" as an operand. The operands and the
    // storeless --hidden reach the function in order, giving "x", "--hidden", "y".
    EXPECT_EQ(run({"x", "--name", "a", "--if", "p", "--on", "--name", "b", "--hidden", "--if", "q",
                   "--in", "f", "g", "y"},
                  record),
              "x--hiddeny");
    EXPECT_EQ(record.name, "b");
    EXPECT_EQ(record.first, "f");
    EXPECT_EQ(record.second, "g");
    EXPECT_TRUE(record.on);
    EXPECT_EQ(record.conditions, (std::vector<std::string>{"p", "q"}));
    // A file already named (here before the parse) is not named again.
    Record named;
    // --in appears just once below, so the refusal comes from the filled member and not from the
    // rule against repeats.
    named.second = "earlier";
    try {
        run({"--in", "f", "g"}, named);
        ADD_FAILURE() << "a second name for the file was taken";
    } catch (const dn::cli::UsageError& error) {
        EXPECT_STREQ(error.what(), "--in: the file is given already, as earlier");
    }
}

// What a body's exception becomes, and standard error's line.
struct Ending {
    int status;
    std::string err;
};

// Runs the body under run_main and collects its status and what it wrote to standard error. The
// capture has to start before run_main and is ended by GetCapturedStderr, so each call leaves
// standard error restored for the next one.
template <typename Body>
Ending ending(Body body)
{
    const char* argv[] = {"tool", "run"};
    dn::CheckedWriter out(stdout);
    testing::internal::CaptureStderr();
    const int status = dn::cli::run_main(program(UnknownOption::refuse), 2, argv, out, body);
    return {status, testing::internal::GetCapturedStderr()};
}

TEST(CommandLine, TheCatchAllEndsEveryRunInOneLine)
{
    // A lambda that only throws would be deduced to return void; "-> int" gives it the same type
    // as a body that returns a status.
    const Ending usage = ending([]() -> int { throw dn::cli::UsageError("--x needs a value"); });
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err, "tool: --x needs a value\n");
    const Ending memory = ending([]() -> int { throw std::bad_alloc(); });
    EXPECT_EQ(memory.status, 1);
    EXPECT_EQ(memory.err, "tool: out of memory\n");
    // Status 2 marks a fault in the program itself, while bad usage and lack of memory end with 1.
    const Ending internal = ending([]() -> int { throw std::logic_error("a broken invariant"); });
    EXPECT_EQ(internal.status, 2);
    EXPECT_EQ(internal.err, "tool: internal error: a broken invariant\n");
    // An int is not a std::exception and has no what(), so the line carries a fixed text instead.
    const Ending unknown = ending([]() -> int { throw 42; });
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "tool: internal error: an unknown exception\n");
    const Ending fine = ending([] { return 0; });
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.err, "");
}

// Reads the bytes unchanged, line ends included. A file that cannot be opened reads as an empty
// string.
std::string content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CommandLine, FilesAreWrittenAllOrNothing)
{
    const std::string first = testing::TempDir() + "command_line_first.txt";
    // The test never creates this directory, so the second file cannot be written.
    const std::string second = testing::TempDir() + "command_line_missing/second.txt";
    {
        // The temporary stream is closed at the end of this statement, so "earlier" is on disk
        // before write_files runs.
        std::ofstream(first, std::ios::binary) << "earlier";
    }
    const std::string a = "new first\n";
    const std::string b = "new second\n";
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // The first file could be written, but the failure of the second must leave it untouched. The
    // contents are passed by address, so a and b have to outlive the call.
    EXPECT_EQ(
        dn::cli::write_files(program(UnknownOption::refuse), {{first, &a}, {second, &b}}, err), 1);
    EXPECT_EQ(content(first), "earlier");
    // The stream was just written to; C requires repositioning before it is read.
    std::rewind(err);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
    const std::string message = line;
    // Searching backwards from position 0 matches only at the start. The system's reason stands
    // between the two checked parts and is not compared, as it varies by platform.
    EXPECT_EQ(message.rfind("tool: cannot write " + second + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(" (no output file was replaced)\n"), std::string::npos) << message;
    std::fclose(err);

    const std::string other = testing::TempDir() + "command_line_other.txt";
    EXPECT_EQ(dn::cli::write_files(program(UnknownOption::refuse), {{first, &a}, {other, &b}}), 0);
    EXPECT_EQ(content(first), a);
    EXPECT_EQ(content(other), b);
    std::remove(first.c_str());
    std::remove(other.c_str());
}

}  // namespace
