// Standard output of the scanner, with failure detection in one place.
//
// Every line the scanner prints goes through one Console.  A failed write or
// flush (a full disk, a closed terminal) is remembered with its errno, later
// output is dropped, and the run driver turns the failure into one line on
// standard error and exit status 1.
#pragma once

#include <cstdio>

#if defined(__MINGW32__)
#define SCANNER_PRINTF_FORMAT(fmt, args) __attribute__((format(gnu_printf, fmt, args)))
#elif defined(__GNUC__)
#define SCANNER_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define SCANNER_PRINTF_FORMAT(fmt, args)
#endif

namespace scanner {

class Console {
public:
    explicit Console(std::FILE* stream) : stream_(stream) {}

    // printf-style write; nothing is written once a failure has been seen.
    void print(const char* format, ...) SCANNER_PRINTF_FORMAT(2, 3);

    // Pushes buffered output to the device; a failure is remembered.
    void flush();

    bool failed() const { return failed_; }
    // errno of the first failure (0 when the library did not set one).
    int error_number() const { return error_number_; }

    std::FILE* stream() const { return stream_; }

private:
    void fail();

    std::FILE* stream_;
    bool failed_ = false;
    int error_number_ = 0;
};

}  // namespace scanner
