#include "scanner/candidate_report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "scanner/platform.hpp"

namespace scanner {

namespace {

// Owner of the temporary candidate file: closes it, and removes it unless it
// was committed, on every path.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string name) : name_(std::move(name))
    {
        errno = 0;
        stream_ = std::fopen(name_.c_str(), "w");  // text mode: native line ends
        if (stream_ == nullptr)
            error_ = std::strerror(errno);
        exists_ = stream_ != nullptr;
    }
    ~TemporaryFile()
    {
        if (stream_ != nullptr)
            std::fclose(stream_);
        if (exists_ && !committed_)
            std::remove(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& error() const { return error_; }

    void print(const char* format, ...) SCANNER_PRINTF_FORMAT(2, 3)
    {
        if (stream_ == nullptr || !error_.empty())
            return;
        std::va_list args;
        va_start(args, format);
        errno = 0;
        const int written = std::vfprintf(stream_, format, args);
        va_end(args);
        if (written < 0 || std::ferror(stream_))
            error_ = std::strerror(errno);
    }

    // Closes the file; false (with the reason in error()) when anything failed.
    bool close()
    {
        if (stream_ == nullptr)
            return false;  // never created: error() says why
        errno = 0;
        const bool flushed = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
        if (!flushed && error_.empty())
            error_ = std::strerror(errno);
        errno = 0;
        const int closed = std::fclose(stream_);
        stream_ = nullptr;
        if (closed != 0 && error_.empty())
            error_ = std::strerror(errno);
        return error_.empty();
    }

    // Renames the closed file over `target`; false with the reason in error().
    bool commit(const std::string& target)
    {
        const std::string failure = platform::replace_file(name_, target);
        if (!failure.empty()) {
            error_ = failure;
            return false;
        }
        committed_ = true;
        return true;
    }

private:
    std::string name_;
    std::FILE* stream_ = nullptr;
    bool exists_ = false;
    bool committed_ = false;
    std::string error_;
};

}  // namespace

ReportResult write_candidate_report(const CandidateList& list, std::int64_t anchor_p, Console& out,
                                    const std::string& file_name)
{
    out.print("\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n");

    TemporaryFile file(file_name + "." + std::to_string(platform::process_id()) + ".tmp");
    file.print("# QRV+TVEM v12 Candidates\n");
    file.print("# Anchor p = %llu\n\n", static_cast<unsigned long long>(anchor_p));

    const std::int32_t reported = std::min(list.count, most_reported);
    for (std::int32_t i = 1; i <= reported; ++i) {
        const Candidate& record = list.slots[static_cast<std::size_t>(i - 1)];
        const auto p = static_cast<unsigned long long>(record.p);
        out.print("%2d  ω=%.8Lf  p=%llu  Dn=%.5f  score=%.6Lf\n", i,
                  static_cast<long double>(record.omega), p, record.dn,
                  static_cast<long double>(record.score));
        file.print("p = %llu    # ω=%.8Lf  score=%.6Lf  Dn=%.5f\n", p,
                   static_cast<long double>(record.omega), static_cast<long double>(record.score),
                   record.dn);
        file.print("   gpuowl -p %llu\n\n", p);
    }
    const bool file_complete = file.close();

    out.flush();
    if (out.failed())
        return {ReportStatus::output_failed, std::string()};
    if (!file_complete || !file.commit(file_name)) {
        return {ReportStatus::file_failed, file.error()};
    }
    out.print("\nSaved to %s\n", file_name.c_str());
    out.flush();
    if (out.failed())
        return {ReportStatus::output_failed, std::string()};
    return {ReportStatus::saved, std::string()};
}

}  // namespace scanner
