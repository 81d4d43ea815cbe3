// The work-file reader and the merge a run makes just before its rename.
//
// The input is split into the file as a run first read it, the file as it
// is at the end (the first with bytes changed, appended or cut, as a tester
// or another run would), and new PRP lines.  Checked:
//   - the reader takes any bytes without a crash; a work file's line end is
//     LF, CRLF or CR, and it reads the same (entries, exponents, whether it
//     is a work file) with every line end made LF, and with a byte-order
//     mark put before it;
//   - the merge keeps every byte of the file as it is at the end, appends
//     only whole lines with the file's own line end, each one of the new
//     lines in order, and the result reads as a work file holding the old
//     entries and the exponents added;
//   - every new exponent is in the result, and merging the same lines (those
//     the first read did not list, as a run chooses them) into the result
//     again adds none;
//   - a PRP line reads as its exponent with its value quoted or not.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "scanner/worktodo.hpp"

namespace {

std::string with_lf_line_ends(const std::string& bytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

void check_same_reading(const scanner::WorkFile& a, const scanner::WorkFile& b, const char* what)
{
    FUZZ_CHECK(a.error.empty() == b.error.empty(), "%s: one is a work file, the other not", what);
    if (!a.error.empty())
        return;
    FUZZ_CHECK(a.entries == b.entries, "%s: %zu entries, not %zu", what, b.entries, a.entries);
    FUZZ_CHECK(a.exponents == b.exponents, "%s: other exponents", what);
}

scanner::WorkFile read_checked(const std::string& bytes)
{
    scanner::WorkFile file = scanner::parse_work_file(bytes, "w.txt");
    FUZZ_CHECK(file.bytes == bytes, "the bytes read differ from the file's");
    if (!file.error.empty()) {
        FUZZ_CHECK(file.error.find('\n') == std::string::npos, "a two-line error: %s",
                   file.error.c_str());
        return file;
    }
    FUZZ_CHECK(file.line_end == "\n" || file.line_end == "\r\n" || file.line_end == "\r",
               "line end of %zu bytes", file.line_end.size());
    FUZZ_CHECK(file.exponents.size() <= file.entries, "more exponents than entries");
    check_same_reading(file, scanner::parse_work_file(with_lf_line_ends(bytes), "w.txt"),
                       "with LF line ends");
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0)
        check_same_reading(file, scanner::parse_work_file("\xEF\xBB\xBF" + bytes, "w.txt"),
                           "after a byte-order mark");
    return file;
}

std::string prp_line(std::int64_t p, int bits)
{
    return "PRP=1,2," + std::to_string(p) + ",-1," + std::to_string(bits) + ",0";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const std::string first_bytes = provider.ConsumeRandomLengthString(4096);
    std::string now_bytes = first_bytes;
    switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0:
            break;  // unchanged
        case 1:
            now_bytes += provider.ConsumeRandomLengthString(512);  // appended to
            break;
        case 2:
            now_bytes.erase(provider.ConsumeIntegralInRange<std::size_t>(0, now_bytes.size()));
            break;
        default:
            now_bytes = provider.ConsumeRandomLengthString(4096);  // rewritten
            break;
    }
    std::vector<std::string> lines;
    const int count = provider.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i)
        lines.push_back(prp_line(provider.ConsumeIntegralInRange<std::int64_t>(2, 999999999999),
                                 provider.ConsumeIntegralInRange(1, 99)));

    for (const std::string& line : lines) {
        const std::int64_t p = *scanner::entry_exponent(line);
        const std::string quoted = "PRP=\"" + line.substr(4) + "\"";
        FUZZ_CHECK(scanner::entry_exponent(quoted).value_or(0) == p, "quoted: %s", quoted.c_str());
    }
    scanner::entry_exponent(first_bytes);  // any text as one line

    const scanner::WorkFile first = read_checked(first_bytes);
    const scanner::WorkFile now = read_checked(now_bytes);
    if (!first.error.empty() || !now.error.empty())
        return 0;

    std::size_t added = 0;
    const std::string merged = scanner::merged_work_file(first, now, lines, &added);
    FUZZ_CHECK(merged.compare(0, now.bytes.size(), now.bytes) == 0,
               "the merge changed the file's own bytes");
    FUZZ_CHECK(added <= lines.size(), "%zu lines added of %zu", added, lines.size());
    std::string tail = merged.substr(now.bytes.size());
    const bool ends_in_line_end =
        now.bytes.empty() || now.bytes.back() == '\n' || now.bytes.back() == '\r';
    if (added > 0 && !ends_in_line_end) {
        FUZZ_CHECK(tail.compare(0, now.line_end.size(), now.line_end) == 0,
                   "the last line was not ended before the new ones");
        tail.erase(0, now.line_end.size());
    }
    std::size_t next = 0;
    for (std::size_t k = 0; k < added; ++k) {
        bool found = false;
        for (; next < lines.size() && !found; ++next)
            found = tail.compare(0, lines[next].size() + now.line_end.size(),
                                 lines[next] + now.line_end) == 0;
        FUZZ_CHECK(found, "appended line %zu is none of the new lines, in order", k);
        tail.erase(0, lines[next - 1].size() + now.line_end.size());
    }
    FUZZ_CHECK(tail.empty(), "%zu bytes appended beyond the new lines", tail.size());

    const scanner::WorkFile result = scanner::parse_work_file(merged, "w.txt");
    FUZZ_CHECK(result.error.empty(), "the merge is no work file: %s", result.error.c_str());
    FUZZ_CHECK(result.entries == now.entries + added, "%zu entries, not %zu + %zu", result.entries,
               now.entries, added);
    for (const std::int64_t p : now.exponents)
        FUZZ_CHECK(result.exponents.count(p) == 1, "exponent %lld lost", static_cast<long long>(p));

    std::vector<std::string> unlisted;  // as a run chooses them: not in the first read
    for (const std::string& line : lines) {
        const std::int64_t p = *scanner::entry_exponent(line);
        FUZZ_CHECK(result.exponents.count(p) == 1, "exponent %lld neither added nor listed",
                   static_cast<long long>(p));
        if (first.exponents.count(p) == 0)
            unlisted.push_back(line);
    }
    std::size_t again = 0;
    scanner::merged_work_file(first, result, unlisted, &again);
    FUZZ_CHECK(again == 0, "merging the same lines again added %zu", again);
    return 0;
}
