/*
 * Wraps shared libraries, file lookup and console set-up behind one interface, with one half
 * compiled for Windows and the other for POSIX. A SharedLibrary owns a single handle: load fills
 * it, find looks names up in it, and release or the destructor closes it. A null handle means
 * nothing is loaded, which find and release both accept. The free functions supply the path pieces
 * that the plug-in search puts in front of a bare name.
 */
#include "scanner/platform.hpp"

#include "dn_common/windows_error.hpp"

#include <cstring>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace scanner::platform {

SharedLibrary::~SharedLibrary() { release(); }

// Leaves null in the source, so its destructor closes nothing. Were the handle merely copied, the
// library would be closed twice.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    // Without this test a self-move would close the library and leave the object empty.
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

#ifdef _WIN32

SharedLibrary SharedLibrary::load(const std::string& file_name, std::string* reason)
{
    // No error dialog box for a file that is not a library.
    const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(file_name.c_str());
    // Read before SetErrorMode and the message building, because further system calls may replace
    // the thread's last error.
    const DWORD code = module == nullptr ? GetLastError() : 0;
    SetErrorMode(old_mode);
    if (module == nullptr && reason != nullptr)
        *reason = dn::windows_error_text(code, file_name);
    return SharedLibrary(reinterpret_cast<void*>(module));
}

Procedure SharedLibrary::find(const char* export_name, std::string* reason) const
{
    if (handle_ == nullptr)
        return nullptr;
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), export_name);
    if (address == nullptr && reason != nullptr)
        *reason = dn::windows_error_text(GetLastError(), export_name);
    return reinterpret_cast<Procedure>(address);
}

bool file_exists(const std::string& file_name)
{
    return GetFileAttributesA(file_name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The handle is set to null as it is closed, so a second call, such as the destructor after an
// explicit release, does nothing.
void SharedLibrary::release()
{
    if (handle_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

// The colon covers a drive-relative name such as C:name.dll, which has no slash but still names a
// place.
bool has_directory_part(const std::string& file_name)
{
    return file_name.find_first_of("/\\:") != std::string::npos;
}

std::string executable_directory()
{
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        // A truncated result comes back with the length equal to the buffer size, so only a
        // smaller length proves the path complete.
        if (length < path.size()) {
            std::string full(path.data(), length);
            const std::size_t slash = full.find_last_of("\\/");
            // The separator is kept, so a file name can be appended directly: C:\app\scan.exe
            // gives C:\app\.
            return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
        }
        path.resize(path.size() * 2);  // truncated: try a longer buffer
        if (path.size() > 32768)
            return std::string();
    }
}

std::string in_current_directory(const std::string& file_name) { return ".\\" + file_name; }

#else  // POSIX

namespace {

// dlerror's text, on one line.
std::string loader_error()
{
    const char* text = dlerror();
    std::string message = text != nullptr ? text : "unknown loader error";
    for (char& c : message) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return message;
}

}  // namespace

SharedLibrary SharedLibrary::load(const std::string& file_name, std::string* reason)
{
    dlerror();  // clear an earlier error
    // RTLD_NOW resolves the library's symbols here, so a missing one fails the load instead of a
    // call in the middle of a sweep. RTLD_LOCAL keeps its symbols out of libraries loaded later.
    void* handle = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && reason != nullptr)
        *reason = loader_error();
    return SharedLibrary(handle);
}

Procedure SharedLibrary::find(const char* export_name, std::string* reason) const
{
    if (handle_ == nullptr)
        return nullptr;
    // Clears any older error, so the text read below belongs to dlsym.
    dlerror();
    void* address = dlsym(handle_, export_name);
    if (address == nullptr && reason != nullptr)
        *reason = loader_error();
    Procedure procedure = nullptr;
    static_assert(sizeof procedure == sizeof address,
                  "function and object pointers differ in size");
    // Copies the bytes because standard C++ does not guarantee a cast from an object pointer to a
    // function pointer.
    std::memcpy(&procedure, &address, sizeof procedure);
    return procedure;
}

void SharedLibrary::release()
{
    if (handle_ != nullptr)
        dlclose(std::exchange(handle_, nullptr));
}

bool file_exists(const std::string& file_name) { return access(file_name.c_str(), F_OK) == 0; }

bool has_directory_part(const std::string& file_name)
{
    return file_name.find('/') != std::string::npos;
}

// Outside Linux the result is empty, and the plug-in search then skips the program's directory.
std::string executable_directory()
{
#ifdef __linux__
    std::vector<char> path(4096);
    for (;;) {
        // readlink adds no terminating zero and cuts silently, so the returned length delimits the
        // text, and a completely filled buffer counts as truncated.
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0)
            return std::string();
        if (static_cast<std::size_t>(length) < path.size()) {
            std::string full(path.data(), static_cast<std::size_t>(length));
            const std::size_t slash = full.rfind('/');
            return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
        }
        path.resize(path.size() * 2);  // possibly truncated: try a longer buffer
        if (path.size() > (1u << 20))
            return std::string();
    }
#else
    return std::string();
#endif
}

// The slash makes dlopen open this very path instead of searching the loader's directories.
std::string in_current_directory(const std::string& file_name) { return "./" + file_name; }

#endif

void use_utf8_console_output()
{
#ifdef _WIN32
    // Only a console has a code page; a pipe or file gets the bytes as they are.
    DWORD mode = 0;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
        SetConsoleOutputCP(CP_UTF8);
    }
#endif
}

}  // namespace scanner::platform
