/*
 * Reads a work file of KEY=VALUE lines into memory, refuses it if a line has another form, and
 * builds the text that results from adding lines to it. read_work_file splits the bytes into
 * lines, passes each through is_work_file_line and hands the entries to entry_exponent, which
 * relies on key_of having accepted the line. The resulting WorkFile keeps the original bytes and
 * the line end found, and work_file_text needs both. Problems come back as text, in the error
 * field or as the returned string, and nothing here writes to disk. work_file_conflict stands
 * apart from this path and compares two file names.
 */
#include "scanner/worktodo.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace scanner {

namespace {

namespace fs = std::filesystem;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& text)
{
    // Only spaces and tabs go, so a carriage return stays part of the text. For a text of blanks
    // alone, first reaches last, the second loop stops at once and the result is empty.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first]))
        ++first;
    while (last > first && is_blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::vector<std::string> fields_of(const std::string& value)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        // Without a further comma the length is npos - start, which substr cuts to the rest of the
        // string. Empty fields are kept so that positions hold: "a,,b" gives three fields, and an
        // empty value gives one empty field.
        fields.push_back(trimmed(value.substr(start, comma - start)));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

std::optional<std::int64_t> whole_number(const std::string& field)
{
    // Eighteen digits are at most 999999999999999999, which is below the 64-bit limit of about
    // 9.22e18, so the loop cannot overflow. Leading zeros count towards the eighteen. A sign is
    // not a digit, so negative numbers are refused.
    if (field.empty() || field.size() > 18)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : field) {
        if (!is_digit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool is_assignment_id(const std::string& field)
{
    if (field == "N/A" || field == "n/a")
        return true;
    if (field.size() != 32)
        return false;
    for (const char c : field) {
        if (!is_digit(c) && !((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool same_key(const std::string& key, const char* name)
{
    if (key.size() != std::strlen(name))
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // Adding 32 turns an ASCII capital into its small letter ('T' is 84, 't' is 116), whatever
        // the locale.
        const char a = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] + 32) : key[i];
        const char b = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
        if (a != b)
            return false;
    }
    return true;
}

// The key of a KEY=VALUE line, or an empty string.
std::string key_of(const std::string& line)
{
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    const std::size_t start = i;
    if (i == line.size() || !is_letter(line[i]))
        return std::string();
    while (i < line.size() && (is_letter(line[i]) || is_digit(line[i]) || line[i] == '_'))
        ++i;
    const std::size_t end = i;
    while (i < line.size() && is_blank(line[i]))
        ++i;
    // Only blanks may stand between the key and '=': "Test = 5" has the key Test, "Test me=5" has
    // none. An accepted line therefore has no earlier '=', and entry_exponent can search for the
    // first one.
    if (i == line.size() || line[i] != '=')
        return std::string();
    return line.substr(start, end - start);
}

// A line as the file format allows it (see the header).
bool is_work_file_line(const std::string& line)
{
    const std::string text = trimmed(line);
    // The test for an empty text must come first, since text[0], front() and back() below need at
    // least one character.
    if (text.empty() || text[0] == '#' || text[0] == ';' || text.compare(0, 2, "//") == 0)
        return true;
    if (text.front() == '[' && text.back() == ']')
        return true;
    return !key_of(text).empty();
}

// The line shown in an error: at most 60 bytes, control bytes as '?'.
std::string shown(const std::string& line)
{
    std::string text = line.substr(0, 60);
    for (char& c : text) {
        // Without the cast, bytes above 0x7f would be negative where char is signed, and UTF-8
        // text would turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return "\"" + text + (line.size() > 60 ? "...\"" : "\"");
}

#ifdef _WIN32
constexpr const char* native_line_end = "\r\n";
#else
constexpr const char* native_line_end = "\n";
#endif

}  // namespace

std::optional<std::int64_t> entry_exponent(const std::string& line)
{
    const std::string key = key_of(line);
    if (key.empty())
        return std::nullopt;
    const std::vector<std::string> fields = fields_of(line.substr(line.find('=') + 1));
    // The exponent is the third of four adjacent fields 1, 2, n, -1, under any key and at any
    // position: "PRP=N/A,1,2,127,-1" matches at i = 1 and gives 127. Writing i + 3 < size avoids
    // the unsigned wrap that size - 3 would have for short lists.
    for (std::size_t i = 0; i + 3 < fields.size(); ++i) {
        if (fields[i] == "1" && fields[i + 1] == "2" && fields[i + 3] == "-1") {
            if (const auto n = whole_number(fields[i + 2]))
                return n;
        }
    }
    for (const char* name : {"Test", "DoubleCheck", "Factor", "LL", "Cert"}) {
        if (!same_key(key, name))
            continue;
        // For these keys the exponent is the first field, or the second if an assignment ID leads:
        // "Test=N/A,127,75" gives 127. A line with an ID alone has no such field and yields
        // nothing.
        const std::size_t first = !fields.empty() && is_assignment_id(fields[0]) ? 1 : 0;
        if (first < fields.size())
            return whole_number(fields[first]);
    }
    return std::nullopt;
}

WorkFile read_work_file(const std::string& path)
{
    WorkFile file;
    // This default stays for a file that is missing, is empty or has no complete line.
    file.line_end = native_line_end;
    std::error_code status_error;
    if (!fs::exists(fs::path(path), status_error))
        return file;  // created by the run, when there is anything to add
    file.exists = true;
    errno = 0;
    // Binary mode keeps "\r\n" as stored, so the line end can be detected and the old bytes passed
    // on unchanged.
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        file.error = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return file;
    }
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        file.bytes.append(block, got);
    // errno is saved before fclose, which may overwrite it.
    const int read_error = std::ferror(stream) != 0 ? errno : 0;
    std::fclose(stream);
    if (read_error != 0) {
        file.error = std::string("cannot read ") + path + ": " + std::strerror(read_error);
        return file;
    }
    // The first line that ends in '\n' decides the line end for the whole file: "A=1\r\nB=2\n"
    // gives "\r\n". An unfinished last line has no say.
    bool line_end_seen = false;
    std::size_t start = 0;
    for (int number = 1; start < file.bytes.size(); ++number) {
        std::size_t end = file.bytes.find('\n', start);
        // After a final '\n' next equals the file size, so the loop ends without counting an extra
        // empty line.
        const std::size_t next = end == std::string::npos ? file.bytes.size() : end + 1;
        if (end == std::string::npos)
            end = file.bytes.size();
        std::string line = file.bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r' && end < file.bytes.size()) {
            line.pop_back();
            if (!line_end_seen)
                file.line_end = "\r\n";
        } else if (end < file.bytes.size() && !line_end_seen) {
            file.line_end = "\n";
        }
        line_end_seen = line_end_seen || end < file.bytes.size();
        // The first bad line ends the reading. entries and exponents then cover only the lines
        // before it, so a caller must look at error first.
        if (line.find('\0') != std::string::npos || !is_work_file_line(line)) {
            file.error = path + " is not a work file: line " + std::to_string(number) + ", " +
                         shown(line) + ", is neither blank, a comment nor KEY=VALUE; it is left " +
                         "as it was";
            return file;
        }
        if (!key_of(line).empty()) {
            // An entry counts even if no exponent can be found in it.
            ++file.entries;
            if (const auto p = entry_exponent(line))
                file.exponents.insert(*p);
        }
        start = next;
    }
    return file;
}

std::string work_file_conflict(const std::string& work_file, const std::string& candidate_file)
{
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist yet, which matters
    // because either file may still have to be created.
    const fs::path work = fs::weakly_canonical(fs::absolute(fs::path(work_file), error), error);
    std::error_code other_error;
    const fs::path candidates =
        fs::weakly_canonical(fs::absolute(fs::path(candidate_file), other_error), other_error);
    bool same = !error && !other_error && work == candidates;
    std::error_code ignored;
    // Paths that differ as text can still be one file, for example through a hard link. equivalent
    // can tell, but it needs existing files.
    if (!same && fs::exists(fs::path(work_file), ignored) &&
        fs::exists(fs::path(candidate_file), ignored))
        same = fs::equivalent(fs::path(work_file), fs::path(candidate_file), ignored);
    if (!same)
        return std::string();
    return "--worktodo " + work_file + " names the candidate file " + candidate_file +
           ", which the run replaces; give the work file another name";
}

std::string work_file_text(const WorkFile& file, const std::vector<std::string>& new_lines)
{
    std::string text = file.bytes;
    // Without this, the first new line would be joined to an unfinished last one: "A=1" and "B=2"
    // would become "A=1B=2".
    if (!text.empty() && text.back() != '\n')
        text += file.line_end;
    for (const std::string& line : new_lines)
        text += line + file.line_end;
    return text;
}

}  // namespace scanner
