/*
 * Prints to and flushes one stream; after the first failure later calls do nothing, so that
 * failure's errno is kept.
 */
#include "scanner/console.hpp"

#include <cerrno>
#include <cstdarg>

namespace scanner {

void Console::print(const char* format, ...)
{
    if (failed_)
        return;
    std::va_list args;
    va_start(args, format);
    // Cleared first so that fail() does not record a value left by an earlier call.
    errno = 0;
    const int written = std::vfprintf(stream_, format, args);
    va_end(args);
    if (written < 0 || std::ferror(stream_))
        fail();
}

void Console::flush()
{
    if (failed_)
        return;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_))
        fail();
}

void Console::fail()
{
    failed_ = true;
    error_number_ = errno;
}

}  // namespace scanner
