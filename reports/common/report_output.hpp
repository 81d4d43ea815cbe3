// Output helpers shared by the report programs.
//
// A report is a sequence of fixed lines and printf-style formats written to
// standard output.  Every write is checked; the first failure is remembered
// and reported once by finish_report(), which turns it into one line on
// standard error and a non-zero exit status.
#pragma once

namespace report {

// Writes text followed by one newline.
void line(const char* text);

// Writes a printf-style format; the format carries its own newlines.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void format(const char* fmt, ...);

// Flushes standard output and checks that everything reached it.
// On success returns 0 and writes nothing else.  On failure writes
// "<program>: cannot write standard output: <reason>" to standard error and
// returns 1.
int finish_report(const char* program);

}  // namespace report
