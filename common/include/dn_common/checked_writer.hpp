// Checked text output: every program's standard output, and the files the
// programs write, go through one CheckedWriter.
//
// A failed write or flush (a full disk, a closed descriptor, a pipe whose
// reader has gone with SIGPIPE ignored) is remembered with its errno, and
// everything written after it is dropped, so that one failure gives one
// message however much output follows.  finish() flushes and turns a failure
// into exactly one line on standard error,
//
//   <program>: cannot write <name>: <the system's reason>
//
// and exit status 1.
//
// Our own small type: the C++ streams report a failure only as a state bit
// without its errno, and the reason text is part of every program's output.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

#include "dn_common/printf_format.hpp"

namespace dn {

class CheckedWriter {
public:
    // Writes to `stream` (not owned).  `name` is what the failure line says
    // cannot be written.  A non-zero `error_number` is a failure known before
    // the first write (the stream could not be opened); a null stream without
    // one has failed with EBADF.
    explicit CheckedWriter(std::FILE* stream, std::string name = "standard output",
                           int error_number = 0);

    CheckedWriter(const CheckedWriter&) = delete;
    CheckedWriter& operator=(const CheckedWriter&) = delete;

    // printf-style write; the format carries its own newlines.
    void print(const char* format, ...) DN_PRINTF_FORMAT(2, 3);
    void vprint(const char* format, std::va_list args) DN_PRINTF_FORMAT(2, 0);

    // Writes the text, then one newline.
    void line(const char* text);

    // Writes `size` bytes as they are.
    void write(const char* data, std::size_t size);

    // Pushes buffered output to the device.  False once anything has failed.
    bool flush();

    // Remembers a failure found outside the writer (the stream could not be
    // opened, or closing it failed), unless an earlier one is remembered.
    void fail(int error_number);

    bool failed() const { return error_number_ != 0; }

    // errno of the first failure (EIO when the C library set none), or 0.
    int error_number() const { return error_number_; }

    // The system's text for error_number(), e.g. "No space left on device".
    std::string reason() const;

    const std::string& name() const { return name_; }
    std::FILE* stream() const { return stream_; }

    // Flushes; returns 0 when everything was written, else writes the
    // failure line to `err` and returns 1 (the exit status).
    int finish(const char* program, std::FILE* err = stderr);

private:
    // Records the current errno as the failure when none is remembered yet.
    void fail_with_errno();

    std::FILE* stream_;
    std::string name_;
    int error_number_ = 0;
};

}  // namespace dn
