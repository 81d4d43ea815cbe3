// The work file that --worktodo adds to: what counts as one, which exponents
// its entries hold, and the text written back.
#include "scanner/worktodo.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dn_common/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;

// Keeps one file with the given bytes in the temporary directory for as long as the object lives.
// The process id and the counter in the name keep apart two objects of one run and two test
// processes running at once.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& bytes)
        : path_((fs::temp_directory_path() / ("worktodo_test_" + std::to_string(dn::process_id()) +
                                              "_" + std::to_string(serial_++) + ".txt"))
                    .string())
    {
        // Binary mode keeps the bytes as given; in text mode Windows would write each "\n" as
        // "\r\n" and the line-end cases would test other bytes. The stream is a temporary, closed
        // at the end of this statement, so the file is complete before a test reads it.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static int serial_;
    std::string path_;
};
int ScratchFile::serial_ = 0;

TEST(Worktodo, ExponentOfAnEntry)
{
    const struct {
        const char* line;
        std::int64_t p;  // 0: none
    } cases[] = {
        {"PRP=1,2,23971,-1,32,0", 23971},
        {"PRP=ABCDEF0123456789ABCDEF0123456789,1,2,332192831,-1,77,0", 332192831},
        {"PRP=N/A,1,2,9697,-1,37,0,3,1", 9697},
        {"PRPDC=1,2,86243,-1,60,1", 86243},
        {"Pminus1=1,2,1000003,-1,1000000,0", 1000003},
        {"Test=N/A,23971,70,0", 23971},
        {"DoubleCheck=0123456789ABCDEF0123456789ABCDEF,57885161,74,1", 57885161},
        {"  test = 4423,60,0", 4423},  // blanks and case do not matter
        {"PRP=1,3,23971,-1,32,0", 0},  // base 3: another number
        {"PRP=1,2,23971,+1,32,0", 0},  // 2^p + 1
        {"Worker=1", 0},
        {"# PRP=1,2,23971,-1,32,0", 0},        // a comment
        {"PRP=\"1,2,23971,-1,75,0\"", 23971},  // a quoted value
        {"Test = \"N/A,4423,60,0\"", 4423},
    };
    for (const auto& c : cases) {
        const auto p = scanner::entry_exponent(c.line);
        EXPECT_EQ(p.value_or(0), c.p) << c.line;
    }
}

TEST(Worktodo, WhatCountsAsAWorkFile)
{
    // A file without a line end of its own gets the system's.
#ifdef _WIN32
    const char* native = "\r\n";
#else
    const char* native = "\n";
#endif
    const struct {
        std::string bytes;
        bool work_file;
        std::size_t entries;
        const char* line_end;
    } cases[] = {
        {"", true, 0, native},
        {"\n\n  \t\n", true, 0, "\n"},
        {"# mine\n; old\n// note\n[Worker #1]\nPRP=1,2,9697,-1,37,0\n", true, 1, "\n"},
        {"PRP=1,2,9697,-1,37,0\r\nTest=9679,70,0\r\n", true, 2, "\r\n"},
        {"PRP=1,2,9697,-1,37,0", true, 1, native},  // no line end at the end
        {"478220278805461202952839298660\n", false, 0, "\n"},
        {"PRP=1,2,9697,-1,37,0\n= 3\n", false, 0, "\n"},
        {"PRP=1,2,9697,-1,37,0\nword\n", false, 0, "\n"},
        {std::string("PRP=1\0,2\n", 9), false, 0, "\n"},            // a NUL byte
        {"PRP=1,2,9697,-1,37,0\rTest=9679,70,0\r", true, 2, "\r"},  // lone CRs
        {"\xEF\xBB\xBFPRP=1,2,9697,-1,37,0\n", true, 1, "\n"},      // a byte-order mark
        {"\xEF\xBB\xBF", true, 0, native},
        {"PRP=1,2,9697,-1,37,0\n\xEF\xBB\xBFTest=9679,70,0\n", false, 0, "\n"},  // only first
    };
    for (const auto& c : cases) {
        const std::string& bytes = c.bytes;
        ScratchFile file(bytes);
        const scanner::WorkFile work = scanner::read_work_file(file.path());
        EXPECT_TRUE(work.exists);
        EXPECT_EQ(work.error.empty(), c.work_file) << c.bytes << ": " << work.error;
        if (c.work_file) {
            EXPECT_EQ(work.entries, c.entries) << c.bytes;
            EXPECT_EQ(work.line_end, c.line_end) << c.bytes;
            EXPECT_EQ(work.bytes, bytes);
        }
    }
    const scanner::WorkFile missing = scanner::read_work_file("no_such_directory/w.txt");
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.error.empty());
}

TEST(Worktodo, NotAWorkFileNamesTheLine)
{
    ScratchFile file("# mine\nPRP=1,2,9697,-1,37,0\n4782202788\n");
    EXPECT_EQ(scanner::read_work_file(file.path()).error,
              file.path() +
                  " is not a work file: line 3, \"4782202788\", is neither blank, a comment nor "
                  "KEY=VALUE; it is left as it was");
}

