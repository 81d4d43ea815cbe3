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
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the test.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        // The counter separates directories within one process, and the process id separates test
        // programs running at the same time.
        static int serial = 0;
        path_ =
            fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(dn::process_id()) +
                                         "_" + std::to_string(serial++));
        // Process ids are reused, so a run that ended early may have left a directory of this
        // name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDirectory()
    {
        // The overload with an error code reports failure without throwing. An exception leaving a
        // destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would delete the directory while the other object still uses it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string file(const char* name) const { return (path_ / name).string(); }

    // The names in the directory, sorted.
    std::set<std::string> names() const
    {
        std::set<std::string> all;
        // The listing does not descend: a subdirectory or a symbolic link appears as one name, and
        // files inside a subdirectory do not show.
        for (const auto& entry : fs::directory_iterator(path_))
            all.insert(entry.path().filename().string());
        return all;
    }

private:
    fs::path path_;
};

std::string read_bytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so comparing with non-empty content
    // also proves that the file exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

using Names = std::set<std::string>;

TEST(AtomicFile, CommitReplacesAnExistingTargetWhole)
{
    ScratchDirectory dir;
    const std::string target = dir.file("result.txt");
    // The earlier content is longer than the new one, so writing over it in place would leave a
    // visible tail.
    write_bytes(target, "an earlier, longer result\n");
    {
        dn::AtomicFile file(target, target + ".tmp", dn::AtomicFile::Mode::binary);
        file.out().print("p = %d\n", 127);
        file.out().line("end");
        EXPECT_EQ(dir.names(), (Names{"result.txt", "result.txt.tmp"}));
        EXPECT_EQ(read_bytes(target), "an earlier, longer result\n");  // not yet

        ASSERT_TRUE(file.commit()) << file.reason();
        // Checked inside the block, so that it is commit() and not the destructor that must have
        // removed the temporary name.
        EXPECT_EQ(dir.names(), Names{"result.txt"});
    }
    // Repeated after the destructor has run, which must leave a committed target alone.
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
        // The block ends without commit(), so the cleanup checked below is the destructor's work.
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
    // Both modes get the same calls, one through line() and one with '\n' inside a print() format,
    // so the two ways of ending a line are compared. read_bytes opens in binary mode and would
    // show a '\r'.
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
    // The directory "missing" is never made, so creating the temporary file beside the target
    // fails with ENOENT.
    const std::string target = dir.file("missing/result.txt");
    dn::AtomicFile file(target, target + ".tmp");
    EXPECT_TRUE(file.out().failed());
    // Writing after the failure must do no harm and must not change the reason checked below.
    file.out().line("dropped");

    EXPECT_FALSE(file.commit());
    // The failure lies in creating the temporary file, not in replacing the target. The refused
    // targets in the next test give true here.
    EXPECT_FALSE(file.replace_failed());
    EXPECT_EQ(file.reason(), std::strerror(ENOENT));
    EXPECT_EQ(dir.names(), Names{});
}

