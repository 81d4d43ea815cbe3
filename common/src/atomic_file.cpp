#include "dn_common/atomic_file.hpp"
#include "dn_common/windows_error.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dn {
namespace {

// fopen with errno cleared first, so that errno tells why it failed.
std::FILE* open_for_writing(const std::string& name, AtomicFile::Mode mode)
{
    errno = 0;
    return std::fopen(name.c_str(), mode == AtomicFile::Mode::text ? "w" : "wb");
}

#ifdef _WIN32

// Replaces `target` by `source` in one step; an empty string, or the reason.
std::string replace_file(const std::string& source, const std::string& target)
{
    if (MoveFileExA(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return std::string();
    return windows_error_text(GetLastError());
}

#else

std::string replace_file(const std::string& source, const std::string& target)
{
    errno = 0;
    if (std::rename(source.c_str(), target.c_str()) == 0)
        return std::string();
    return std::strerror(errno != 0 ? errno : EIO);
}

#endif

}  // namespace

AtomicFile::AtomicFile(std::string target, std::string temporary, Mode mode)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      stream_(open_for_writing(temporary_, mode)),
      created_(stream_ != nullptr),
      open_error_(created_ ? 0 : errno),
      writer_(stream_, target_, open_error_)
{
}

AtomicFile::~AtomicFile()
{
    close();
    if (!committed_)
        remove_temporary();
}

bool AtomicFile::commit()
{
    close();
    if (writer_.failed()) {
        reason_ = writer_.reason();
    } else {
        reason_ = replace_file(temporary_, target_);
        committed_ = reason_.empty();
        replace_failed_ = !committed_;
    }
    if (!committed_)
        remove_temporary();
    return committed_;
}

void AtomicFile::close()
{
    if (stream_ == nullptr)
        return;
    writer_.flush();
    errno = 0;
    if (std::fclose(std::exchange(stream_, nullptr)) != 0)
        writer_.fail(errno);
}

void AtomicFile::remove_temporary()
{
    if (created_)
        std::remove(temporary_.c_str());
}

std::string process_temporary_name(const std::string& target)
{
    return target + "." + std::to_string(process_id()) + ".tmp";
}

#ifdef _WIN32
unsigned long long process_id() { return GetCurrentProcessId(); }
#else
unsigned long long process_id() { return static_cast<unsigned long long>(getpid()); }
#endif

}  // namespace dn
