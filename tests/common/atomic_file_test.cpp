// dn::AtomicFile: the target is the previous file or the whole new one,
// never a part, and no temporary file outlives the object.
#include "dn_common/atomic_file.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        static int serial = 0;
        path_ =
            fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(dn::process_id()) +
                                         "_" + std::to_string(serial++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const char* name) const { return (path_ / name).string(); }

    // The names in the directory, sorted.
    std::set<std::string> names() const
    {
        std::set<std::string> all;
        for (const auto& entry : fs::directory_iterator(path_))
            all.insert(entry.path().filename().string());
        return all;
    }

private:
    fs::path path_;
};

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

using Names = std::set<std::string>;

TEST(AtomicFile, CommitReplacesAnExistingTargetWhole)
{
    ScratchDirectory dir;
    const std::string target = dir.file("result.txt");
    write_bytes(target, "an earlier, longer result\n");
    {
        dn::AtomicFile file(target, target + ".tmp", dn::AtomicFile::Mode::binary);
        file.out().print("p = %d\n", 127);
        file.out().line("end");
        EXPECT_EQ(dir.names(), (Names{"result.txt", "result.txt.tmp"}));
        EXPECT_EQ(read_bytes(target), "an earlier, longer result\n");  // not yet

        ASSERT_TRUE(file.commit()) << file.reason();
        EXPECT_EQ(dir.names(), Names{"result.txt"});
    }
    EXPECT_EQ(read_bytes(target), "p = 127\nend\n");
    EXPECT_EQ(dir.names(), Names{"result.txt"});
}

TEST(AtomicFile, WithoutCommitTheTemporaryFileGoesAndTheTargetStays)
{
    ScratchDirectory dir;
    const std::string target = dir.file("result.txt");
    write_bytes(target, "kept\n");
    {
        dn::AtomicFile file(target, dn::process_temporary_name(target));
        EXPECT_TRUE(fs::exists(file.temporary_path()));
        file.out().line("abandoned");
    }
    EXPECT_EQ(read_bytes(target), "kept\n");
    EXPECT_EQ(dir.names(), Names{"result.txt"});
}

TEST(AtomicFile, TextModeWritesNativeLineEnds)
{
    ScratchDirectory dir;
    const std::string text = dir.file("text.txt");
    const std::string binary = dir.file("binary.txt");
    for (const auto& [target, mode] : {std::pair{text, dn::AtomicFile::Mode::text},
                                       std::pair{binary, dn::AtomicFile::Mode::binary}}) {
        dn::AtomicFile file(target, target + ".tmp", mode);
        file.out().line("a");
        file.out().print("b\n");
        ASSERT_TRUE(file.commit()) << file.reason();
    }
#ifdef _WIN32
    EXPECT_EQ(read_bytes(text), "a\r\nb\r\n");
#else
    EXPECT_EQ(read_bytes(text), "a\nb\n");
#endif
    EXPECT_EQ(read_bytes(binary), "a\nb\n");
}

TEST(AtomicFile, TemporaryFileThatCannotBeCreated)
{
    ScratchDirectory dir;
    const std::string target = dir.file("missing/result.txt");
    dn::AtomicFile file(target, target + ".tmp");
    EXPECT_TRUE(file.out().failed());
    file.out().line("dropped");

    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.replace_failed());
    EXPECT_EQ(file.reason(), std::strerror(ENOENT));
    EXPECT_EQ(dir.names(), Names{});
}

TEST(AtomicFile, TargetThatCannotBeReplaced)
{
    // A directory with a file in it cannot be replaced by a file.
    ScratchDirectory dir;
    const std::string target = dir.file("result");
    fs::create_directory(target);
    write_bytes(dir.file("result/keep"), "keep\n");
    dn::AtomicFile file(target, target + ".tmp");
    file.out().line("complete");

    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.replace_failed());
    EXPECT_FALSE(file.reason().empty());
    EXPECT_EQ(dir.names(), Names{"result"});
    EXPECT_EQ(read_bytes(dir.file("result/keep")), "keep\n");
}

#ifndef _WIN32
// The file system refuses the write half way (a file size limit with SIGXFSZ
// ignored, so the write fails with EFBIG): the earlier target stays whole.
TEST(AtomicFile, WriteRefusedHalfWayLeavesTheEarlierTarget)
{
    ScratchDirectory dir;
    const std::string target = dir.file("result.txt");
    write_bytes(target, "earlier\n");
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = 4096;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool committed = true;
    std::string reason;
    {
        dn::AtomicFile file(target, target + ".tmp");
        const std::string block(1000, 'x');
        for (int i = 0; i < 10; ++i)
            file.out().write(block.data(), block.size());
        committed = file.commit();
        reason = file.reason();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(committed);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    EXPECT_EQ(read_bytes(target), "earlier\n");
    EXPECT_EQ(dir.names(), Names{"result.txt"});
}
#endif

}  // namespace
