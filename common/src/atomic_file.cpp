/*
 * Replaces a file as a whole: new content goes to a temporary file beside the target and is
 * renamed over it on commit. The constructor follows the target's links, asks replacement_refusal
 * whether a regular file may stand there, and only then opens the temporary. commit() closes it,
 * asks again and renames; the destructor removes whatever was not committed. A refusal or an error
 * is carried as text, where an empty string means success. The temporary names in use are the
 * state shared by the whole process, kept under a mutex until the AtomicFile that has the name is
 * destroyed.
 */
#include "dn_common/atomic_file.hpp"
#include "dn_common/windows_error.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace dn {
namespace {

namespace fs = std::filesystem;

// fopen with errno cleared first, so that errno tells why it failed.
std::FILE* open_for_writing(const std::string& name, AtomicFile::Mode mode)
{
    errno = 0;
    return std::fopen(name.c_str(), mode == AtomicFile::Mode::text ? "w" : "wb");
}

// The temporary names handed out and not yet released, each as an absolute,
// lexically normal path (lower case on Windows, whose names ignore case).
class TemporaryNames {
public:
    static TemporaryNames& instance()
    {
        static TemporaryNames names;
        return names;
    }

    // Takes the first of the candidates that is free.
    template <typename Candidate>
    std::string take(Candidate candidate)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (int serial = 1;; ++serial) {
            std::string name = candidate(serial);
            if (taken_.insert(key(name)).second)
                return name;
        }
    }

    // Erasing a name that was never taken does nothing, so the destructor of AtomicFile can call
    // this for a temporary name of any origin. A relative name has to be released under the
    // working directory it was taken in, because key() makes it absolute from there.
    void release(const std::string& name)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        taken_.erase(key(name));
    }

private:
    static std::string key(const std::string& name)
    {
        std::error_code ignored;
        fs::path absolute = fs::absolute(fs::path(name), ignored);
        if (absolute.empty())
            absolute = fs::path(name);
        std::string text = absolute.lexically_normal().string();
#ifdef _WIN32
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
        return text;
    }

    std::mutex mutex_;
    // Holds the results of key(), not the names as given, so that "out.tmp" and "./out.tmp" count
    // as one. Guarded by mutex_.
    std::set<std::string> taken_;
};

// An errno that stands for a refusal in the writer (its text is not shown:
// reason() carries the refusal itself).
int refusal_errno(const std::string& refusal)
{
    // Depends on the wording in replacement_refusal: only the text for a directory contains
    // "directory" and gives EISDIR; a device, a FIFO or a socket gives EINVAL.
    return refusal.find("directory") != std::string::npos ? EISDIR : EINVAL;
}

// The file a name that reaches no file would create: its folder resolved
// through links, then its own name.
std::string new_file_key(const std::string& path)
{
    const fs::path end(final_link_target(path));
    std::error_code error;
    fs::path absolute = fs::absolute(end, error);
    if (error)
        absolute = end;
    // weakly_canonical accepts a folder that does not exist yet and resolves the part that does.
    // With /data/link pointing to /data/real, both /data/link/out and /data/real/out become
    // /data/real/out.
    fs::path folder = fs::weakly_canonical(absolute.parent_path(), error);
    if (error)
        folder = absolute.parent_path().lexically_normal();
    std::string key = (folder / absolute.filename()).lexically_normal().string();
#ifdef _WIN32
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
    return key;
}

}  // namespace

#ifdef _WIN32

