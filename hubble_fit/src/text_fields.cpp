#include "text_fields.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace dn_probes::detail {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What separates the tokens of TokenReader.
bool separator(char c) { return space(c) || c == ','; }

std::string_view trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace

std::string where(const std::string& path, std::size_t line)
{
    return path + ":" + std::to_string(line) + ": ";
}

std::string printable(const std::string& text)
{
    constexpr std::size_t shown = 40;
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < shown; ++i) {
        // Without the unsigned cast, a byte such as 0xE9 could be negative where char is signed
        // and print as more than two hex digits. The limit counts input bytes, so 40 escaped bytes
        // take 160 characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(static_cast<char>(c));
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
            out += code;
        }
    }
    if (text.size() > shown)
        out += "...";
    return out;
}

TextFile::TextFile(const std::string& path, std::uintmax_t max_bytes) : path_(path)
{
    // System calls take the name as a C string and would stop at the NUL, opening a different file
    // from the one named.
    if (path.find('\0') != std::string::npos)
        throw InputError(printable(path) + ": a file name cannot hold a NUL character");
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A failed status query is passed over here, leaving the open below to report the reason.
    if (!error && std::filesystem::is_directory(status))
        throw InputError(path + ": is a directory, not a file");
    if (!error && std::filesystem::is_regular_file(status)) {
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (!error)
            size_ = size;
    }
    // A size that could not be found stays 0 and passes, so a caller that needs a firm limit must
    // also count while reading, as read_small_file does.
    if (max_bytes > 0 && size_ > max_bytes)
        throw InputError(path + ": " + std::to_string(size_) + " bytes, more than the " +
                         std::to_string(max_bytes) + " such a file can sensibly hold");
    in_.open(path, std::ios::binary);
    if (!in_)
        throw InputError(path + ": cannot open: " + system_reason());
    // A UTF-8 byte-order mark, as some editors write it, is no part of the text.
    std::streambuf& buffer = *in_.rdbuf();
    static constexpr unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
    int taken = 0;
    // sgetc peeks without consuming, so a byte that does not match stays in the buffer. The end of
    // the stream is negative and matches no mark byte.
    while (taken < 3 && buffer.sgetc() == mark[taken]) {
        buffer.sbumpc();
        ++taken;
    }
    // A partial match is ordinary text and is put back: after EF BB 41, taken is 2 and two bytes
    // are returned. A full mark skips this loop and stays consumed.
    for (; taken > 0 && taken < 3; --taken)
        buffer.sungetc();
}

void TextFile::check_read() const
{
    if (in_.bad())
        throw InputError(path_ + ": cannot read: " + system_reason());
}

std::string read_small_file(const std::string& path, std::uintmax_t max_bytes)
{
    TextFile file(path, max_bytes);
    std::string text;
    std::streambuf& buffer = *file.stream().rdbuf();
    for (int c = buffer.sbumpc(); c != std::char_traits<char>::eof(); c = buffer.sbumpc()) {
        // A pipe or a device has no size in advance: the limit holds as read.
        if (text.size() == max_bytes)
            throw InputError(path + ": more than the " + std::to_string(max_bytes) +
                             " bytes such a file can sensibly hold");
        text.push_back(static_cast<char>(c));
    }
    file.check_read();
    return text;
}

bool BlockReader::more()
{
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (buffer_.size() < end_ + block)
        buffer_.resize(end_ + block);
    in_.read(buffer_.data() + end_, static_cast<std::streamsize>(block));
    const auto got = static_cast<std::size_t>(in_.gcount());
    end_ += got;
    return got > 0;
}

bool LineReader::next(std::string& line)
{
    line.clear();
    std::size_t scanned = 0;
    while (true) {
        const char* bytes = bytes_.data();
        const std::size_t available = bytes_.size();
        const void* end =
            available > scanned ? std::memchr(bytes + scanned, '\n', available - scanned) : nullptr;
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes)
                           : available;
        if (length > max_length_) {
            ++line_;
            throw InputError(where(path_, line_) + "a line of more than " +
                             std::to_string(max_length_) + " bytes, which no table has");
        }
        if (end != nullptr || !bytes_.more()) {
            if (end == nullptr && available == 0)
                return false;
            ++line_;
            // A more() that read nothing may still have moved the bytes to
            // the buffer's start, or into a larger buffer: take them anew.
            line.assign(bytes_.data(), length);
            bytes_.take(end != nullptr ? length + 1 : length);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        scanned = available;
    }
}

