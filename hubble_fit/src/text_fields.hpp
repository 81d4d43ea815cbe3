// The low-level pieces of every data reader of dn_probes: opening a text file
// with its limits, lines and tokens of bounded length, fields as finite
// numbers within stated bounds, and the file:line prefix of every message.
//
// Each reader checks shapes and sizes before it allocates: a line or token
// longer than the limit is an error at once, without reading the rest of
// it, and a declared count of values is checked against what the file's size
// can hold before room for them is made.  Every failure is an InputError of
// one line, "FILE: reason" or "FILE:LINE: reason", whose quoted file text is
// printable ASCII (other bytes as \xNN) and cut to a few dozen characters.
#pragma once

#include "dn_probes/input_error.hpp"

#include <Eigen/Core>

#include <cfloat>
#include <cmath>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dn_probes::detail {

// No number needs more characters than this (a double's shortest text is at
// most 24; the rest allows for leading zeros and padding).
constexpr std::size_t max_number_length = 64;
// No line of a table is longer (the widest published supernova tables have
// rows of about 1000 characters and headers of about 2000).
constexpr std::size_t max_line_length = 1 << 16;

// "FILE:LINE: ".
std::string where(const std::string& path, std::size_t line);

// The text between quotes in a message: printable ASCII as it is, every
// other byte as \xNN, cut after 40 characters with "...".
std::string printable(const std::string& text);

// A text file opened for reading, past a UTF-8 byte-order mark.  Throws
// InputError "FILE: ..." for a name that holds a NUL, a directory, a file
// that cannot be opened, and (when max_bytes > 0) a file larger than
// max_bytes.  size() is the file's size in bytes when it is a regular file,
// else 0 (a pipe, a device: no size is known in advance).
class TextFile {
public:
    explicit TextFile(const std::string& path, std::uintmax_t max_bytes = 0);

    std::istream& stream() { return in_; }
    const std::string& path() const { return path_; }
    std::uintmax_t size() const { return size_; }
    // Throws "FILE: cannot read: REASON" when the stream failed for another
    // reason than its end.
    void check_read() const;

private:
    std::string path_;
    std::ifstream in_;
    std::uintmax_t size_ = 0;
};

// The whole of a small file (past its byte-order mark), for readers of a
// few kilobytes; throws as TextFile does, max_bytes being required.
std::string read_small_file(const std::string& path, std::uintmax_t max_bytes);