// A target that is not a regular file is never replaced by one: refused
// before any temporary file exists, and left as it was.
TEST(AtomicFile, TargetThatIsNoRegularFileIsRefused)
{
    // One kind of target with its expected refusal. make and intact are plain function pointers,
    // which works because the lambdas capture nothing; they get the directory as an argument, and
    // each case has a fresh one.
    struct Case {
        const char* what;
        std::string (*make)(const ScratchDirectory&);  // makes the target, returns its name
        const char* reason;
        bool (*intact)(const ScratchDirectory&);
    };
    const Case cases[] = {
        {"directory with a file in it",
         [](const ScratchDirectory& dir) {
             fs::create_directory(dir.file("result"));
             // The file inside shows afterwards that the directory was neither emptied nor
             // replaced.
             write_bytes(dir.file("result/keep"), "keep\n");
             return dir.file("result");
         },
         "it is a directory, not a regular file",
         [](const ScratchDirectory& dir) {
             return read_bytes(dir.file("result/keep")) == "keep\n";
         }},
        {"empty directory, which rename() would replace",
         [](const ScratchDirectory& dir) {
             fs::create_directory(dir.file("result"));
             return dir.file("result");
         },
         "it is a directory, not a regular file",
         [](const ScratchDirectory& dir) { return fs::is_directory(dir.file("result")); }},
#ifndef _WIN32
        {"FIFO",
         [](const ScratchDirectory& dir) {
             // Opening a FIFO for writing normally waits for a reader, and there is none here, so
             // the target has to be recognised by its type without being opened that way.
             EXPECT_EQ(mkfifo(dir.file("result").c_str(), 0600), 0);
             return dir.file("result");
         },
         "it is a FIFO, not a regular file",
         [](const ScratchDirectory& dir) { return fs::is_fifo(dir.file("result")); }},
        {"symbolic link to a device",
         [](const ScratchDirectory& dir) {
             // The reason expected names what the link leads to, not the link. The check below
             // then wants the link itself still in place.
             fs::create_symlink("/dev/null", dir.file("result"));
             return dir.file("result");
         },
         "it is a device, not a regular file",
         [](const ScratchDirectory& dir) {
             return fs::is_symlink(dir.file("result")) && fs::is_character_file("/dev/null");
         }},
        {"symbolic link to a directory",
         [](const ScratchDirectory& dir) {
             fs::create_directory(dir.file("folder"));
             // A relative link is resolved from the directory that holds it, so "folder" means the
             // one created just above.
             fs::create_symlink("folder", dir.file("result"));
             return dir.file("result");
         },
         "it is a directory, not a regular file",
         [](const ScratchDirectory& dir) {
             return fs::is_symlink(dir.file("result")) && fs::is_directory(dir.file("folder")) &&
                    fs::is_empty(dir.file("folder"));
         }},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory dir;
        const std::string target = c.make(dir);
        // Taken after make(), so it includes whatever the case created, such as both "folder" and
        // "result".
        const Names before = dir.names();
        {
            dn::AtomicFile file(target, dn::process_temporary_name(target));
            EXPECT_TRUE(file.out().failed());
            EXPECT_EQ(file.reason(), c.reason);  // known before anything is written
            file.out().line("complete");
            EXPECT_EQ(dir.names(), before);  // no temporary file
            EXPECT_FALSE(file.commit());
            // Together with the unchanged names, this tells a refused target from a temporary file
            // that could not be created, where replace_failed() is false.
            EXPECT_TRUE(file.replace_failed());
            EXPECT_EQ(file.reason(), c.reason);
        }
        // Compared again after the destructor, which must not remove the target of a refused file.
        EXPECT_EQ(dir.names(), before);
        EXPECT_TRUE(c.intact(dir));
    }
}

// The target turns into a directory while the file is written: the check
// before the rename refuses it.
TEST(AtomicFile, TargetThatBecomesADirectoryBeforeTheRename)
{
    ScratchDirectory dir;
    const std::string target = dir.file("result");
    // The target does not exist yet, so the check made on construction passes and only the one in
    // commit() can notice the directory.
    dn::AtomicFile file(target, dn::process_temporary_name(target));
    file.out().line("complete");
    fs::create_directory(target);

    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.replace_failed());
    EXPECT_EQ(file.reason(), "it is a directory, not a regular file");
    // The file object is still alive here, so the failed commit() itself must have removed the
    // temporary file.
    EXPECT_EQ(dir.names(), Names{"result"});
    EXPECT_TRUE(fs::is_directory(target));
}

#ifndef _WIN32
// A symbolic link is written through: the file it leads to (through a chain
// of links, into another directory) gets the new content and the links stay;
// a link that leads nowhere yet creates the file it names.
TEST(AtomicFile, SymbolicLinksAreWrittenThrough)
{
    ScratchDirectory dir;
    fs::create_directory(dir.file("data"));
    write_bytes(dir.file("data/work.txt"), "old\n");
    // The chain is link, middle, data/work.txt. The first step is an absolute path and the second
    // a relative one, so both ways of resolving are covered.
    fs::create_symlink("data/work.txt", dir.file("middle"));
    fs::create_symlink(dir.file("middle"), dir.file("link"));
    fs::create_symlink("data/new.txt", dir.file("dangling"));

    for (const char* name : {"link", "dangling"}) {
        const std::string target = dir.file(name);
        const std::string temporary = dn::process_temporary_name(target);
        // The temporary file belongs beside the file finally written, not beside the link, because
        // a rename replaces a file only within one file system.
        EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(dir.file("data")));
        dn::AtomicFile file(target, temporary);
        file.out().print("new through %s\n", name);
        ASSERT_TRUE(file.commit()) << file.reason();
    }
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::is_symlink(dir.file("middle")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_EQ(read_bytes(dir.file("data/work.txt")), "new through link\n");
    EXPECT_EQ(read_bytes(dir.file("data/new.txt")), "new through dangling\n");
    EXPECT_EQ(read_bytes(dir.file("link")), "new through link\n");
    // A temporary file left beside the links would show here. The listing does not look inside
    // data.
    EXPECT_EQ(dir.names(), (Names{"data", "dangling", "link", "middle"}));
}
#endif

