/*
 * Output to a stdio stream in which the first error is remembered and every later write is
 * skipped, so callers can print freely and check once at the end. Each operation clears errno,
 * writes, and passes a failure to fail(), which keeps the earliest reason. Because stdio buffers,
 * an error may appear only in flush() or finish(), so one of them has to end the output.
 */
#include "dn_common/checked_writer.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

namespace dn {

CheckedWriter::CheckedWriter(std::FILE* stream, std::string name, int error_number)
    : stream_(stream), name_(std::move(name))
{
    // A given error number wins over the null stream that comes with it, so a failed open keeps
    // its real reason instead of EBADF.
    if (error_number != 0)
        fail(error_number);
    else if (stream_ == nullptr)
        fail(EBADF);
}

void CheckedWriter::print(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    vprint(format, args);
    va_end(args);
}

void CheckedWriter::vprint(const char* format, std::va_list args)
{
    if (failed())
        return;
    errno = 0;
    // ferror stays set once raised, so an earlier error on the stream is caught even if this call
    // succeeds.
    if (std::vfprintf(stream_, format, args) < 0 || std::ferror(stream_))
        fail_with_errno();
}

void CheckedWriter::line(const char* text)
{
    if (failed())
        return;
    errno = 0;
    if (std::fputs(text, stream_) == EOF || std::fputc('\n', stream_) == EOF ||
        std::ferror(stream_))
        fail_with_errno();
}

void CheckedWriter::write(const char* data, std::size_t size)
{
    if (failed())
        return;
    errno = 0;
    if (std::fwrite(data, 1, size, stream_) != size || std::ferror(stream_))
        fail_with_errno();
}

bool CheckedWriter::flush()
{
    if (failed())
        return false;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_))
        fail_with_errno();
    return !failed();
}

void CheckedWriter::fail(int error_number)
{
    // Zero is replaced by EIO so that a failure always has a nonzero number.
    if (!failed())
        error_number_ = error_number != 0 ? error_number : EIO;
}

void CheckedWriter::fail_with_errno() { fail(errno); }

std::string CheckedWriter::reason() const { return std::strerror(error_number_); }

int CheckedWriter::finish(const char* program, std::FILE* err)
{
    if (flush())
        return 0;
    std::fprintf(err, "%s: cannot write %s: %s\n", program, name_.c_str(), reason().c_str());
    return 1;
}

}  // namespace dn
