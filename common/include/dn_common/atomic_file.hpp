// Whole-file output: a result file is written under a temporary name beside
// it and renamed over its real name only when every byte has been written
// and the file closed, so the real name always holds either the previous
// file or the complete new one, never a part of one.
//
//   dn::AtomicFile file(target, dn::process_temporary_name(target));
//   file.out().print(...);           // checked writes (dn::CheckedWriter)
//   if (!file.commit())              // close, then rename over the target
//       report(file.reason());       // the temporary file is gone again
//
// The rename replaces an existing target in one step: rename() on POSIX,
// MoveFileExA with MOVEFILE_REPLACE_EXISTING on Windows (whose rename()
// refuses an existing target).
//
// What the target is decides what happens to it, when the object is made and
// again just before the rename:
//   - absent, or a regular file: the new file takes its name;
//   - a symbolic link: it is followed to its end, and the file there is
//     written as above (the link stays a link, now to the new file); a chain
//     of links that ends nowhere names the file to create;
//   - anything else (a directory, a device, a FIFO, a socket): refused, never
//     replaced by a regular file.  No temporary file is made, out() has
//     failed, commit() returns false with replace_failed() and a reason such
//     as "it is a FIFO, not a regular file".
#pragma once

#include <cstdio>
#include <string>

#include "dn_common/checked_writer.hpp"

namespace dn {

class AtomicFile {
public:
    enum class Mode {
        text,    // "w": native line ends (CRLF on Windows)
        binary,  // "wb": the bytes as written
    };

    // Creates the temporary file for writing, unless the target is refused
    // (see above).  When it is refused or cannot be created, out() has
    // failed, reason() tells why and commit() returns false.
    AtomicFile(std::string target, std::string temporary, Mode mode = Mode::text);

    // Closes the temporary file and removes it unless it was committed.
    ~AtomicFile();

    // Not copied or moved: temporary_path() stays valid for the object's life.
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The checked writer on the temporary file; not to be used after commit().
    CheckedWriter& out() { return writer_; }

    // The temporary file's name as a plain C string, valid as long as this
    // object lives, for a signal handler that removes the file (unlink or
    // remove are async-signal-safe; nothing here allocates).  The file exists
    // under this name from the constructor (when it could be created) until
    // commit() or the destructor.
    const char* temporary_path() const noexcept { return temporary_.c_str(); }

#ifndef _WIN32
    // Gives the temporary file the permission bits of `mode` and the owner
    // and group given, so that the file renamed into place keeps those of the
    // one it replaces.  A failure (an owner this process may not give) fails
    // the writer with its reason: the target is then not replaced.
    void keep_mode_and_owner(unsigned mode, unsigned owner, unsigned group);
#endif

    // Closes the temporary file and, when every write and the close
    // succeeded, renames it over the target.  False on any failure, with the
    // temporary file removed and the target left as it was.
    bool commit();

    // After a failed commit(): true when the writing succeeded and only the
    // rename failed, or when the target is one that is never replaced.
    bool replace_failed() const { return replace_failed_; }

    // Why the file cannot be or was not written: set from the constructor on
    // when the target is refused or the temporary file cannot be created,
    // else after a failed commit() ("No space left on device", or the
    // rename's reason).
    std::string reason() const
    {
        return reason_.empty() && writer_.failed() ? writer_.reason() : reason_;
    }

private:
    // Closes the stream; a failed close counts as a failed write.
    void close();
    void remove_temporary();

    std::string target_;
    std::string destination_;  // the target, or the end of its chain of links
    std::string temporary_;
    std::string refusal_;  // non-empty: the target is not to be replaced
    std::FILE* stream_;    // open until close()
    bool created_;         // the temporary file was created
    int open_error_;       // errno of a failed creation, else 0
    CheckedWriter writer_;
    bool committed_ = false;
    bool replace_failed_ = false;
    std::string reason_;
};

// Why `path` is not replaced by a regular file ("it is a directory, not a
// regular file"), or an empty string when it may be: absent, a regular file,
// or a chain of symbolic links ending at one of those.
std::string replacement_refusal(const std::string& path);

// The end of the chain of symbolic links that starts at `path` (`path`
// itself when it is no link).  A chain longer than 40 links ends where it
// stopped.
std::string final_link_target(const std::string& path);

// Whether two names reach one file.  Files that exist are compared by
// identity after following links (device and inode on POSIX), so "a.txt",
// "./a.txt", a hard link and a symbolic link to it are all the same file; a
// name that reaches no file yet is compared by the file it would create: its
// chain of links followed, its folder resolved, and its own name (case
// ignored on Windows).
bool same_file(const std::string& a, const std::string& b);

// Why a file of `bytes` more bytes cannot be written beside `path` (the file
// system holding it has less room left, as "No space left on device: 1024
// bytes free, 65536 needed"), or an empty string.  Where the free room
// cannot be told, empty.
std::string free_space_refusal(const std::string& path, unsigned long long bytes);

// Replaces `target` by `source` in one step (rename on POSIX, MoveFileExA on
// Windows); an empty string, or the system's reason.
std::string replace_file(const std::string& source, const std::string& target);

// "<target>.<process id>.tmp": a temporary name that no other running process
// uses, beside the file the target names (through its symbolic links, so the
// rename stays within one file system).  Within the process, a name already
// handed out and not yet released by the AtomicFile that used it gets a
// serial instead, "<target>.<process id>.2.tmp" and so on, so that two
// outputs of one run never share a temporary file, even when they name the
// same file in two ways ("a.txt" and "./a.txt").
std::string process_temporary_name(const std::string& target);

// The id of this process.
unsigned long long process_id();

}  // namespace dn
