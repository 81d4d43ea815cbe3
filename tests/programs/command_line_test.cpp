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
// Rows that stop early take the defaults of the fields they leave out. The two rows ending in true
// are the ones the tests expect to fail with a UsageError when a value is missing; the other rows
// that take a value are expected to report it through the item's missing flag and carry on.
constexpr Option table[] = {
    {"--flag"},
    {"--any", Value::any},
    {"--nonempty", Value::nonempty, 1, Repeat::once, true},
    {"--two", Value::nonempty, 2, Repeat::once, true},
    {"--plain", Value::no_dash},
    {"--out", Value::no_dash_or_stdout},
    {"--name", Value::name},
};

dn::cli::Program program(UnknownOption policy)
{
    return dn::cli::program("tool", help, table, policy);
}

// The parse as text: "OPTION[=V1,V2][!]" for an option ('!' when its value
// was missing), the word for an operand, "warn:TEXT" for each warning, or
// "error:TEXT" for a UsageError.
std::string parsed(UnknownOption policy, std::vector<const char*> args)
{
    // The parser is given a whole argv, so the program's name goes in front. The vector is this
    // function's own copy, and the caller's word list stays as it was.
    args.insert(args.begin(), "tool");
    try {
        // No null pointer follows the last word in the vector, so the count is the only end the
        // parser is given.
        const dn::cli::Parsed p =
            dn::cli::parse(program(policy), static_cast<int>(args.size()), args.data());
        std::string text;
        for (const dn::cli::Item& item : p.items) {
            // A space goes in only once the text has something in it. An operand that is an empty
            // word therefore shows as a trailing space, which is why one expected text below is
            // "--name! ".
            text += text.empty() ? "" : " ";
            text += item.word;
            // The "=" comes with the first value even when that value is empty, so "--plain=" (an
            // empty value was taken) differs from "--plain!" (no value was taken).
            for (std::size_t i = 0; i < item.values.size(); ++i)
                text += std::string(i == 0 ? "=" : ",") + item.values[i];
            text += item.missing ? "!" : "";
        }
        for (const std::string& warning : p.warnings)
            text += " warn:" + warning;
        return text;
    } catch (const dn::cli::UsageError& error) {
        // The exception replaces the whole parse: items read before the bad word do not appear in
        // the text.
        return std::string("error:") + error.what();
    }
}

// The keep policy returns unknown words as items, so each expected text also shows where parsing
// went on after an option found no value.
TEST(CommandLine, ValueRulesAndRepeats)
{
    struct Case {
        std::vector<const char*> args;
        std::string expected;
    };
    // In {"--plain", "-o", "x"} the dash keeps -o from being the value, so --plain gets "!" and -o
    // is read again as a word of its own. --any and --two do take words with a dash: "--any=-x"
    // and "--two=a,--b". --flag may come twice, while the second --nonempty is an error.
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
    for (const Case& c : cases)
        EXPECT_EQ(parsed(UnknownOption::keep, c.args), c.expected) << c.args[0];
}

TEST(CommandLine, OnePolicyForUnknownOptions)
{
    // --help stands fourth here, so it is not the first-argument request. One list serves the
    // three policies, and the differences in the results come from the policy alone.
    const std::vector<const char*> args = {"--bogus", "-", "file", "--help", "--flag"};
    EXPECT_EQ(parsed(UnknownOption::keep, args), "--bogus - file --help --flag");
    // Requests after the first argument are neither options nor warned about.
    EXPECT_EQ(parsed(UnknownOption::warn, args),
              "file --flag warn:unknown option --bogus ignored warn:unknown option - ignored");
    // The first unknown word ends the parse, so "-" and the words after it leave no trace in the
    // message.
    EXPECT_EQ(parsed(UnknownOption::refuse, args), "error:unknown option '--bogus' (see --help)");
    // Under refuse, "-" alone is an operand (standard input or output).
    EXPECT_EQ(parsed(UnknownOption::refuse, {"-", "--flag"}), "- --flag");
}

// What a body's exception becomes, and standard error's line.
struct Ending {
    int status;
    std::string err;
};

template <typename Body>
Ending ending(Body body)
{
    // The argument is a plain word, so no request such as --help stands in the way of running the
    // body.
    const char* argv[] = {"tool", "run"};
    dn::CheckedWriter out(stdout);
    // The capture has to start before run_main writes its line. GoogleTest allows one capture of
    // standard error at a time, and GetCapturedStderr below ends this one, so ending can be called
    // again and again.
    testing::internal::CaptureStderr();
    const int status = dn::cli::run_main(program(UnknownOption::refuse), 2, argv, out, body);
    return {status, testing::internal::GetCapturedStderr()};
}

TEST(CommandLine, TheCatchAllEndsEveryRunInOneLine)
{
    // A lambda that only throws would deduce void, hence the int written out in these bodies.
    const Ending usage = ending([]() -> int { throw dn::cli::UsageError("--x needs a value"); });
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err, "tool: --x needs a value\n");
    // std::bad_alloc derives from std::exception just as std::logic_error does, yet it must end
    // with status 1 and a fixed text, not as an internal error with status 2.
    const Ending memory = ending([]() -> int { throw std::bad_alloc(); });
    EXPECT_EQ(memory.status, 1);
    EXPECT_EQ(memory.err, "tool: out of memory\n");
    const Ending internal = ending([]() -> int { throw std::logic_error("a broken invariant"); });
    EXPECT_EQ(internal.status, 2);
    EXPECT_EQ(internal.err, "tool: internal error: a broken invariant\n");
    // An int has no what(), so the line can only say that the exception is unknown.
    const Ending unknown = ending([]() -> int { throw 42; });
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "tool: internal error: an unknown exception\n");
    const Ending fine = ending([] { return 0; });
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.err, "");
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CommandLine, FilesAreWrittenAllOrNothing)
{
    const std::string first = testing::TempDir() + "command_line_first.txt";
    // The test never creates this directory, so opening the second file should fail.
    const std::string second = testing::TempDir() + "command_line_missing/second.txt";
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before write_files runs.
        std::ofstream(first, std::ios::binary) << "earlier";
    }
    const std::string a = "new first\n";
    const std::string b = "new second\n";
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    // The writable file comes first on purpose: replacing the files one by one would already have
    // lost "earlier" by the time the second one failed.
    EXPECT_EQ(
        dn::cli::write_files(program(UnknownOption::refuse), {{first, &a}, {second, &b}}, err), 1);
    EXPECT_EQ(content(first), "earlier");
    // A stream that was just written must be repositioned before it is read.
    std::rewind(err);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
    const std::string message = line;
    // rfind from position 0 can match only at the start, so this tests a prefix. The reason that
    // follows the path is left open.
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
