// The text Windows gives for an error code, in the form every program's
// failure lines use.
#pragma once

#ifdef _WIN32

#include <string>

namespace dn {

// The system's text for `code` (a GetLastError() value) on one line, without
// its final full stop, with a "%1" insert replaced by `subject`; "system
// error <code>" when the system has no text for it.
std::string windows_error_text(unsigned long code, const std::string& subject = std::string());

}  // namespace dn

#endif