bool TokenReader::next(std::string_view& token, std::size_t& line)
{
    // Past the separators, counting the lines they end.
    while (true) {
        const char* bytes = bytes_.data();
        const std::size_t available = bytes_.size();
        std::size_t i = 0;
        while (i < available && separator(bytes[i])) {
            if (bytes[i] == '\n')
                ++line_;
            ++i;
        }
        bytes_.take(i);
        if (i < available)
            break;
        if (!bytes_.more())
            return false;
    }
    line = line_;
    std::size_t length = 0;
    while (true) {
        const char* bytes = bytes_.data();
        const std::size_t available = bytes_.size();
        while (length < available && !separator(bytes[length])) {
            if (length == max_length_)
                throw InputError(where(path_, line) + "a field of more than " +
                                 std::to_string(max_length_) +
                                 " characters, which no number has: '" +
                                 printable(std::string(bytes, length)) + "'");
            ++length;
        }
        if (length < available || !bytes_.more())
            break;
    }
    token = std::string_view(bytes_.data(), length);
    bytes_.take(length);
    return true;
}

bool TokenReader::next(std::string& token, std::size_t& line)
{
    std::string_view view;
    if (!next(view, line)) {
        token.clear();
        return false;
    }
    token.assign(view.data(), view.size());
    return true;
}

bool count_fits(std::uintmax_t size_bytes, std::uintmax_t count)
{
    // n numbers need n characters and n - 1 separators.
    return size_bytes == 0 || count <= size_bytes / 2 + 1;
}

void check_count_fits(const std::string& path, std::uintmax_t size_bytes, std::uintmax_t count,
                      const std::string& what)
{
    if (count_fits(size_bytes, count))
        return;
    throw InputError(path + ": declares " + what + " (" + std::to_string(count) +
                     " values), more than its " + std::to_string(size_bytes) + " bytes can hold");
}

