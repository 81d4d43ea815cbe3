/*
 * Drives a program's command line from its table of options: the same table feeds the parser and
 * the help text. parse() walks the words once, matches each to an option, collects its values and
 * returns items and warnings, or throws UsageError. answer_request() handles help and version
 * separately and looks at the first argument alone. Messages pass through put_line, which keeps
 * each on one printable line. write_files() completes every temporary file before it replaces the
 * first target.
 */
#include "dn_common/command_line.hpp"

#include "dn_common/atomic_file.hpp"
#include "dn_common/interrupt_cleanup.hpp"
#include "dn_version.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dn::cli {

namespace {

const Option* option_named(const Program& program, const char* word)
{
    // The request words never match, even if the table lists them for the sake of the help text;
    // parse() then treats them under the policy for unknown words.
    if (is_request(word))
        return nullptr;
    for (std::size_t i = 0; i < program.option_count; ++i)
        if (std::strcmp(program.options[i].name, word) == 0)
            return &program.options[i];
    return nullptr;
}

// Whether the next word may be taken as an option's value. The rules differ at the edges: no_dash
// lets an empty word through while name does not, and no_dash_or_stdout takes "-" alone but not
// "-x".
bool accepts(Value rule, const char* word)
{
    switch (rule) {
        case Value::none:
            return false;
        case Value::any:
            return true;
        case Value::nonempty:
            return word[0] != '\0';
        case Value::no_dash:
            return word[0] != '-';
        case Value::no_dash_or_stdout:
            return word[0] != '-' || std::strcmp(word, "-") == 0;
        case Value::name:
            return word[0] != '-' && word[0] != '\0';
    }
    return false;
}

// An unknown word that looks like an option under the program's policy: any
// word starting with '-' where such words are warned about, and one that is
// more than "-" (which names standard input or output) where they are
// refused.
bool looks_like_option(UnknownOption policy, const char* word)
{
    return word[0] == '-' && (policy == UnknownOption::warn || word[1] != '\0');
}

// One listed option's lines: the label indented (by six where it starts
// with "--", to stand under the long names of "-h, --help"), its text from
// the program's column.
void add_option_lines(const Option& option, std::size_t column, std::vector<std::string>& lines)
{
    const bool long_name = option.label[0] == '-' && option.label[1] == '-';
    std::string line = std::string(long_name ? "      " : "  ") + option.label;
    const std::string text = option.help == nullptr ? "" : option.help;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // One test serves two cases: a label too long to leave a space before the column, and a
        // line that already holds text. With column 20, a label line of 19 characters shares its
        // line with the text; one of 20 gets a line of its own.
        if (line.size() + 1 > column) {
            lines.push_back(line);
            line.clear();
        }
        line.resize(column, ' ');
        line += text.substr(start, end - start);
        start = end + 1;
    }
    lines.push_back(line);
}

// Writes `text` with every control byte as \xNN, so that a message is one
// printable line whatever a refused value holds.  Allocates nothing.
void put_printable(const char* text, std::FILE* err)
{
    for (const char* c = text; *c != '\0'; ++c) {
        // Read as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative and pass
        // unchanged. A newline comes out as \x0A.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7f)
            std::fprintf(err, "\\x%02X", byte);
        else
            std::fputc(byte, err);
    }
}

void put_line(const Program& program, const char* prefix, const char* message, std::FILE* err)
{
    std::fputs(program.name, err);
    std::fputs(": ", err);
    std::fputs(prefix, err);
    put_printable(message, err);
    std::fputc('\n', err);
}

}  // namespace

namespace into {

void set_file(std::string& file, const Item& item, std::size_t k)
{
    // An option whose value was missing has fewer values than asked for; the file then stays as it
    // was.
    if (k >= item.values.size())
        return;
    // An empty string stands for "not given yet", so the variable must start out empty.
    if (!file.empty())
        throw UsageError(std::string(item.word) + ": the file is given already, as " + file);
    file = item.values[k];
}

}  // namespace into

std::vector<std::string> help_lines(const Program& program)
{
    std::vector<std::string> lines(program.help, program.help + program.help_count);
    const char* section = nullptr;
    for (std::size_t i = 0; i < program.option_count; ++i) {
        const Option& option = program.options[i];
        // An option without a label is parsed but left out of the help.
        if (option.label == nullptr)
            continue;
        // A heading is written when the section changes, so the options of one section must stand
        // together in the table or its heading appears again. An option without a section goes
        // under the current heading.
        if (option.section != nullptr &&
            (section == nullptr || std::strcmp(section, option.section) != 0)) {
            if (section != nullptr)
                lines.emplace_back();
            lines.emplace_back(option.section);
            section = option.section;
        }
        add_option_lines(option, program.help_column, lines);
    }
    lines.insert(lines.end(), program.help_tail, program.help_tail + program.help_tail_count);
    return lines;
}

// Has to run before the program opens any file, since a new file takes the lowest free descriptor.
void reserve_standard_descriptors() noexcept
{
#ifndef _WIN32
    // A closed 0, 1 or 2 gets /dev/null opened read-only: the next file a
    // program opens can no longer take it, and a write to it still fails
    // (EBADF) as it did on the closed descriptor.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Going upwards, the lower descriptors are normally filled already, so open usually
        // returns the wanted number itself; dup2 covers the case where it does not.
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
#endif
}