// The bytes of a stream read a block at a time, for the line and token
// readers below: a window [data(), data() + size()) of what is read and not
// yet taken.
class BlockReader {
public:
    explicit BlockReader(std::istream& in) : in_(in), buffer_(block) {}
    const char* data() const { return buffer_.data() + start_; }
    std::size_t size() const { return end_ - start_; }
    void take(std::size_t bytes) { start_ += bytes; }
    // Reads the next block behind what is left; false at the end of the
    // stream (nothing more was read).
    bool more();

private:
    static constexpr std::size_t block = 1 << 16;
    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// Lines of a stream without their "\n" or "\r\n", numbered from 1.  A line
// longer than max_length is an InputError at its line, thrown before the
// rest of it is read (a block at most beyond its limit).
class LineReader {
public:
    LineReader(std::istream& in, std::string path, std::size_t max_length = max_line_length)
        : bytes_(in), path_(std::move(path)), max_length_(max_length)
    {
    }
    // false at the end of the stream.
    bool next(std::string& line);
    // The number of the line last returned.
    std::size_t line() const { return line_; }

private:
    BlockReader bytes_;
    std::string path_;
    std::size_t max_length_;
    std::size_t line_ = 0;
};

// Whitespace- or comma-separated tokens of a stream, with the line each
// starts on.  A
// token longer than max_length is an InputError at its line ("a field of
// more than 64 characters, which no number has"), thrown at once.
class TokenReader {
public:
    TokenReader(std::istream& in, std::string path, std::size_t max_length = max_number_length)
        : bytes_(in), path_(std::move(path)), max_length_(max_length)
    {
    }
    bool next(std::string& token, std::size_t& line);
    // The same as a view into the reader's block, valid until the next call.
    bool next(std::string_view& token, std::size_t& line);

private:
    BlockReader bytes_;
    std::string path_;
    std::size_t max_length_;
    std::size_t line_ = 1;
};

// Whether a file of size_bytes can hold `count` separated numbers (each one
// character and a separator at least); a size of 0 (not known) can.
bool count_fits(std::uintmax_t size_bytes, std::uintmax_t count);

// Throws "FILE: declares WHAT (COUNT values), more than its SIZE bytes can
// hold" unless count_fits.  Call it before allocating room for the values.
void check_count_fits(const std::string& path, std::uintmax_t size_bytes, std::uintmax_t count,
                      const std::string& what);

// The fields of a line: split at commas (each trimmed of blanks) or at runs
// of blanks and tabs.
std::vector<std::string> split_fields(const std::string& line, bool comma_separated);
// The same as views into the line, into `fields` (cleared first), for
// readers of many lines; the first `most` fields at most (a reader that
// needs only the first few leaves the rest of a long line unsplit).
void split_fields(std::string_view line, bool comma_separated,
                  std::vector<std::string_view>& fields,
                  std::size_t most = static_cast<std::size_t>(-1));

// The whole text as a finite double, correctly rounded (as strtod in the C
// locale: std::from_chars, and strtod itself for what from_chars does not
// take, such as a leading '+' or hexadecimal); false for an empty text,
// trailing characters, NaN, infinities and overflow.
bool parse_finite(std::string_view text, double& value);

// A field as a finite double; throws "FILE:LINE: NAME is not a finite
// number: 'TEXT'".
double finite_field(std::string_view text, std::string_view name, const std::string& path,
                    std::size_t line);

// True for a subnormal value (nonzero, below the smallest normal double in
// size), which no measured quantity or error is.
inline bool subnormal(double value) { return value != 0.0 && std::fabs(value) < DBL_MIN; }

// Throws "FILE:LINE: NAME must lie within +-LIMIT, not VALUE" when |value|
// exceeds limit, and "FILE:LINE: NAME is subnormal (VALUE)" for a subnormal
// value.  `at` is where(path, line) or any other prefix.
void check_size(double value, double limit, const std::string& name, const std::string& at);

// The shortest "%.*g" text that reads back to the same double; whole
// numbers below 1e15 in full ("1100", "-0").
std::string shortest(double value);

// strerror(errno) of the last failed call.
std::string system_reason();

// What a covariance file holds, as the refusals name it.
extern const char* const covariance_format;

struct SquareLimits {
    std::uintmax_t max_bytes;  // of the file; 0: none
    double max_count;          // the largest N
    double max_value;          // the largest value in size
    const char* name;          // of a value in "NAME is not a finite number"
};

// An N x N covariance file: its values row by row, whitespace- or
// comma-separated in any line layout, with the count N before them or not
// (n x n values are the values alone; otherwise the first is the count,
// checked against n before room is made for the values).  n: the rows it
// must have, described by `rows` ("the 6 rows of d.txt"); 0: any.  Throws
// InputError naming covariance_format for a count or a number of values that
// does not fit, a value that is not finite or beyond the limit, and a
// matrix that is not symmetric.
Eigen::MatrixXd read_square_values(const std::string& path, std::size_t n,
                                   const SquareLimits& limits, const std::string& rows);

// Throws InputError "SOURCE: not symmetric: row I, column J holds X, its
// mirror Y" for the first entry below the diagonal that differs from its
// mirror by more than 1e-13 of the larger (rows and columns from 1): a
// matrix printed to 16 digits from a computed inverse (Union3's) differs
// from its mirror in the last digit.
void check_symmetric(const Eigen::MatrixXd& matrix, const std::string& source);
// Each entry and its mirror made their mean (a file's matrix, once checked).
void symmetrize(Eigen::MatrixXd& matrix);
// The matrix made its transpose (square).
void transpose_in_place(Eigen::MatrixXd& matrix);

}  // namespace dn_probes::detail
