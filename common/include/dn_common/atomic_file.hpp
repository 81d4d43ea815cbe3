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

    // Creates the temporary file for writing.  When it cannot be created,
    // out() has failed with the reason and commit() returns false.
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

    // Closes the temporary file and, when every write and the close
    // succeeded, renames it over the target.  False on any failure, with the
    // temporary file removed and the target left as it was.
    bool commit();

    // After a failed commit(): true when the writing succeeded and only the
    // rename failed.
    bool replace_failed() const { return replace_failed_; }

    // After a failed commit(): the system's reason ("No space left on
    // device", or the rename's reason).
    const std::string& reason() const { return reason_; }

private:
    // Closes the stream; a failed close counts as a failed write.
    void close();
    void remove_temporary();

    std::string target_;
    std::string temporary_;
    std::FILE* stream_;  // open until close()
    bool created_;       // the temporary file was created
    int open_error_;     // errno of a failed creation, else 0
    CheckedWriter writer_;
    bool committed_ = false;
    bool replace_failed_ = false;
    std::string reason_;
};

// "<target>.<process id>.tmp": a temporary name beside the target that no
// other running process uses.
std::string process_temporary_name(const std::string& target);

// The id of this process.
unsigned long long process_id();

}  // namespace dn