std::string replace_file(const std::string& source, const std::string& target)
{
    if (MoveFileExA(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::string();
    return windows_error_text(GetLastError());
}

std::string free_space_refusal(const std::string& path, unsigned long long bytes)
{
    std::error_code error;
    const fs::path folder = fs::absolute(fs::path(final_link_target(path)), error).parent_path();
    const fs::space_info space = fs::space(folder, error);
    // A failed query is no refusal: the write itself then reports what is wrong.
    if (error || space.available >= bytes)
        return std::string();
    return "No space left on device: " + std::to_string(space.available) + " bytes free, " +
           std::to_string(bytes) + " needed";
}

#else

// Returns an empty string on success. rename works only within one file system, which is why
// process_temporary_name places the temporary beside the file it will replace.
std::string replace_file(const std::string& source, const std::string& target)
{
    errno = 0;
    if (std::rename(source.c_str(), target.c_str()) == 0)
        return std::string();
    return std::strerror(errno != 0 ? errno : EIO);
}

std::string free_space_refusal(const std::string& path, unsigned long long bytes)
{
    std::error_code error;
    fs::path folder = fs::absolute(fs::path(final_link_target(path)), error).parent_path();
    if (folder.empty())
        folder = ".";
    struct statvfs room {};
    if (statvfs(folder.string().c_str(), &room) != 0)
        return std::string();
    // f_bavail counts the blocks open to ordinary users in units of f_frsize; 1000 blocks of 4096
    // bytes are 4096000 bytes. The cast comes before the product so that it is computed in 64
    // bits.
    const unsigned long long available =
        static_cast<unsigned long long>(room.f_bavail) * room.f_frsize;
    if (available >= bytes)
        return std::string();
    return std::string(std::strerror(ENOSPC)) + ": " + std::to_string(available) + " bytes free, " +
           std::to_string(bytes) + " needed";
}

#endif

// Two existing files are compared by identity, so hard links and symbolic links to one file match.
// If only one exists they differ. If neither does, as with two outputs still to be created, the
// paths they would be created at are compared.
bool same_file(const std::string& a, const std::string& b)
{
    std::error_code error_a;
    std::error_code error_b;
    const bool a_exists = fs::exists(fs::path(a), error_a);
    const bool b_exists = fs::exists(fs::path(b), error_b);
    if (a_exists && b_exists) {
        std::error_code error;
        return fs::equivalent(fs::path(a), fs::path(b), error) && !error;
    }
    if (a_exists != b_exists)
        return false;
    return new_file_key(a) == new_file_key(b);
}

std::string final_link_target(const std::string& path)
{
    fs::path current(path);
    // The limit ends a cycle of links; what is returned then is still a link, which
    // replacement_refusal reports. A name that does not exist is no link and comes back unchanged.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)) || error)
            break;
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            break;
        // A relative link counts from the folder of the link, not from the working directory:
        // /a/link holding ../b/f leads to /a/../b/f.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

std::string replacement_refusal(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(fs::path(final_link_target(path)), error);
    switch (status.type()) {
        case fs::file_type::not_found:
        case fs::file_type::none:  // the status could not be read: the open tells why
        case fs::file_type::regular:
            return std::string();
        case fs::file_type::directory:
            return "it is a directory, not a regular file";
        case fs::file_type::block:
        case fs::file_type::character:
            return "it is a device, not a regular file";
        case fs::file_type::fifo:
            return "it is a FIFO, not a regular file";
        case fs::file_type::socket:
            return "it is a socket, not a regular file";
        case fs::file_type::symlink:
            return "it is a chain of more than 40 symbolic links";
        default:
            return "it is not a regular file";
    }
}

// The initialisers build on one another, so the class has to declare the members in this order.
// open_error_ reads the errno left by open_for_writing, and nothing that could change errno may
// come between them. After a refusal no file is opened and created_ stays false.
AtomicFile::AtomicFile(std::string target, std::string temporary, Mode mode)
    : target_(std::move(target)),
      destination_(final_link_target(target_)),
      temporary_(std::move(temporary)),
      refusal_(replacement_refusal(target_)),
      stream_(refusal_.empty() ? open_for_writing(temporary_, mode) : nullptr),
      created_(stream_ != nullptr),
      open_error_(created_ ? 0 : (refusal_.empty() ? errno : refusal_errno(refusal_))),
      writer_(stream_, target_, open_error_)
{
    if (!refusal_.empty()) {
        reason_ = refusal_;
        replace_failed_ = true;
    } else if (!created_) {
        reason_ = writer_.reason();
    }
}

AtomicFile::~AtomicFile()
{
    close();
    if (!committed_)
        remove_temporary();
    // Released last: while the temporary may still exist, its name must not be handed out again.
    TemporaryNames::instance().release(temporary_);
}

#ifndef _WIN32
// Has to be called before commit(), while the stream is open. A failure is recorded in the writer,
// so that commit() leaves the target alone.
void AtomicFile::keep_mode_and_owner(unsigned mode, unsigned owner, unsigned group)
{
    if (stream_ == nullptr || writer_.failed())
        return;
    const int descriptor = fileno(stream_);
    errno = 0;
    // The owner is set first because changing it can clear the set-user-ID and set-group-ID bits,
    // which fchmod then restores. The mask drops the file type from a mode taken from stat:
    // 0100644 becomes 0644.
    if (fchown(descriptor, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0 ||
        fchmod(descriptor, static_cast<mode_t>(mode & 07777)) != 0)
        writer_.fail(errno);
}
#endif

bool AtomicFile::commit()
{
    // Closing first brings out late write errors while the target is still untouched.
    close();
    if (!refusal_.empty()) {
        reason_ = refusal_;
    } else if (writer_.failed()) {
        reason_ = writer_.reason();
    } else {
        // The target may have become something else while the file was written.
        const std::string refusal = replacement_refusal(target_);
        // Renames onto destination_, the end of the links, because a rename onto target_ would
        // replace the link itself.
        reason_ = refusal.empty() ? replace_file(temporary_, destination_) : refusal;
        committed_ = reason_.empty();
        replace_failed_ = !committed_;
    }
    if (!committed_)
        remove_temporary();
    return committed_;
}

void AtomicFile::close()
{
    if (stream_ == nullptr)
        return;
    writer_.flush();
    errno = 0;
    // The stream is unusable after fclose even when that fails, so stream_ is cleared first and a
    // second close() does nothing.
    if (std::fclose(std::exchange(stream_, nullptr)) != 0)
        writer_.fail(errno);
}

void AtomicFile::remove_temporary()
{
    // If the open failed, a file of that name is not ours to remove.
    if (created_)
        std::remove(temporary_.c_str());
}

std::string process_temporary_name(const std::string& target)
{
    const std::string beside = final_link_target(target);
    const std::string id = std::to_string(process_id());
    // For the target "out" in process 123 the first name is out.123.tmp; while that is taken, the
    // next is out.123.2.tmp.
    return TemporaryNames::instance().take([&](int serial) {
        return beside + "." + id + (serial == 1 ? "" : "." + std::to_string(serial)) + ".tmp";
    });
}

#ifdef _WIN32
unsigned long long process_id() { return GetCurrentProcessId(); }
#else
unsigned long long process_id() { return static_cast<unsigned long long>(getpid()); }
#endif

}  // namespace dn
