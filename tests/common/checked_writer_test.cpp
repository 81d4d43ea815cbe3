// dn::CheckedWriter: bytes in order, the first failure remembered with its
// reason, nothing written after it, and one failure line from finish().
#include "dn_common/checked_writer.hpp"

#include "dn_common/atomic_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A name under the system's temporary directory that no other test uses.
std::filesystem::path scratch_path(const char* what)
{
    static int serial = 0;
    return std::filesystem::temp_directory_path() /
           ("checked_writer_test_" + std::to_string(dn::process_id()) + "_" + what + "_" +
            std::to_string(serial++));
}

// A file under the system's temporary directory that a test writes and
// reads back (binary, so that the bytes are compared as written).
class ScratchStream {
public:
    ScratchStream()
        : path_(scratch_path("stream")), stream_(std::fopen(path_.string().c_str(), "w+b"))
    {
    }
    ~ScratchStream()
    {
        if (stream_ != nullptr)
            std::fclose(stream_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ScratchStream(const ScratchStream&) = delete;
    ScratchStream& operator=(const ScratchStream&) = delete;

    std::FILE* get() const { return stream_; }

    std::string text() const
    {
        std::fflush(stream_);
        std::rewind(stream_);
        std::string all;
        char block[256];
        std::size_t got;
        while ((got = std::fread(block, 1, sizeof block, stream_)) > 0)
            all.append(block, got);
        return all;
    }

private:
    std::filesystem::path path_;
    std::FILE* stream_;
};

std::string failure_line(const char* program, int error_number)
{
    return std::string(program) + ": cannot write standard output: " + std::strerror(error_number) +
           "\n";
}

TEST(CheckedWriter, WritesLinesFormatsAndBytesInOrder)
{
    ScratchStream stream;
    ScratchStream err;
    ASSERT_NE(stream.get(), nullptr);
    dn::CheckedWriter out(stream.get());

    out.line("first line");
    out.print("%2d  %.2f  %s  100%%\n", 7, 0.125, "text");
    out.write("raw\0bytes", 9);
    out.line("");

    EXPECT_EQ(out.finish("program", err.get()), 0);
    EXPECT_FALSE(out.failed());
    EXPECT_EQ(out.error_number(), 0);
    const char expected[] = "first line\n 7  0.12  text  100%\nraw\0bytes\n";
    EXPECT_EQ(stream.text(), std::string(expected, sizeof expected - 1));
    EXPECT_EQ(err.text(), "");
}

TEST(CheckedWriter, FirstFailureIsKeptAndReportedOnce)
{
    // A stream open for reading only: every write to it fails.
    const std::filesystem::path sink = scratch_path("read_only");
    std::FILE* create = std::fopen(sink.string().c_str(), "w");
    ASSERT_NE(create, nullptr);
    std::fclose(create);
    std::FILE* read_only = std::fopen(sink.string().c_str(), "r");
    ASSERT_NE(read_only, nullptr);
    ScratchStream err;
    dn::CheckedWriter out(read_only);

    out.line("lost");
    ASSERT_TRUE(out.failed());
    const int first = out.error_number();
    EXPECT_NE(first, 0);
    out.fail(ENOSPC);  // a later failure does not replace the first
    out.print("%s\n", "dropped");
    out.write("dropped", 7);
    EXPECT_FALSE(out.flush());

    EXPECT_EQ(out.error_number(), first);
    EXPECT_EQ(out.reason(), std::strerror(first));
    EXPECT_EQ(out.finish("program", err.get()), 1);
    EXPECT_EQ(err.text(), failure_line("program", first));
    std::fclose(read_only);
    EXPECT_EQ(std::filesystem::file_size(sink), 0u);
    std::filesystem::remove(sink);
}

TEST(CheckedWriter, FailureKnownBeforeTheFirstWrite)
{
    ScratchStream err;
    dn::CheckedWriter opened_badly(nullptr, "result.txt", ENOENT);
    EXPECT_TRUE(opened_badly.failed());
    EXPECT_EQ(opened_badly.error_number(), ENOENT);
    EXPECT_EQ(opened_badly.finish("program", err.get()), 1);
    EXPECT_EQ(err.text(),
              std::string("program: cannot write result.txt: ") + std::strerror(ENOENT) + "\n");

    dn::CheckedWriter no_stream(nullptr);
    EXPECT_EQ(no_stream.error_number(), EBADF);

    // A failure without an errno still has a reason.
    ScratchStream stream;
    dn::CheckedWriter out(stream.get());
    out.fail(0);
    EXPECT_EQ(out.error_number(), EIO);
}

#ifndef _WIN32
// /dev/full accepts buffered writes and refuses them when they reach it: the
// failure is found by the flush, and finish() reports it.
TEST(CheckedWriter, FullDeviceFailsAtTheFlush)
{
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full";
    ScratchStream err;
    dn::CheckedWriter out(full);

    out.line("buffered");
    EXPECT_FALSE(out.failed());
    EXPECT_EQ(out.finish("program", err.get()), 1);
    EXPECT_EQ(out.error_number(), ENOSPC);
    EXPECT_EQ(err.text(), failure_line("program", ENOSPC));
    std::fclose(full);
}
#endif

}  // namespace
