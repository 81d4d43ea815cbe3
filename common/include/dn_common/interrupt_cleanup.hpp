// Temporary files removed when a signal ends the process: SIGINT, SIGTERM,
// SIGHUP (the terminal closed), SIGQUIT and SIGPIPE (a reader gone).
//
//   const std::string temporary = dn::process_temporary_name(target);
//   const dn::RemoveOnInterrupt cleanup(temporary);  // before the file exists
//   dn::AtomicFile file(target, temporary);
//
// While a RemoveOnInterrupt lives, any of these signals at any moment (while
// the file is created, written, closed or renamed) runs a handler that
// removes the file of that name, if there is one, then restores the
// signal's default action and raises the signal again, so the process ends
// as the signal would have ended it.  The handler uses only unlink, sigaction
// and raise, which are async-signal-safe, and reads names published through
// lock-free atomics.  A signal the process ignores (SIG_IGN, as in a
// background job of a shell) or handles itself stays as it was.
//
// Registered before the temporary file is created and released after it has
// been renamed or removed, the name can only ever refer to this process's
// own temporary file (process_temporary_name holds the process id); when the
// file is not there, the removal fails and nothing happens.
//
// POSIX only: on Windows, Ctrl-C reaches a console program on another thread
// and the class does nothing.
#pragma once

#include <string>

namespace dn {

class RemoveOnInterrupt {
public:
    explicit RemoveOnInterrupt(std::string file_name);
    ~RemoveOnInterrupt();
    RemoveOnInterrupt(const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator=(const RemoveOnInterrupt&) = delete;

private:
    std::string file_name_;
    int slot_ = -1;
};

}  // namespace dn
