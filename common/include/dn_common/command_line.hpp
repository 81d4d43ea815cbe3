// The command line of every program of the suite: its name, help text and
// option table; --help, -h and --version; what becomes of an unknown option;
// the error and warning lines; the files written all or nothing; and the one
// catch-all every main ends in.
//
// A program declares itself once:
//
//   const dn::cli::Program program{"hubble_fit", help_text, options,
//                                  dn::cli::UnknownOption::refuse};
//
// Each row of the option table says how the option is read, where its
// values go (a Store, usually one of the into:: helpers below) and how
// --help lists it, so that the help text is made from the table:
//
//   {"--cc", Value::nonempty, 1, Repeat::once, true, into::file<&Options::cc>,
//    "--cc FILE", "expansion rates, one a line as ...", "Files:"}
//
// and its main reads
//
//   int main(int argc, char** argv)
//   {
//       dn::CheckedWriter out(stdout);
//       return dn::cli::run_main(program, argc, argv, out, [&] { ... return status; });
//   }
//
// run_main answers an exact first argument --help, -h or --version into the
// writer (and reads or writes nothing else); otherwise it runs the body,
// which parses the options with parse() before it reads any file.  Every
// failure is one line on standard error, "PROGRAM: reason":
//   - a UsageError (a bad option or value), or bad input the program turns
//     into one: status 1;
//   - memory exhausted: "PROGRAM: out of memory", status 1;
//   - any other exception: "PROGRAM: internal error: what", status 2.
// Files go through temporaries (write_files), so that a failed run leaves
// every earlier file as it was.
#pragma once

#include "dn_common/checked_writer.hpp"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace dn::cli {

// A bad command line: the text after "PROGRAM: ", status 1.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// What a word that starts with '-' and is none of the program's options
// does.  Each program has one policy.
enum class UnknownOption {
    warn,    // "PROGRAM: warning: unknown option WORD ignored", and the run goes on
    keep,    // passed on to the program, which warns in its own words (the scanner)
    refuse,  // "PROGRAM: unknown option 'WORD' (see --help)", status 1
};

// Which word after an option is its value.
enum class Value {
    none,               // a switch
    any,                // the next word, whatever it is; missing only at the end
    nonempty,           // the next word unless it is empty
    no_dash,            // the next word unless it starts with '-'
    no_dash_or_stdout,  // the same, or "-" itself (standard output)
    name,               // the next word unless it is empty or starts with '-'
};

// How often an option may stand on a command line.
enum class Repeat {
    many,  // each occurrence is handed on (the program decides)
    once,  // a second one is the UsageError "OPTION given twice"
};

struct Item;

// Files one occurrence's values into the program's record of its options
// (the record parse_into was handed); may throw UsageError.
using Store = void (*)(void* record, const Item& item);

struct Option {
    const char* name;
    Value value = Value::none;
    int count = 1;  // how many values (Value::any and Value::nonempty only)
    Repeat repeat = Repeat::many;
    // A missing value is the UsageError "OPTION needs a value" (or "needs two
    // values"); otherwise the occurrence is handed on without it.
    bool value_required = false;
    // Where the values go; null: parse_into hands the occurrence on.
    Store store = nullptr;
    // How --help lists the option: its label ("--sn FILE", "DATA, --sn
    // FILE"), its text (lines separated by '\n') and the heading it stands
    // under ("Options:"); no label: not listed.  The rows are listed in
    // table order, a heading before the first row under it.
    const char* label = nullptr;
    const char* help = nullptr;
    const char* section = nullptr;
};

struct Program {
    const char* name;
    const char* const* help;  // --help's lines, one entry per printed line
    std::size_t help_count;
    const Option* options;
    std::size_t option_count;
    UnknownOption unknown;
    // Lines --help prints after `help` (the part programs share), if any.
    const char* const* help_tail = nullptr;
    std::size_t help_tail_count = 0;
    // The column a listed option's text starts in: on the label's line when
    // the label ends before it, else on the next line.
    std::size_t help_column = 18;
};

template <std::size_t H, std::size_t O>
constexpr Program program(const char* name, const char* const (&help)[H],
                          const Option (&options)[O], UnknownOption unknown)
{
    return {name, help, H, options, O, unknown};
}

// The same with lines --help prints after the listed options.
template <std::size_t H, std::size_t O, std::size_t T>
constexpr Program program(const char* name, const char* const (&help)[H],
                          const Option (&options)[O], UnknownOption unknown,
                          const char* const (&help_tail)[T])
{
    return {name, help, H, options, O, unknown, help_tail, T};
}

// One word of the command line as parsed, in command-line order.  An
// option's values are the words taken after it (fewer than it takes when
// they were missing); an operand has no option.
struct Item {
    const Option* option = nullptr;
    std::vector<const char*> values;
    const char* word = nullptr;  // the option's name as given, or the operand
    bool missing = false;        // the option's value was not there
};

struct Parsed {
    std::vector<Item> items;
    // Under UnknownOption::warn, one text per unknown option for warn().
    std::vector<std::string> warnings;
};

// Parses argv[1..argc-1] by the program's table and policy.  Throws
// UsageError at the first word that breaks the table (in the order of the
// words).  Only the first argument can be a request: elsewhere --help, -h
// and --version are neither options nor warned about (a table may list
// them for --help; they are never parsed as options).
Parsed parse(const Program& program, int argc, const char* const* argv);

