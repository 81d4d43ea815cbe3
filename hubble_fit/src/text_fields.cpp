#include "text_fields.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sn_fit::detail {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& text)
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

std::vector<std::string> split_fields(const std::string& line, bool comma_separated)
{
    std::vector<std::string> fields;
    if (comma_separated) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(trimmed(line.substr(start, comma - start)));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return fields;
    }
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

bool parse_finite(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(parsed))
        return false;
    if (errno == ERANGE && std::fabs(parsed) > 1.0)
        return false;
    value = parsed;
    return true;
}

std::string shortest(double value)
{
    char buffer[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

std::string system_reason() { return std::strerror(errno); }

bool TokenReader::next(std::string& token, std::size_t& line)
{
    token.clear();
    int c = in_.get();
    while (c != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
        if (c == '\n')
            ++line_;
        c = in_.get();
    }
    if (c == EOF)
        return false;
    line = line_;
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        token.push_back(static_cast<char>(c));
        c = in_.get();
    }
    if (c == '\n')
        ++line_;
    return true;
}

}  // namespace sn_fit::detail
