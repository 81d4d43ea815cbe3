// The work file of a PRP tester, to which --worktodo FILE adds the survivors.
//
// A work file is text, one entry a line.  Every line is one of
//   - blank (spaces and tabs only);
//   - a comment: its first character that is not blank is '#' or ';', or it
//     starts with "//";
//   - a section heading "[...]", as files shared by several workers have;
//   - an entry KEY=VALUE, KEY letters, digits and '_' from a letter on.
// Anything else (or a NUL byte) means the file is not a work file, and it is
// left alone.  Line ends may be LF or CRLF.
//
// The exponent of an entry, for telling whether the file already lists p:
// the n of a number written as the four fields k,b,n,c = 1,2,n,-1 (PRP=,
// PRPDC=, Pminus1=, PFactor=, with or without an assignment id before them),
// or the first field after an optional assignment id (32 hexadecimal digits
// or N/A) of Test=, DoubleCheck=, Factor=, LL= and Cert=.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// The exponent that a KEY=VALUE line holds, when it is one of the forms above.
std::optional<std::int64_t> entry_exponent(const std::string& line);

// Why FILE must not be the work file, or empty: it names the candidate file
// (the same file by another path, a link to it, or the same name).
std::string work_file_conflict(const std::string& work_file, const std::string& candidate_file);

// The text to write: the old bytes, a line end when they do not end in one,
// then each line with the file's line end.
std::string work_file_text(const WorkFile& file, const std::vector<std::string>& new_lines);

}  // namespace scanner
