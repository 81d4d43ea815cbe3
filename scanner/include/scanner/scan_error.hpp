// The one kind of failure the scanner's library reports: the outside world
// refusing a run (an anchor that is no anchor, a plug-in named that cannot be
// used, a file that cannot be written or must not be, a factoring step too
// long to start).  The library throws it; main's catch-all prints what() as
// the one line "exponent_scanner: what()" on standard error, status 1 (for
// an anchor followed by the usage line).
//
// An error has a subject, what it is about (the anchor text, a file name, the
// plug-in's name, an exponent), and a reason.  The line is made from both by
// the kind:
//   anchor     anchor "SUBJECT" REASON (main adds the usage line)
//   exponent   anchor "SUBJECT" REASON
//   write      cannot write SUBJECT: REASON
//   stated     REASON alone (a text that names its subject itself)
#pragma once

#include <stdexcept>
#include <string>

namespace scanner {

class ScanError : public std::runtime_error {
public:
    enum class Kind { anchor, exponent, write, stated };

    ScanError(Kind kind, std::string subject, std::string reason);

    Kind kind() const { return kind_; }
    const std::string& subject() const { return subject_; }
    const std::string& reason() const { return reason_; }

private:
    Kind kind_;
    std::string subject_;
    std::string reason_;
};

}  // namespace scanner
