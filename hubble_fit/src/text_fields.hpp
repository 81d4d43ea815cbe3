// Field splitting and number parsing for the data readers.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace sn_fit::detail {

// The fields of a line: split at commas (each trimmed of blanks) or at runs
// of blanks and tabs.
std::vector<std::string> split_fields(const std::string& line, bool comma_separated);

// The whole text as a finite double (strtod in the C locale); false for an
// empty text, trailing characters, NaN, infinities and overflow.
bool parse_finite(const std::string& text, double& value);

// The shortest "%.*g" text that reads back to the same double.
std::string shortest(double value);

// strerror(errno) of the last failed call.
std::string system_reason();

// Whitespace-separated tokens of a stream, with the line each starts on.
class TokenReader {
public:
    explicit TokenReader(std::istream& in) : in_(in) {}
    bool next(std::string& token, std::size_t& line);

private:
    std::istream& in_;
    std::size_t line_ = 1;
};

}  // namespace sn_fit::detail