TEST(Worktodo, NewLinesFollowTheOldBytes)
{
    // The last old entry has no line end. The expected text closes it with "\r\n", as the first
    // line has, before the new entry; otherwise the two would run together on one line.
    ScratchFile file("PRP=1,2,9697,-1,37,0\r\nTest=N/A,9679,70,0");
    const scanner::WorkFile work = scanner::read_work_file(file.path());
    EXPECT_EQ(work.exponents, (std::set<std::int64_t>{9697, 9679}));
    EXPECT_EQ(scanner::work_file_text(work, {"PRP=1,2,9661,-1,37,0"}),
              "PRP=1,2,9697,-1,37,0\r\nTest=N/A,9679,70,0\r\nPRP=1,2,9661,-1,37,0\r\n");
}

TEST(Worktodo, TheCandidateFileUnderAnyName)
{
    ScratchFile file("");
    const fs::path path(file.path());
    // The extra "." names the same file by a different string, so comparing the strings alone
    // would miss the conflict.
    const std::string dotted = (path.parent_path() / "." / path.filename()).string();
    EXPECT_FALSE(scanner::work_file_conflict(file.path(), file.path()).empty());
    EXPECT_FALSE(scanner::work_file_conflict(dotted, file.path()).empty());
    // A longer name that merely starts with the candidate's path is a different file.
    EXPECT_TRUE(scanner::work_file_conflict(file.path() + "x", file.path()).empty());
#ifndef _WIN32
    const std::string link = file.path() + ".link";
    fs::create_symlink(path, link);
    EXPECT_FALSE(scanner::work_file_conflict(link, file.path()).empty());
    // Removes the link itself, not the file it points to, which the ScratchFile still has to
    // remove.
    fs::remove(link);
#endif
}

// The merge just before the rename: what another run or a tester did to the
// file meanwhile stays, and only the exponents nobody listed are added.
TEST(Worktodo, MergeKeepsEveryLineThereAtTheEnd)
{
    const scanner::WorkFile first = scanner::parse_work_file("PRP=1,2,9697,-1,37,0\n", "w");
    const std::vector<std::string> ours = {"PRP=1,2,23971,-1,32,0", "PRP=1,2,23627,-1,32,0"};
#ifdef _WIN32
    const std::string native = "\r\n";  // the line end of a file that has none yet
#else
    const std::string native = "\n";
#endif
    const struct {
        const char* now;  // the file at the end
        std::string merged;
        std::size_t added;
    } cases[] = {
        // unchanged
        {"PRP=1,2,9697,-1,37,0\n",
         "PRP=1,2,9697,-1,37,0\nPRP=1,2,23971,-1,32,0\nPRP=1,2,23627,-1,32,0\n", 2},
        // a tester appended a line
        {"PRP=1,2,9697,-1,37,0\nTest=86243,60,0\n",
         "PRP=1,2,9697,-1,37,0\nTest=86243,60,0\nPRP=1,2,23971,-1,32,0\nPRP=1,2,23627,-1,32,0\n",
         2},
        // a tester finished its assignment: it does not come back
        {"", "PRP=1,2,23971,-1,32,0" + native + "PRP=1,2,23627,-1,32,0" + native, 2},
        // another run added one of ours, in its own form
        {"PRP=1,2,9697,-1,37,0\nPRP=\"1,2,23627,-1,40,0\"\r\n",
         "PRP=1,2,9697,-1,37,0\nPRP=\"1,2,23627,-1,40,0\"\r\nPRP=1,2,23971,-1,32,0\n", 1},
        // ... and both, the last line without its line end
        {"PRP=1,2,23971,-1,32,0\nPRP=1,2,23627,-1,32,0",
         "PRP=1,2,23971,-1,32,0\nPRP=1,2,23627,-1,32,0", 0},
    };
    for (const auto& c : cases) {
        const scanner::WorkFile now = scanner::parse_work_file(c.now, "w");
        std::size_t added = 99;
        EXPECT_EQ(scanner::merged_work_file(first, now, ours, &added), c.merged) << c.now;
        EXPECT_EQ(added, c.added) << c.now;
    }
}

#ifndef _WIN32
// The whole update on real files: the lines a second writer adds between
// the checks before the sweep and the rename are kept, and the mode too.
TEST(Worktodo, UpdateMergesWhatChangedSinceTheFirstRead)
{
    ScratchFile file("PRP=1,2,9697,-1,37,0\n");
    fs::permissions(file.path(), fs::perms::owner_read | fs::perms::owner_write);
    scanner::WorkFileUpdate update(file.path(), file.path() + ".candidates", {});
    ASSERT_EQ(update.refusal(), "");
    std::ofstream(file.path(), std::ios::app) << "PRP=1,2,23627,-1,40,0\n";
    ASSERT_TRUE(update.add({"PRP=1,2,23971,-1,32,0", "PRP=1,2,23627,-1,32,0"}));
    EXPECT_EQ(update.added(), 1u);
    std::ifstream in(file.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "PRP=1,2,9697,-1,37,0\nPRP=1,2,23627,-1,40,0\nPRP=1,2,23971,-1,32,0\n");
    EXPECT_EQ(fs::status(file.path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(update.existing().entries, 2u);  // as merged into
}
#endif

}  // namespace
