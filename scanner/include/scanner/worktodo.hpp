// The work file of a PRP tester, to which --worktodo FILE adds the survivors.
//
// A work file is text, one entry a line.  Every line is one of
//   - blank (spaces and tabs only);
//   - a comment: its first character that is not blank is '#' or ';', or it
//     starts with "//";
//   - a section heading "[...]", as files shared by several workers have;
//   - an entry KEY=VALUE, KEY letters, digits and '_' from a letter on.
// Anything else (or a NUL byte) means the file is not a work file, and it is
// left alone.  Line ends may be LF, CRLF or a lone CR; a UTF-8 byte-order
// mark at the start is skipped; a value may stand in double quotes
// (PRP="1,2,p,-1,75,0").
//
// The exponent of an entry, for telling whether the file already lists p:
// the n of a number written as the four fields k,b,n,c = 1,2,n,-1 (PRP=,
// PRPDC=, Pminus1=, PFactor=, with or without an assignment id before them),
// or the first field after an optional assignment id (32 hexadecimal digits
// or N/A) of Test=, DoubleCheck=, Factor=, LL= and Cert=.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dn_common/atomic_file.hpp"
#include "dn_common/interrupt_cleanup.hpp"

namespace scanner {

struct WorkFile {
    bool exists = false;               // false: the file is to be created
    std::string bytes;                 // its content as read, byte for byte
    std::string line_end = "\n";       // the one to add lines with: the file's own
    std::set<std::int64_t> exponents;  // the exponents its entries hold
    std::size_t entries = 0;           // its KEY=VALUE lines
    std::string error;                 // non-empty: not readable, or not a work file
};

// Reads FILE when it exists; a missing file is an empty work file to create.
WorkFile read_work_file(const std::string& path);

// The work file these bytes make (exists set); `path` is only for messages.
WorkFile parse_work_file(std::string bytes, const std::string& path);

// The exponent that a KEY=VALUE line holds, when it is one of the forms above.
std::optional<std::int64_t> entry_exponent(const std::string& line);

// Why FILE must not be the work file, or empty: it names the candidate file
// (the same file by another path, a link to it, or the same name).
std::string work_file_conflict(const std::string& work_file, const std::string& candidate_file);

// The text to write: the old bytes, a line end when they do not end in one,
// then each line with the file's line end.
std::string work_file_text(const WorkFile& file, const std::vector<std::string>& new_lines);

// The merge just before the rename.  `first` is the file as read before the
// sweep, from which `new_lines` were chosen; `now` is the file as it is at
// the end, which others (a prime tester, another scan) may have changed
// meanwhile.  Every byte of `now` is kept, and of `new_lines` only those
// whose exponent `now` does not list where `first` did not either (another
// run added it meanwhile).  Sets *added to the number of lines appended.
std::string merged_work_file(const WorkFile& first, const WorkFile& now,
                             const std::vector<std::string>& new_lines, std::size_t* added);

// The work file of one run, from the checks before the sweep to the rename.
//
// Before the sweep (the constructor): the name is refused when it is the
// candidate file or an input of the run, not a regular file, read-only, has
// more than one hard link (a rename would split them), is no work file, or
// when the folders of it and of the candidate file lack the room to write
// them; then a temporary file beside it is written with the old content, to
// show that the folder takes it.
//
// After the triage (add): the file is locked (an advisory flock(2) on the
// file itself, which other runs, and testers that lock, honour), read again
// and merged (merged_work_file), written to a temporary file with its mode
// and owner, and renamed over it; the lock is held until the rename.  A
// symbolic link stays a link to the new file.  On Windows there is no lock:
// the file is still read again and merged just before the rename.
class WorkFileUpdate {
public:
    WorkFileUpdate(std::string path, const std::string& candidate_file,
                   const std::vector<std::string>& inputs);
    ~WorkFileUpdate();
    WorkFileUpdate(const WorkFileUpdate&) = delete;
    WorkFileUpdate& operator=(const WorkFileUpdate&) = delete;

    // Non-empty when the file is refused or cannot be written: the whole
    // message after "exponent_scanner: ".
    const std::string& refusal() const { return refusal_; }

    // The file as read before the sweep; after add(), as it was merged into.
    const WorkFile& existing() const { return existing_; }

    // Locks, reads again, merges the lines in and renames.  False with
    // refusal() set when the file was not replaced (it is left as it was).
    bool add(const std::vector<std::string>& lines);

    // The lines that add() appended.
    std::size_t added() const { return added_; }

private:
    std::string path_;
    std::string destination_;  // path_ through its links
    WorkFile existing_;
    std::string refusal_;
    std::size_t added_ = 0;
    std::string probe_name_;
    std::unique_ptr<dn::RemoveOnInterrupt> probe_cleanup_;
    std::unique_ptr<dn::AtomicFile> probe_;  // the old content, written before the sweep
};

}  // namespace scanner