// Returns the message for the first clash found, or an empty string. It relies on same_file, so
// different spellings and links are caught, also for outputs that do not exist yet.
std::string output_clash(const std::vector<NamedFile>& inputs,
                         const std::vector<NamedFile>& outputs)
{
    const auto quoted = [](const std::string& path) { return "'" + path + "'"; };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedFile& output = outputs[i];
        for (const NamedFile& input : inputs) {
            if (same_file(output.path, input.path))
                return output.role + " " + quoted(output.path) + " is " + input.role + " " +
                       quoted(input.path) + "; an output never replaces an input";
        }
        // Comparing only with earlier outputs meets each pair once and never an output with
        // itself. For "a" and "./a" the message names 'a' and adds (as './a').
        for (std::size_t j = 0; j < i; ++j) {
            if (same_file(output.path, outputs[j].path))
                return outputs[j].role + " and " + output.role + " name the same file " +
                       quoted(outputs[j].path) +
                       (output.path != outputs[j].path ? " (as " + quoted(output.path) + ")"
                                                       : std::string());
        }
    }
    return std::string();
}

bool is_request(const char* word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 ||
           std::strcmp(word, "--version") == 0;
}

// A word that matches no option becomes an item with a null option, unless the policy refuses it
// or drops it with a warning. Items keep the order of the command line.
Parsed parse(const Program& program, int argc, const char* const* argv)
{
    Parsed parsed;
    std::vector<const Option*> seen;
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        Item item;
        item.word = word;
        item.option = option_named(program, word);
        if (item.option == nullptr) {
            if (program.unknown != UnknownOption::keep &&
                looks_like_option(program.unknown, word)) {
                if (program.unknown == UnknownOption::refuse)
                    throw UsageError(std::string("unknown option '") + word + "' (see --help)");
                // A request word that is not answered as the first argument is dropped here
                // without a warning; under the refuse policy it is an error like other unknown
                // options.
                if (!is_request(word))
                    parsed.warnings.push_back(std::string("unknown option ") + word + " ignored");
                continue;
            }
            parsed.items.push_back(std::move(item));
            continue;
        }
        const Option& option = *item.option;
        if (option.repeat == Repeat::once) {
            for (const Option* earlier : seen)
                if (earlier == item.option)
                    throw UsageError(std::string(option.name) + " given twice");
            // Options are compared by their address in the table, so two entries count separately
            // even if they set the same thing.
            seen.push_back(item.option);
        }
        const int count = option.value == Value::none ? 0 : option.count;
        for (int k = 0; k < count; ++k) {
            if (i + 1 < argc && accepts(option.value, argv[i + 1])) {
                // Advancing i consumes the word, so a value that looks like an option is not
                // parsed again as one.
                item.values.push_back(argv[++i]);
                continue;
            }
            if (option.value_required)
                throw UsageError(std::string(option.name) +
                                 (count == 1 ? " needs a value" : " needs two values"));
            // The values found so far are kept: an option that takes two, followed only by 5,
            // gives one value and missing set. The word that was not accepted is parsed next on
            // its own.
            item.missing = true;
            break;
        }
        parsed.items.push_back(std::move(item));
    }
    return parsed;
}

const char* version() { return project_version; }

// Returns -1 when there is no request and the program should go on, otherwise the exit status from
// finish(), which also reflects whether the text could be written.
int answer_request(const Program& program, int argc, const char* const* argv, CheckedWriter& out)
{
    if (argc < 2)
        return -1;
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        for (const std::string& line : help_lines(program))
            out.line(line.c_str());
        return out.finish(program.name);
    }
    if (std::strcmp(first, "--version") == 0) {
        out.print("%s %s\n", program.name, version());
        return out.finish(program.name);
    }
    return -1;
}

int fail(const Program& program, const std::string& message, int status, std::FILE* err)
{
    put_line(program, "", message.c_str(), err);
    return status;
}

// Takes plain pointers and builds no std::string, so it can report a failure where allocating
// could throw.
int fail_plain(const Program& program, const char* prefix, const char* message, int status) noexcept
{
    put_line(program, prefix, message, stderr);
    return status;
}

void warn(const Program& program, const std::string& message, std::FILE* err)
{
    put_line(program, "warning: ", message.c_str(), err);
}

int write_files(const Program& program, const std::vector<FileOutput>& outputs, std::FILE* err)
{
    // A target that a regular file must not replace (a directory, a device,
    // a FIFO) stops the run before any file is written.
    for (const FileOutput& output : outputs)
        if (const std::string refusal = replacement_refusal(output.path); !refusal.empty())
            return fail(program, "cannot write " + output.path + ": " + refusal, 1, err);
    // Declared before files and so destroyed after it: each temporary is removed while its name is
    // still registered for the signal handler. Both vectors hold pointers because the handler
    // reads the name inside the object, which must not move.
    std::vector<std::unique_ptr<RemoveOnInterrupt>> cleanups;
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const FileOutput& output : outputs) {
        const std::string temporary = process_temporary_name(output.path);
        cleanups.push_back(std::make_unique<RemoveOnInterrupt>(temporary));
        files.push_back(
            std::make_unique<AtomicFile>(output.path, temporary, AtomicFile::Mode::binary));
        files.back()->out().write(output.text->data(), output.text->size());
        // Flushing here brings out a full disk while no target has been touched; returning then
        // removes the temporaries through the destructors.
        if (!files.back()->out().flush())
            return fail(program,
                        "cannot write " + output.path + ": " + files.back()->out().reason() +
                            (outputs.size() > 1 ? " (no output file was replaced)" : ""),
                        1, err);
    }
    // From here the targets change one after another. If the second commit fails, the first target
    // is already new, so this message does not say that no file was replaced.
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->commit())
            return fail(program, "cannot write " + outputs[i].path + ": " + files[i]->reason(), 1,
                        err);
    return 0;
}

}  // namespace dn::cli