void split_fields(std::string_view line, bool comma_separated,
                  std::vector<std::string_view>& fields, std::size_t most)
{
    fields.clear();
    if (comma_separated) {
        std::size_t start = 0;
        while (fields.size() < most) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(trimmed(line.substr(start, comma - start)));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        return;
    }
    std::size_t i = 0;
    while (i < line.size() && fields.size() < most) {
        while (i < line.size() && blank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
}

std::vector<std::string> split_fields(const std::string& line, bool comma_separated)
{
    std::vector<std::string_view> views;
    split_fields(line, comma_separated, views);
    return std::vector<std::string>(views.begin(), views.end());
}

bool parse_finite(std::string_view text, double& value)
{
    if (text.empty() || text.size() > max_number_length)
        return false;
    const char* first = text.data();
    const char* last = first + text.size();
    double parsed = 0.0;
    const std::from_chars_result quick = std::from_chars(first, last, parsed);
    if (quick.ec == std::errc() && quick.ptr == last && std::isfinite(parsed)) {
        value = parsed;
        return true;
    }
    // What from_chars leaves (a sign '+', leading spaces, hexadecimal, an
    // underflow, and every text that is no number) strtod decides.
    char copy[max_number_length + 1];
    std::memcpy(copy, first, text.size());
    copy[text.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    parsed = std::strtod(copy, &end);
    if (end != copy + text.size() || !std::isfinite(parsed))
        return false;
    if (errno == ERANGE && std::fabs(parsed) > 1.0)
        return false;
    value = parsed;
    return true;
}

double finite_field(std::string_view text, std::string_view name, const std::string& path,
                    std::size_t line)
{
    double value = 0.0;
    if (!parse_finite(text, value))
        throw InputError(where(path, line) + (name.empty() ? "" : std::string(name) + " is ") +
                         "not a finite number: '" + printable(std::string(text)) + "'");
    return value;
}

void check_size(double value, double limit, const std::string& name, const std::string& at)
{
    if (subnormal(value))
        throw InputError(at + name + " is subnormal (" + shortest(value) +
                         "), which no measured value is");
    // The negated form also rejects NaN. A value equal to the limit passes.
    if (!(std::fabs(value) <= limit))
        throw InputError(at + name + " must lie within +-" + shortest(limit) + ", not " +
                         shortest(value));
}

std::string shortest(double value)
{
    char buffer[32];
    // Whole numbers in full ("1100", not "1.1e+03").
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    // Seventeen significant digits are enough for any finite double, so the loop ends with a text
    // that reads back exactly. 0.1 stops at one digit, and 1e15, just past the whole-number
    // branch, becomes "1e+15".
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

// Call it before another library call can change errno.
std::string system_reason() { return std::strerror(errno); }

namespace {

// The large matrices are taken a tile at a time, each tile below the
// diagonal with its mirror, so that both stay in the cache.
constexpr Eigen::Index tile = 32;

// Calls visit(i, j) for every i > j, tile by tile.
template <typename Visit>
void below_diagonal_in_tiles(Eigen::Index n, Visit&& visit)
{
    for (Eigen::Index J = 0; J < n; J += tile)
        for (Eigen::Index I = J; I < n; I += tile)
            for (Eigen::Index i = I; i < std::min(I + tile, n); ++i)
                for (Eigen::Index j = J; j < std::min({J + tile, n, i}); ++j)
                    visit(i, j);
}

// An entry and its mirror differ by no more than a matrix printed to 16
// digits can (check_symmetric).
bool near_mirror(double a, double b)
{
    constexpr double printed_digits = 1e-13;
    return a == b || std::fabs(a - b) <= printed_digits * std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

void check_symmetric(const Eigen::MatrixXd& matrix, const std::string& source)
{
    bool symmetric = true;
    below_diagonal_in_tiles(matrix.rows(), [&](Eigen::Index i, Eigen::Index j) {
        symmetric = symmetric && near_mirror(matrix(i, j), matrix(j, i));
    });
    if (symmetric)
        return;
    // The first entry that differs, in the order of the rows.
    for (Eigen::Index i = 0; i < matrix.rows(); ++i)
        for (Eigen::Index j = 0; j < i; ++j) {
            const double a = matrix(i, j);
            const double b = matrix(j, i);
            if (!near_mirror(a, b))
                throw InputError(source + ": not symmetric: row " + std::to_string(i + 1) +
                                 ", column " + std::to_string(j + 1) + " holds " + shortest(a) +
                                 ", its mirror " + shortest(b));
        }
}

void symmetrize(Eigen::MatrixXd& matrix)
{
    below_diagonal_in_tiles(matrix.rows(), [&](Eigen::Index i, Eigen::Index j) {
        matrix(i, j) = matrix(j, i) = (matrix(i, j) + matrix(j, i)) * 0.5;
    });
}

void transpose_in_place(Eigen::MatrixXd& matrix)
{
    below_diagonal_in_tiles(matrix.rows(), [&](Eigen::Index i, Eigen::Index j) {
        std::swap(matrix(i, j), matrix(j, i));
    });
}

}  // namespace dn_probes::detail

namespace dn_probes::detail {

namespace {

std::string matrix_text(std::uintmax_t n)
{
    return std::to_string(n) + " x " + std::to_string(n) + " matrix";
}

// Whether a file of `total` values starting with `first` holds the count
// before the values.  Where both readings are possible, a first value that
// can only be a count (the rows expected, the side of the square the file
// would be without it, a count whose square the rest fills, one beyond any
// value) is taken for one: no measured variance is that whole number.  A
// lone number is a count.
bool starts_with_count(std::uintmax_t total, bool square, const std::string& first, std::size_t n,
                       double max_value)
{
    double value = 0.0;
    const bool whole = parse_finite(first, value) && value == std::floor(value) && value >= 1.0;
    if (n > 0) {
        const auto expected = static_cast<std::uintmax_t>(n) * n;
        return total == expected ? whole && value == static_cast<double>(n) : whole || total == 1;
    }
    if (total == 1 || !square)
        return true;
    return whole && (static_cast<double>(total) == value * value + 1.0 ||
                     static_cast<double>(total) == value * value || value > max_value);
}

}  // namespace

const char* const covariance_format =
    "the N x N values row by row, whitespace- or comma-separated, the count N before them or not";

namespace {

// The values after the count (or from the first on), `size` x `size` of
// them, from tokens whose first may be waiting in `pending`.
Eigen::MatrixXd square_values(TokenReader& tokens, std::string pending, std::size_t line,
                              std::uintmax_t size, const std::string& path,
                              const SquareLimits& limits)
{
    const auto side = static_cast<Eigen::Index>(size);
    Eigen::MatrixXd matrix(side, side);
    std::string_view token;
    for (Eigen::Index k = 0; k < side * side; ++k) {
        if (!pending.empty()) {
            token = pending;
        } else if (!tokens.next(token, line)) {
            throw InputError(path + ": ends after " + std::to_string(k) + " of the " +
                             std::to_string(size * size) + " values (" + covariance_format + ")");
        }
        const double value = finite_field(token, limits.name, path, line);
        pending.clear();
        // The message's prefix is made only for a message.
        if (subnormal(value) || !(std::fabs(value) <= limits.max_value))
            check_size(value, limits.max_value, "a covariance", where(path, line));
        matrix(k / side, k % side) = value;
    }
    if (tokens.next(token, line))
        throw InputError(where(path, line) + "more than the " + std::to_string(size * size) +
                         " values of an " + matrix_text(size) + " (" + covariance_format + ")");
    return matrix;
}

// The count of a counted file, checked against n before room is made.
std::uintmax_t count_of(const std::string& token, std::size_t line, std::size_t n,
                        const std::string& path, std::uintmax_t file_size,
                        const SquareLimits& limits, const std::string& rows)
{
    double count = 0.0;
    if (!parse_finite(token, count) || count < 1.0 || count != std::floor(count) ||
        count > limits.max_count)
        throw InputError(where(path, line) + "the count must be a whole number from 1 to " +
                         shortest(limits.max_count) + ", not '" + printable(token) + "' (" +
                         covariance_format + ")");
    const auto size = static_cast<std::uintmax_t>(count);
    if (n > 0 && size != n)
        throw InputError(path + ": holds a " + matrix_text(size) + " for " + rows);
    check_count_fits(path, file_size, size * size, "a " + matrix_text(size));
    return size;
}

// A value the matrix may hold: finite, not subnormal, within the limit.
bool acceptable_value(std::string_view token, const SquareLimits& limits, double& value)
{
    return parse_finite(token, value) && !subnormal(value) && std::fabs(value) <= limits.max_value;
}

// The separated numbers of [begin, end), as TokenReader separates them,
// appended to `out`; false at the first that is no acceptable value.
bool append_values(const char* begin, const char* end, const SquareLimits& limits,
                   std::vector<double>& out)
{
    const char* p = begin;
    while (true) {
        while (p < end && separator(*p))
            ++p;
        if (p == end)
            return true;
        const char* start = p;
        double value = 0.0;
        // Most numbers from_chars reads whole, up to the separator after
        // them: then that is their text, read as parse_finite reads it.
        const std::from_chars_result quick = std::from_chars(start, end, value);
        const auto length = static_cast<std::size_t>(quick.ptr - start);
        if (quick.ec == std::errc() && (quick.ptr == end || separator(*quick.ptr)) &&
            length <= max_number_length && std::isfinite(value) && !subnormal(value) &&
            std::fabs(value) <= limits.max_value) {
            p = quick.ptr;
        } else {
            while (p < end && !separator(*p))
                ++p;
            if (!acceptable_value(std::string_view(start, static_cast<std::size_t>(p - start)),
                                  limits, value))
                return false;
        }
        out.push_back(value);
    }
}

// The common case, read at once: a regular file of exactly the n x n
// values for the n rows expected, with the count n before them or not, every
// value acceptable.  Anything else (a count that does not fit, too few or
// too many values, a value out of bounds) is left to the two-pass reader
// below, whose first pass counts the values and so words every refusal;
// where this reader succeeds it makes that reader's decision and matrix.
std::optional<Eigen::MatrixXd> expected_square(const std::string& path, std::size_t n,
                                               const SquareLimits& limits)
{
    std::error_code error;
    if (n == 0 || static_cast<double>(n) > limits.max_count ||
        path.find('\0') != std::string::npos || !std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    TextFile file(path, limits.max_bytes);
    const auto values = static_cast<std::uintmax_t>(n) * n;
    // No room is made for more than the file can hold.
    if (file.size() == 0 || !count_fits(file.size(), values))
        return std::nullopt;
    // The values go into the storage in the file's order, row by row, so
    // the storage holds the transpose until the end.
    Eigen::MatrixXd matrix(static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
    double* const storage = matrix.data();
    std::uintmax_t stored = 0;
    bool first = true;
    bool counted = false;
    constexpr std::size_t block = 1 << 22;
    std::vector<char> text;
    std::vector<double> parsed;
    std::istream& in = file.stream();
    while (true) {
        const std::size_t kept = text.size();
        text.resize(kept + block);
        in.read(text.data() + kept, static_cast<std::streamsize>(block));
        text.resize(kept + static_cast<std::size_t>(in.gcount()));
        const bool last = !in;
        // Up to the last separator: a number cut by the block's end waits.
        std::size_t usable = text.size();
        if (!last) {
            while (usable > 0 && !separator(text[usable - 1]))
                --usable;
            if (usable == 0)
                return std::nullopt;
        }
        const char* begin = text.data();
        const char* end = begin + usable;
        if (first) {
            while (begin < end && separator(*begin))
                ++begin;
            const char* token_end = begin;
            while (token_end < end && !separator(*token_end))
                ++token_end;
            if (begin < token_end) {
                first = false;
                double value = 0.0;
                const std::string_view token(begin, static_cast<std::size_t>(token_end - begin));
                counted = parse_finite(token, value) && value == static_cast<double>(n);
                if (!counted) {
                    if (!acceptable_value(token, limits, value))
                        return std::nullopt;
                    storage[stored++] = value;
                }
                begin = token_end;
            }
        }
        parsed.clear();
        if (!append_values(begin, end, limits, parsed))
            return std::nullopt;
        if (parsed.size() > values - stored)
            return std::nullopt;
        std::copy(parsed.begin(), parsed.end(), storage + stored);
        stored += parsed.size();
        text.erase(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(usable));
        if (last)
            break;
    }
    file.check_read();
    if (stored != values)
        return std::nullopt;
    transpose_in_place(matrix);
    return matrix;
}

// Every file, with every refusal: a first pass counts the values of a
// regular file, so that n x n of them need no count before them.
Eigen::MatrixXd counted_square(const std::string& path, std::size_t n, const SquareLimits& limits,
                               const std::string& rows)
{
    TextFile file(path, limits.max_bytes);
    TokenReader tokens(file.stream(), path);
    std::string first;
    std::size_t line = 0;
    if (!tokens.next(first, line))
        throw InputError(path + ": empty, expected " + covariance_format);
    double value = 0.0;
    const bool whole = parse_finite(first, value) && value == std::floor(value) && value >= 1.0;
    Eigen::MatrixXd matrix;
    if (file.size() == 0) {
        // A pipe, read once: a whole number first is its count.
        if (whole) {
            const std::uintmax_t size = count_of(first, line, n, path, 0, limits, rows);
            matrix = square_values(tokens, {}, line, size, path, limits);
        } else if (n > 0) {
            matrix = square_values(tokens, first, line, n, path, limits);
        } else {
            throw InputError(path + ": a covariance read from a pipe must start with its count (" +
                             covariance_format + ")");
        }
    } else {
        // A file: a first pass counts the values (and makes no room for
        // them), so that n x n of them need no count before them.
        std::uintmax_t total = 1;
        {
            TextFile again(path, limits.max_bytes);
            TokenReader counting(again.stream(), path);
            std::string_view token;
            std::size_t at = 0;
            counting.next(token, at);
            while (counting.next(token, at))
                ++total;
            again.check_read();
        }
        auto side = static_cast<std::uintmax_t>(std::sqrt(static_cast<double>(total)));
        while (side * side > total)
            --side;
        while ((side + 1) * (side + 1) <= total)
            ++side;
        const bool counted =
            starts_with_count(total, side * side == total, first, n, limits.max_value);
        if (!counted && n > 0 && total != static_cast<std::uintmax_t>(n) * n)
            throw InputError(path + ": holds " + std::to_string(total) + " values, where " + rows +
                             " need " + std::to_string(static_cast<std::uintmax_t>(n) * n) + " (" +
                             covariance_format + ")");
        if (counted) {
            const std::uintmax_t size = count_of(first, line, n, path, file.size(), limits, rows);
            matrix = square_values(tokens, {}, line, size, path, limits);
        } else {
            if (side > static_cast<std::uintmax_t>(limits.max_count))
                throw InputError(path + ": a " + matrix_text(side) + " is larger than " +
                                 shortest(limits.max_count) + " rows (" + covariance_format + ")");
            matrix = square_values(tokens, first, line, side, path, limits);
        }
    }
    file.check_read();
    return matrix;
}

}  // namespace

Eigen::MatrixXd read_square_values(const std::string& path, std::size_t n,
                                   const SquareLimits& limits, const std::string& rows)
{
    std::optional<Eigen::MatrixXd> quick = expected_square(path, n, limits);
    Eigen::MatrixXd matrix = quick ? std::move(*quick) : counted_square(path, n, limits, rows);
    check_symmetric(matrix, path);
    return matrix;
}

}  // namespace dn_probes::detail