// Parses as parse() does, then, in command-line order, files each option's
// values where its row's Store says and hands every other item (an operand,
// an option without a Store) to other(item).  Returns the warnings.
template <typename Record, typename Other>
std::vector<std::string> parse_into(const Program& program, int argc, const char* const* argv,
                                    Record& record, Other&& other)
{
    Parsed parsed = parse(program, argc, argv);
    for (const Item& item : parsed.items) {
        if (item.option != nullptr && item.option->store != nullptr)
            item.option->store(&record, item);
        else
            other(item);
    }
    return std::move(parsed.warnings);
}

// The Stores of the common kinds of option, each for one field of the
// record: into::text<&Options::free>.  A missing value stores nothing.
namespace into {

template <typename Field>
struct field_of;
template <typename Record, typename Type>
struct field_of<Type Record::*> {
    using record = Record;
};

template <auto field>
auto& target(void* record)
{
    return static_cast<typename field_of<decltype(field)>::record*>(record)->*field;
}

// A string: the value (a later occurrence replaces it).
template <auto field>
void text(void* record, const Item& item)
{
    if (!item.values.empty())
        target<field>(record) = item.values[0];
}

// A file name, given once however it is given: a second name for the
// field (by another option or an operand) is refused.
void set_file(std::string& file, const Item& item, std::size_t k);

template <auto field>
void file(void* record, const Item& item)
{
    set_file(target<field>(record), item, 0);
}

// Two file names, the option's two values.
template <auto first, auto second>
void files(void* record, const Item& item)
{
    set_file(target<first>(record), item, 0);
    set_file(target<second>(record), item, 1);
}

// A switch: true.
template <auto field>
void flag(void* record, const Item&)
{
    target<field>(record) = true;
}

// A list: each occurrence's value appended.
template <auto field>
void each(void* record, const Item& item)
{
    if (!item.values.empty())
        target<field>(record).emplace_back(item.values[0]);
}

}  // namespace into

// The project version, as --version prints it after the program's name.
const char* version();

// True for exactly "--help", "-h" and "--version".
bool is_request(const char* word);

// The help text: the program's lines, its listed options, its tail.
std::vector<std::string> help_lines(const Program& program);

// Writes the help text, or "PROGRAM VERSION", into `out` and finishes it;
// returns its status.  A first argument that asks for neither gives -1.
int answer_request(const Program& program, int argc, const char* const* argv, CheckedWriter& out);

// Every line below is written printably: a control byte in the message (a
// line end in a refused value, say) shows as \xNN, so a failure is always
// one line.
//
// "PROGRAM: message" on `err`; returns status.
int fail(const Program& program, const std::string& message, int status = 1,
         std::FILE* err = stderr);
// "PROGRAM: prefixMESSAGE" on standard error without making a string, for
// the catch-all (memory may be exhausted); returns status.
int fail_plain(const Program& program, const char* prefix, const char* message,
               int status) noexcept;

// "PROGRAM: warning: message" on `err`.
void warn(const Program& program, const std::string& message, std::FILE* err = stderr);

// One file a run writes, with its whole content.
struct FileOutput {
    std::string path;
    const std::string* text;
};

// Writes every file through a temporary file beside it, and renames them
// over their targets only when all were written; a failure leaves every
// target as it was.  Returns 0, or 1 after one line on `err` ("PROGRAM:
// cannot write PATH: reason", with " (no output file was replaced)" when
// there were several).  A temporary file is removed on SIGINT or SIGTERM.
int write_files(const Program& program, const std::vector<FileOutput>& outputs,
                std::FILE* err = stderr);

// Gives each closed standard descriptor (0, 1, 2) /dev/null, opened
// read-only, so that no file the program opens takes its number: a write to
// a closed standard output still fails, and never lands in an output file.
// run_main does it first.  POSIX only.
void reserve_standard_descriptors() noexcept;

// A file a program reads or writes, and what its command line calls it
// ("--json", "the table").
struct NamedFile {
    std::string role;
    std::string path;
};

// Why the outputs cannot be written: one of them is one of the inputs, or
// two of them are one file, by identity (dn::same_file: through links, "./"
// and hard links alike); else an empty string.  Checked before any work.
std::string output_clash(const std::vector<NamedFile>& inputs,
                         const std::vector<NamedFile>& outputs);

// The catch-all of every main: answers a request, else runs body() and
// returns its status; an exception that escapes it becomes one line on
// standard error, as the top of this file says.
template <typename Body>
int run_main(const Program& program, int argc, const char* const* argv, CheckedWriter& out,
             Body&& body) noexcept
{
    reserve_standard_descriptors();
    try {
        const int answered = answer_request(program, argc, argv, out);
        if (answered >= 0)
            return answered;
        return body();
    } catch (const UsageError& error) {
        return fail_plain(program, "", error.what(), 1);
    } catch (const std::bad_alloc&) {
        return fail_plain(program, "", "out of memory", 1);
    } catch (const std::exception& error) {
        return fail_plain(program, "internal error: ", error.what(), 2);
    } catch (...) {
        return fail_plain(program, "internal error: ", "an unknown exception", 2);
    }
}

}  // namespace dn::cli
