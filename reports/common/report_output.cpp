#include "report_output.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace report {
namespace {

// errno of the first failed write to standard output, or 0.
int first_error = 0;

void note_failure()
{
    if (first_error == 0) {
        first_error = errno != 0 ? errno : EIO;
    }
}

}  // namespace

void line(const char* text)
{
    errno = 0;
    if (std::fputs(text, stdout) == EOF || std::fputc('\n', stdout) == EOF) {
        note_failure();
    }
}

void format(const char* fmt, ...)
{
    std::va_list args;
    va_start(args, fmt);
    errno = 0;
    const int written = std::vfprintf(stdout, fmt, args);
    va_end(args);
    if (written < 0) {
        note_failure();
    }
}

int finish_report(const char* program)
{
    errno = 0;
    if (std::fflush(stdout) == EOF) {
        note_failure();
    }
    if (first_error == 0 && std::ferror(stdout)) {
        first_error = EIO;
    }
    if (first_error == 0) {
        return 0;
    }
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
                 std::strerror(first_error));
    return 1;
}

}  // namespace report