// Two outputs of one run that name the same file in two ways never share a
// temporary file: each is written whole, and the file ends as the one
// committed last.  A name is free again once its file object is gone.
TEST(AtomicFile, TemporaryNamesAreUniquePerOutput)
{
    ScratchDirectory dir;
    const std::string plain = dir.file("out.txt");
    // This gives a path with "/./" in it, which differs from plain as text but names the same
    // file.
    const std::string dotted = (fs::path(dir.file(".")) / "out.txt").string();
    // At 100000 bytes against the 6 of "short\n", any mixing of the two outputs would be plain to
    // see.
    const std::string long_text(100000, 'a');
    std::string first_temporary;
    {
        // Both names are requested before either file object exists, so the second request must
        // already take account of the first.
        const std::string first_name = dn::process_temporary_name(plain);
        const std::string second_name = dn::process_temporary_name(dotted);
        // lexically_normal drops the "./", so names that differ only in spelling would count as
        // equal and fail.
        EXPECT_NE(fs::path(first_name).lexically_normal(),
                  fs::path(second_name).lexically_normal());
        dn::AtomicFile first(plain, first_name, dn::AtomicFile::Mode::binary);
        dn::AtomicFile second(dotted, second_name, dn::AtomicFile::Mode::binary);
        first.out().write(long_text.data(), long_text.size());
        second.out().print("short\n");
        // The first file is committed while the second is still open, which must not disturb the
        // second's temporary file.
        ASSERT_TRUE(first.commit()) << first.reason();
        EXPECT_EQ(read_bytes(plain), long_text);
        ASSERT_TRUE(second.commit()) << second.reason();
        first_temporary = first_name;
    }
    EXPECT_EQ(read_bytes(plain), "short\n");
    EXPECT_EQ(dir.names(), Names{"out.txt"});
    // Both objects are gone, so the same request must give the very name that the first one got.
    EXPECT_EQ(dn::process_temporary_name(plain), first_temporary);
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
    // Ten blocks of 1000 bytes exceed 4096, so the limit is hit on the way. Only the soft limit is
    // lowered, since an unprivileged process could not raise the hard one again.
    limited.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. It is ignored before the limit is set, so no write can
    // meet the limit with the default action in force.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Starts as true so that the expectation below can hold only if commit() returned false.
    bool committed = true;
    std::string reason;
    {
        dn::AtomicFile file(target, target + ".tmp");
        const std::string block(1000, 'x');
        // Output may be buffered, so a refused write can show up later than the call that caused
        // it. The test therefore checks only the outcome of commit().
        for (int i = 0; i < 10; ++i)
            file.out().write(block.data(), block.size());
        committed = file.commit();
        reason = file.reason();
    }
    // The limit holds for the whole process, including any report the test framework writes to a
    // file, so it is restored before the first expectation that can fail.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(committed);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    EXPECT_EQ(read_bytes(target), "earlier\n");
    EXPECT_EQ(dir.names(), Names{"result.txt"});
}
#endif

// Outputs are told apart by the file they reach, not by their spelling: the
// same name, "./" in front, a symbolic link, a hard link, and a link whose
// target is not made yet all name one file.
TEST(SameFile, ByIdentityNotBySpelling)
{
    ScratchDirectory dir;
    write_bytes(dir.file("a.txt"), "a");
    write_bytes(dir.file("b.txt"), "b");
    const std::string a = dir.file("a.txt");
    const std::string dotted = (fs::path(a).parent_path() / "." / "a.txt").string();
    struct Case {
        std::string first, second;
        bool same;
    };
    std::vector<Case> cases = {
        {a, a, true},
        {a, dotted, true},
        {a, dir.file("b.txt"), false},
        {dir.file("new.txt"), dir.file("new.txt"), true},
        {dir.file("new.txt"), (fs::path(a).parent_path() / "." / "new.txt").string(), true},
        {dir.file("new.txt"), dir.file("other.txt"), false},
        {a, dir.file("new.txt"), false},
    };
#ifndef _WIN32
    fs::create_symlink("a.txt", dir.file("to_a"));
    fs::create_hard_link(a, dir.file("hard_a"));
    fs::create_symlink("not_yet.txt", dir.file("to_not_yet"));
    cases.push_back({dir.file("to_a"), a, true});
    cases.push_back({dir.file("hard_a"), a, true});
    cases.push_back({dir.file("to_not_yet"), dir.file("not_yet.txt"), true});
    cases.push_back({dir.file("to_not_yet"), a, false});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(dn::same_file(c.first, c.second), c.same) << c.first << " / " << c.second;
        EXPECT_EQ(dn::same_file(c.second, c.first), c.same) << c.second << " / " << c.first;
    }
}

}  // namespace
