// Output helpers shared by the report programs.
//
// A report is a sequence of fixed lines and printf-style formats written
// through the dn::CheckedWriter that the run hands in (report_run.cpp): an
// OutputScope binds it for the time of the report, and every line() and
// format() writes into it.  Every write is checked; the run turns the first
// failure into one line on standard error and a non-zero exit status.
#pragma once

#include "dn_common/checked_writer.hpp"
#include "dn_common/printf_format.hpp"

namespace report {

// Binds `out` as the writer of line() and format() until the scope ends
// (scopes nest; the innermost one is used).  A report's sections print
// only inside one: outside, line() and format() throw std::logic_error.
class OutputScope {
public:
    explicit OutputScope(dn::CheckedWriter& out);
    ~OutputScope();
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

private:
    dn::CheckedWriter* outer_;
};

// Writes text followed by one newline.
void line(const char* text);

// Writes a printf-style format; the format carries its own newlines.
void format(const char* fmt, ...) DN_PRINTF_FORMAT(1, 2);

}  // namespace report
