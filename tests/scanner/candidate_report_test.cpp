// The ranked list and the candidate file: exact text, the limit of 12, the
// atomic replacement, and the failures of the file and of standard output.
#include "scanner/candidate_report.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "test_support.hpp"

namespace {

using scanner::CandidateList;
using scanner::ReportStatus;
using scanner_test::ScratchDirectory;

// Supplies the records that the expected texts below spell out. It returns a fresh list on each
// call, so a change to a value here must be carried into both text constants.
CandidateList two_records()
{
    CandidateList list;
    // The initialiser order is omega, score, Dn, p. Neither output keeps it: the printed list runs
    // omega, p, Dn, score and the file runs p, omega, score, Dn, so swapped columns would show up.
    list.slots[0] = {39.5, 1.25, 706.2, 124888549};
    // An exponent of 0 is an ordinary record, not an end mark: it still gets its row and its
    // gpuowl line. Only `count` says how many slots are filled.
    list.slots[1] = {39.125, 0.9999995, 0.5, 0};
    list.count = 2;
    return list;
}

// From the report formats, with the records above: omega to 8 decimals,
// score to 6 (0.9999995 rounds up to 1.000000), Dn to 5.
const char* const two_records_stdout =
    "\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n"
    " 1  ω=39.50000000  p=124888549  Dn=706.20000  score=1.250000\n"
    " 2  ω=39.12500000  p=0  Dn=0.50000  score=1.000000\n";
// Kept apart from the list text because the failure tests expect the list without this line.
const char* const saved_line = "\nSaved to mersenne_candidates.txt\n";
const char* const two_records_file =
    "# QRV+TVEM v12 Candidates\n"
    "# Anchor p = 136279841\n"
    "\n"
    "p = 124888549    # ω=39.50000000  score=1.250000  Dn=706.20000\n"
    "   gpuowl -p 124888549\n"
    "\n"
    "p = 0    # ω=39.12500000  score=1.000000  Dn=0.50000\n"
    "   gpuowl -p 0\n"
    "\n";

// Everything in the directory apart from the named entries.
std::size_t other_entries(const std::filesystem::path& dir, const std::string& keep)
{
    std::size_t n = 0;
    // The iterator does not descend into subdirectories, so a directory counts as one entry
    // whatever it holds.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename() != keep)
            ++n;
    }
    return n;
}

TEST(CandidateReport, WritesListAndFileAndReplacesTheOldFile)
{
    ScratchDirectory dir;
    const std::string file = dir.write("mersenne_candidates.txt", "old contents\n");
    // The call below passes no file name, so the default relative name has to resolve inside the
    // scratch directory.
    scanner_test::WorkingDirectory inside(dir.path());
    scanner_test::CapturedOutput out;

    const scanner::ReportResult result =
        scanner::write_candidate_report(two_records(), 136279841, out.writer());

    EXPECT_EQ(result.status, ReportStatus::saved);
    EXPECT_EQ(out.text(), std::string(two_records_stdout) + saved_line);
    EXPECT_EQ(scanner_test::read_file(file), two_records_file);
    EXPECT_EQ(other_entries(dir.path(), "mersenne_candidates.txt"), 0u);  // no temporary file left
}

TEST(CandidateReport, AtMostTwelveOfFifteen)
{
    CandidateList list;
    // Slot i gets omega i + 0.5, score 2.0 - 0.1 i and p = 100 + i. The twelfth record is slot 11,
    // with omega 11.5, score 0.9 and p = 111; p = 112 is the first that must be dropped.
    for (int i = 0; i < 15; ++i)
        list.slots[static_cast<std::size_t>(i)] = {i + 0.5, 2.0 - i * 0.1, 1.0, 100 + i};
    list.count = 15;
    ScratchDirectory dir;
    scanner_test::CapturedOutput out;
    const std::string file = dir.file("candidates.txt");
    EXPECT_EQ(scanner::write_candidate_report(list, 7, out.writer(), file).status,
              ReportStatus::saved);

    const std::string text = out.text();
    EXPECT_NE(text.find("\n12  ω=11.50000000  p=111  Dn=1.00000  score=0.900000\n"),
              std::string::npos);
    // The list writes "p=" and the file "p = ", so each output is searched in its own spelling;
    // the other spelling would never match and the check would pass for nothing.
    EXPECT_EQ(text.find("p=112"), std::string::npos);
    const std::string written = scanner_test::read_file(file);
    EXPECT_EQ(scanner_test::count_of(written, "   gpuowl -p "), 12u);
    EXPECT_NE(written.find("   gpuowl -p 111\n\n"), std::string::npos);
    EXPECT_EQ(written.find("p = 112"), std::string::npos);
}

TEST(CandidateReport, UnwritableFileStillPrintsTheListWithoutSavedLine)
{
    // A directory in the candidate file's place cannot be replaced by a file.
    ScratchDirectory dir;
    std::filesystem::create_directory(dir.path() / "mersenne_candidates.txt");
    scanner_test::WorkingDirectory inside(dir.path());
    scanner_test::CapturedOutput out;

    const scanner::ReportResult result =
        scanner::write_candidate_report(two_records(), 136279841, out.writer());

    EXPECT_EQ(result.status, ReportStatus::file_failed);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(out.text(), two_records_stdout);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "mersenne_candidates.txt"));
    // The failed replacement must also remove whatever it had prepared beside the target.
    EXPECT_EQ(other_entries(dir.path(), "mersenne_candidates.txt"), 0u);
}

TEST(CandidateReport, FileThatCannotBeCreatedStillPrintsTheList)
{
    ScratchDirectory dir;
    scanner_test::CapturedOutput out;
    // Here the parent directory is missing, so no file can be created at all, whereas in the test
    // above only the final replacement is blocked.
    const std::string file = dir.file("no_such_directory/mersenne_candidates.txt");
    const scanner::ReportResult result =
        scanner::write_candidate_report(two_records(), 136279841, out.writer(), file);
    EXPECT_EQ(result.status, ReportStatus::file_failed);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(out.text(), two_records_stdout);
}

TEST(CandidateReport, FailedStandardOutputLeavesTheOldFile)
{
    ScratchDirectory dir;
    const std::string file = dir.write("mersenne_candidates.txt", "old contents\n");
    // A stream open for reading only: every write to it fails.
    const std::string sink = dir.write("read_only_stdout.txt", "");
    std::FILE* read_only = std::fopen(sink.c_str(), "r");
    ASSERT_NE(read_only, nullptr);
    dn::CheckedWriter out(read_only);

    const scanner::ReportResult result =
        scanner::write_candidate_report(two_records(), 136279841, out, file);
    std::fclose(read_only);

    EXPECT_EQ(result.status, ReportStatus::output_failed);
    EXPECT_TRUE(out.failed());
    // The untouched contents show that a failed list stops the report before the old file is
    // replaced.
    EXPECT_EQ(scanner_test::read_file(file), "old contents\n");
    EXPECT_EQ(std::filesystem::file_size(sink), 0u);
    // Two names are expected here and `other_entries` can exclude only one, so the loop counts
    // everything.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2u);  // the old file and the sink, no temporary file
}

}  // namespace
