// Output helpers shared by the report programs.
//
// A report is a sequence of fixed lines and printf-style formats written to
// standard output through one dn::CheckedWriter: every write is checked, the
// first failure is remembered and finish_report() turns it into one line on
// standard error and a non-zero exit status.
#pragma once

#include "dn_common/printf_format.hpp"

namespace report {

// Writes text followed by one newline.
void line(const char* text);

// Writes a printf-style format; the format carries its own newlines.
void format(const char* fmt, ...) DN_PRINTF_FORMAT(1, 2);

// Flushes standard output and checks that everything reached it.
// On success returns 0 and writes nothing else.  On failure writes
// "<program>: cannot write standard output: <reason>" to standard error and
// returns 1.
int finish_report(const char* program);

}  // namespace report
