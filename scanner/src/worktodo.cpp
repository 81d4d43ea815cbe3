/*
 * Reads and extends a work file of KEY=VALUE lines while keeping what it already holds. Parsing
 * cuts the bytes into lines, rejects a file with a line of another kind and collects the exponents
 * listed. WorkFileUpdate works in two stages. Its constructor checks and reads the file and tries
 * a full write before the long run; add() reads the file again at the end, on POSIX systems under
 * a lock, drops lines that another run has added meanwhile and replaces the whole file. Failures
 * of these checks are kept as text in refusal(), which the caller must look at after construction
 * and when add() returns false.
 */
#include "scanner/worktodo.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace scanner {

namespace {

namespace fs = std::filesystem;

// These three tests know ASCII only and don't depend on the locale; a line end is not a blank.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_blank(text[first]))
        ++first;
    while (last > first && is_blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Splits at commas and keeps empty fields, so positions stay meaningful: "a, ,b" gives "a", "" and
// "b". The result has at least one field, even for an empty value.
std::vector<std::string> fields_of(const std::string& value)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = value.find(',', start);
        // With no comma left, the length is larger than the rest of the string, and substr stops
        // at its end.
        fields.push_back(trimmed(value.substr(start, comma - start)));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

std::optional<std::int64_t> whole_number(const std::string& field)
{
    // Eighteen digits stay below 10^18, which a signed 64-bit integer holds, so the sum below
    // can't overflow.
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

// Accepts 32 hexadecimal digits or a written "N/A". An exponent can't be mistaken for one, since
// whole_number takes at most 18 digits.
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

// Compares without regard to ASCII case: 'T' is 84, and adding 32 gives 116, 't'. The equal
// lengths checked first keep name[i] inside the string.
bool same_key(const std::string& key, const char* name)
{
    if (key.size() != std::strlen(name))
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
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
    // Blanks may stand before the '=' but not inside the key: "Test =5" gives "Test", while "Test
    // it=5" gives an empty string.
    if (i == line.size() || line[i] != '=')
        return std::string();
    return line.substr(start, end - start);
}

// A value without the double quotes around it, if it has them.
std::string unquoted(const std::string& value)
{
    std::string text = trimmed(value);
    // The length test keeps a single quote from serving as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// A line as the file format allows it (see the header).
bool is_work_file_line(const std::string& line)
{
    const std::string text = trimmed(line);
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
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and the
        // letters of UTF-8 text would turn into '?'.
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

// Looks first for the four fields 1,2,n,-1, which stand for 1*2^n-1, at any position and under any
// key. "PRP=N/A,1,2,1000003,-1" matches from its second field and gives 1000003. Failing that, a
// few keys are read by position. No result means only that no exponent was recognized, not that
// the line is bad.
std::optional<std::int64_t> entry_exponent(const std::string& line)
{
    const std::string key = key_of(line);
    if (key.empty())
        return std::nullopt;
    const std::vector<std::string> fields = fields_of(unquoted(line.substr(line.find('=') + 1)));
    // Written as i + 3 because size() - 3 would wrap round to a huge value for fewer than three
    // fields.
    for (std::size_t i = 0; i + 3 < fields.size(); ++i) {
        if (fields[i] == "1" && fields[i + 1] == "2" && fields[i + 3] == "-1") {
            if (const auto n = whole_number(fields[i + 2]))
                return n;
        }
    }
    for (const char* name : {"Test", "DoubleCheck", "Factor", "LL", "Cert"}) {
        if (!same_key(key, name))
            continue;
        // The assignment ID is optional: both "Factor=N/A,1000003,70,71" and
        // "Factor=1000003,70,71" give 1000003.
        const std::size_t first = !fields.empty() && is_assignment_id(fields[0]) ? 1 : 0;
        if (first < fields.size())
            return whole_number(fields[first]);
    }
    return std::nullopt;
}

WorkFile parse_work_file(std::string bytes, const std::string& path)
{
    WorkFile file;
    file.line_end = native_line_end;
    file.exists = true;
    file.bytes = std::move(bytes);
    // Refers to the stored copy, as the parameter has been moved from.
    const std::string& text = file.bytes;
    bool line_end_seen = false;
    // The mark is skipped for parsing only; it stays in file.bytes and so survives a rewrite.
    std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark
    for (int number = 1; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::size_t next = end;
        // A carriage return and line feed together are one line end, so they don't produce an
        // extra blank line in the numbering.
        if (end < text.size())
            next += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        if (end < text.size() && !line_end_seen) {
            // The first line end found sets the style for the lines added later, whatever the
            // platform's own is.
            file.line_end = text.substr(end, next - end);
            line_end_seen = true;
        }
        const std::string line = text.substr(start, end - start);
        // The first line that doesn't fit stops the parsing, so entries and exponents are then
        // incomplete; callers test `error` before using them.
        if (line.find('\0') != std::string::npos || !is_work_file_line(line)) {
            file.error = path + " is not a work file: line " + std::to_string(number) + ", " +
                         shown(line) + ", is neither blank, a comment nor KEY=VALUE; it is left " +
                         "as it was";
            return file;
        }
        if (!key_of(line).empty()) {
            // Counts each KEY=VALUE line, also those without a recognized exponent or with one
            // listed before, so it can exceed the size of `exponents`.
            ++file.entries;
            if (const auto p = entry_exponent(line))
                file.exponents.insert(*p);
        }
        start = next;
    }
    return file;
}

WorkFile read_work_file(const std::string& path)
{
    WorkFile file;
    file.line_end = native_line_end;
    std::error_code status_error;
    if (!fs::exists(fs::path(path), status_error))
        return file;  // created by the run, when there is anything to add
    file.exists = true;
    // Cleared so that a value left by an earlier call isn't reported as the reason for this
    // failure.
    errno = 0;
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        file.error = std::string("cannot read ") + path + ": " + std::strerror(errno);
        return file;
    }
    std::string bytes;
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        bytes.append(block, got);
    // Worked out before fclose, which may change errno. EIO stands in when the stream failed
    // without setting it.
    const int read_error = std::ferror(stream) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(stream);
    if (read_error != 0) {
        file.error = std::string("cannot read ") + path + ": " + std::strerror(read_error);
        return file;
    }
    return parse_work_file(std::move(bytes), path);
}

std::string work_file_conflict(const std::string& work_file, const std::string& candidate_file)
{
    if (!dn::same_file(work_file, candidate_file))
        return std::string();
    return "--worktodo " + work_file + " names the candidate file " + candidate_file +
           ", which the run replaces; give the work file another name";
}

std::string work_file_text(const WorkFile& file, const std::vector<std::string>& new_lines)
{
    std::string text = file.bytes;
    // A last line without a line end would otherwise run together with the first new one.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        text += file.line_end;
    for (const std::string& line : new_lines)
        text += line + file.line_end;
    return text;
}

// Compares the file as read at the start (`first`) with the file as it is now. If `first` lists 5,
// `now` lists 5 and 7, and the new lines are for 7 and 11, only the line for 11 is kept. `added`
// receives the number kept and must not be null.
std::string merged_work_file(const WorkFile& first, const WorkFile& now,
                             const std::vector<std::string>& new_lines, std::size_t* added)
{
    std::vector<std::string> kept;
    std::set<std::int64_t> taken = now.exponents;
    for (const std::string& line : new_lines) {
        const auto p = entry_exponent(line);
        if (p && taken.count(*p) != 0 && first.exponents.count(*p) == 0)
            continue;  // added by another run meanwhile
        // Entered as taken too, so a second new line for the same exponent is dropped unless
        // `first` already had it.
        if (p)
            taken.insert(*p);
        kept.push_back(line);
    }
    *added = kept.size();
    // With nothing kept the bytes come back unchanged, without even a line end added.
    return kept.empty() ? now.bytes : work_file_text(now, kept);
}

namespace {

// Room kept for the lines a run adds, and for the candidate file.
constexpr unsigned long long room_for_new_lines = 65536;

#ifndef _WIN32

// Why the existing file `path` cannot be rewritten in place of itself: its
// hard links, or no write permission.
std::string rewrite_refusal(const std::string& shown_name, const struct stat& status)
{
    // The file is replaced rather than written into, so its other names would go on showing the
    // old content.
    if (status.st_nlink > 1)
        return "--worktodo " + shown_name + " has " + std::to_string(status.st_nlink) +
               " hard links, which a rewrite would split; give a work file of one name";
    // Replacing a file needs write permission on its directory, not on the file, so the read-only
    // mark has to be checked here.
    if ((status.st_mode & S_IWUSR) == 0)
        return "--worktodo " + shown_name + " is read-only; it is left as it was";
    return std::string();
}

// An exclusive flock(2) on the file a name reaches, held while the object
// lives.  The file is created (empty) when it is not there.  A rename by
// another holder replaces the file under the lock: then the lock is taken
// again on the new one.
class FileLock {
public:
    explicit FileLock(const std::string& path)
    {
        // Reports failure through error() and doesn't throw. The limit keeps a file that is
        // replaced again and again from holding the run here without end; it ends as EAGAIN.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Made here only when no one else has made it meanwhile (O_EXCL),
            // so that a failure removes no file of another's.
            created_ = false;
            // Reading rights are enough: flock needs no more, and the new content goes into
            // another file.
            descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor_ < 0 && errno == ENOENT) {
                descriptor_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
                created_ = descriptor_ >= 0;
                if (descriptor_ < 0 && errno == EEXIST)
                    continue;
            }
            if (descriptor_ < 0) {
                error_ = errno;
                return;
            }
            while (::flock(descriptor_, LOCK_EX) != 0) {
                // A signal that interrupts the wait is no failure; the wait is taken up again.
                if (errno != EINTR) {
                    error_ = errno;
                    return;
                }
            }
            struct stat named {};
            // The lock counts only if the name still leads to the locked file, which device and
            // inode numbers show. Otherwise another run could lock the new file at the same time.
            if (::fstat(descriptor_, &status_) == 0 && ::stat(path.c_str(), &named) == 0 &&
                named.st_dev == status_.st_dev && named.st_ino == status_.st_ino)
                return;
            ::close(descriptor_);  // replaced meanwhile: lock the new file
            descriptor_ = -1;
        }
        error_ = EAGAIN;
    }
    ~FileLock()
    {
        // Closing the descriptor also gives up the lock.
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    int error() const { return error_; }
    bool created() const { return created_; }
    const struct stat& status() const { return status_; }

    // The whole file, read through the locked descriptor; false on an error.
    bool read(std::string& bytes) const
    {
        char block[65536];
        for (;;) {
            // Reads on from the descriptor's position, so the content is delivered once; a second
            // call would append nothing.
            const ssize_t got = ::read(descriptor_, block, sizeof block);
            if (got == 0)
                return true;
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            bytes.append(block, static_cast<std::size_t>(got));
        }
    }

private:
    int descriptor_ = -1;
    int error_ = 0;
    bool created_ = false;
    struct stat status_ {};
};

#endif

}  // namespace

// The checks stop at the first refusal. destination_ is the file at the end of any symbolic links,
// so that locking and replacing act on it and the link stays. It is initialized from path_, which
// must therefore be declared first in the class.
WorkFileUpdate::WorkFileUpdate(std::string path, const std::string& candidate_file,
                               const std::vector<std::string>& inputs)
    : path_(std::move(path)), destination_(dn::final_link_target(path_))
{
    refusal_ = work_file_conflict(path_, candidate_file);
    for (const std::string& input : inputs) {
        std::error_code ignored;
        // An anchor may be a plain number and not a file, so the existence of each input is tested
        // before it is compared.
        if (refusal_.empty() && fs::exists(fs::path(input), ignored) && dn::same_file(path_, input))
            refusal_ = "--worktodo " + path_ + " is the anchor file " + input +
                       "; an output never replaces an input";
    }
    if (!refusal_.empty())
        return;
    if (const std::string refused = dn::replacement_refusal(path_); !refused.empty()) {
        refusal_ = "cannot write " + path_ + ": " + refused;
        return;
    }
    existing_ = read_work_file(path_);
    if (!existing_.error.empty()) {
        refusal_ = existing_.error;
        return;
    }
#ifndef _WIN32
    struct stat status {};
    if (existing_.exists && ::stat(destination_.c_str(), &status) == 0) {
        refusal_ = rewrite_refusal(path_, status);
        if (!refusal_.empty())
            return;
    }
#endif
    const unsigned long long size = existing_.bytes.size();
    // The old content counts as well, since a complete new copy is written while the old file is
    // still there.
    if (std::string room = dn::free_space_refusal(path_, size + room_for_new_lines);
        !room.empty()) {
        refusal_ = "cannot write " + path_ + ": " + room;
        return;
    }
    if (std::string room = dn::free_space_refusal(candidate_file, room_for_new_lines);
        !room.empty()) {
        refusal_ = "cannot write " + candidate_file + ": " + room;
        return;
    }
    probe_name_ = dn::process_temporary_name(path_);
    // Registered before the probe is made, so an interrupt at no point leaves the temporary file
    // behind.
    probe_cleanup_ = std::make_unique<dn::RemoveOnInterrupt>(probe_name_);
    probe_ = std::make_unique<dn::AtomicFile>(path_, probe_name_, dn::AtomicFile::Mode::binary);
    // Writing a full copy shows now, not after hours of work, whether the later write can succeed.
    probe_->out().write(existing_.bytes.data(), existing_.bytes.size());
    if (!probe_->out().flush())
        refusal_ = "cannot write " + path_ + ": " + probe_->out().reason();
}

WorkFileUpdate::~WorkFileUpdate() = default;

// Reads, merges and replaces in one go. On POSIX the lock is held until the function returns,
// after the commit, so two runs that use it can't overwrite each other's lines.
bool WorkFileUpdate::add(const std::vector<std::string>& lines)
{
    added_ = 0;
    probe_.reset();  // removes the probe's temporary file
#ifndef _WIN32
    const FileLock lock(destination_);
    if (lock.error() != 0) {
        refusal_ = "cannot write " + path_ + ": " + std::strerror(lock.error());
        return false;
    }
    std::string bytes;
    if (!lock.read(bytes)) {
        refusal_ = "cannot read " + path_ + ": " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    WorkFile now = parse_work_file(std::move(bytes), path_);
    // parse_work_file sets `exists` even for the empty file the lock has just made; that one
    // counts as new unless the file was there at the start.
    now.exists = existing_.exists || !lock.created();
    if (now.exists) {
        // Checked again, as links or permissions may have changed since the constructor ran.
        refusal_ = rewrite_refusal(path_, lock.status());
        if (!refusal_.empty())
            return false;
    }
#else
    WorkFile now = read_work_file(path_);
#endif
    if (!now.error.empty()) {
        refusal_ = now.error + " (it was changed during the run)";
        return false;
    }
    if (now.bytes.empty() && !now.exists)
        now.line_end = existing_.line_end;
    const std::string text = merged_work_file(existing_, now, lines, &added_);
    // Replaced only after the merge, which needs both states. From here existing() describes the
    // file just before this run's lines, which is what the caller reports as earlier entries.
    existing_ = std::move(now);
    if (added_ == 0)
        return true;
    const std::string temporary = dn::process_temporary_name(destination_);
    const dn::RemoveOnInterrupt cleanup(temporary);
    dn::AtomicFile file(destination_, temporary, dn::AtomicFile::Mode::binary);
    file.out().write(text.data(), text.size());
#ifndef _WIN32
    // The replacement is a new file, so the old one's mode and owner have to be carried over.
    if (existing_.exists)
        file.keep_mode_and_owner(lock.status().st_mode, lock.status().st_uid, lock.status().st_gid);
#endif
    if (file.commit())
        return true;
    // Reset because the merge has already set it, though nothing was written.
    added_ = 0;
    refusal_ = "cannot write " + path_ + ": " + file.reason();
#ifndef _WIN32
    if (lock.created())
        ::unlink(destination_.c_str());  // the empty file the lock made
#endif
    return false;
}

}  // namespace scanner
