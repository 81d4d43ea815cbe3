/*
 * Content is written to a temporary file and renamed over the target only once the writing and
 * closing have succeeded, so a run that stops before the rename leaves the target untouched. The
 * constructor follows symbolic links to the real destination, checks that a regular file may stand
 * there and opens the temporary; commit() closes, checks again and renames. Without a successful
 * commit() the destructor deletes the temporary. Names come from process_temporary_name(), which
 * reserves them in a process-wide, mutex-guarded set until the AtomicFile using them is destroyed.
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

#ifdef _WIN32

// Replaces `target` by `source` in one step; an empty string, or the reason.
std::string replace_file(const std::string& source, const std::string& target)
{
    if (MoveFileExA(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::string();
    return windows_error_text(GetLastError());
}

#else

// rename() replaces an existing target in one step but cannot cross file systems, so the temporary
// has to be on the target's own.
std::string replace_file(const std::string& source, const std::string& target)
{
    errno = 0;
    if (std::rename(source.c_str(), target.c_str()) == 0)
        return std::string();
    // An empty string means success, so a failure that left errno at 0 is reported as EIO.
    return std::strerror(errno != 0 ? errno : EIO);
}

#endif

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
            // The normalized key is reserved, but the name goes back as the candidate spelled it.
            // The disk is not consulted; only names reserved in this process count as taken.
            if (taken_.insert(key(name)).second)
                return name;
        }
    }

    void release(const std::string& name)
    {
        // Releasing a name that was never taken does nothing, so the AtomicFile destructor can
        // release whatever name it was given.
        const std::lock_guard<std::mutex> lock(mutex_);
        taken_.erase(key(name));
    }

private:
    static std::string key(const std::string& name)
    {
        // Different spellings must meet in one key: "out/../a.tmp" and "a.tmp" do. A relative name
        // depends on the current directory, which must be the same at take() and release().
        std::error_code ignored;
        fs::path absolute = fs::absolute(fs::path(name), ignored);
        // fs::absolute gives an empty path on error; without the fallback such names would all
        // share one key.
        if (absolute.empty())
            absolute = fs::path(name);
        std::string text = absolute.lexically_normal().string();
#ifdef _WIN32
        // The unsigned char parameter matters: tolower is undefined for negative char values other
        // than EOF.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
#endif
        return text;
    }

    std::mutex mutex_;
    std::set<std::string> taken_;
};

// An errno that stands for a refusal in the writer (its text is not shown:
// reason() carries the refusal itself).
int refusal_errno(const std::string& refusal)
{
    // Depends on the wording in replacement_refusal(): a changed directory message would change
    // the errno chosen here.
    return refusal.find("directory") != std::string::npos ? EISDIR : EINVAL;
}

}  // namespace

// Follows links one hop at a time, so that a rename replaces the file a link points to and not the
// link. Stops at the first path that is not a link, does not exist or cannot be read. A cycle ends
// after 40 hops with a path that is still a link, which replacement_refusal() then reports.
std::string final_link_target(const std::string& path)
{
    fs::path current(path);
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)) || error)
            break;
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            break;
        // A relative link counts from the directory holding it: /out/a pointing to b/c becomes
        // /out/b/c.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

// Returns an empty string when the path may be replaced, which includes a path where nothing
// exists yet.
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

// Each initializer reads members set before it, so the declaration order in the class must match.
// A refused target is never opened, and errno is read right after the failed open, before another
// call can change it.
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
    TemporaryNames::instance().release(temporary_);
}

// Call it once, after the last write: a successful rename uses up the temporary. A refusal from
// construction is reported ahead of the writer's error, which in that case is only a substitute
// errno.
bool AtomicFile::commit()
{
    close();
    if (!refusal_.empty()) {
        reason_ = refusal_;
    } else if (writer_.failed()) {
        reason_ = writer_.reason();
    } else {
        // The target may have become something else while the file was written.
        const std::string refusal = replacement_refusal(target_);
        reason_ = refusal.empty() ? replace_file(temporary_, destination_) : refusal;
        committed_ = reason_.empty();
        replace_failed_ = !committed_;
    }
    if (!committed_)
        remove_temporary();
    return committed_;
}

// Flushes through the writer first so that it records the error, then closes even if the flush
// failed. stream_ is nulled as it is closed, so the destructor's call after commit() does nothing.
// The writer keeps its own pointer and must not be used afterwards.
void AtomicFile::close()
{
    if (stream_ == nullptr)
        return;
    writer_.flush();
    errno = 0;
    if (std::fclose(std::exchange(stream_, nullptr)) != 0)
        writer_.fail(errno);
}

void AtomicFile::remove_temporary()
{
    // A file this object did not create is left alone.
    if (created_)
        std::remove(temporary_.c_str());
}

// Puts the name beside the link's final target, so the rename stays within one directory. For
// fit.csv in process 1234 the first name is fit.csv.1234.tmp; while that one is reserved, the next
// is fit.csv.1234.2.tmp.
std::string process_temporary_name(const std::string& target)
{
    const std::string beside = final_link_target(target);
    const std::string id = std::to_string(process_id());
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
