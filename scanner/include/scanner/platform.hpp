// The scanner's only contact with the operating system beyond standard C++
// and dn_common: shared libraries and the executable's own directory.  POSIX
// (dlopen) and Windows (LoadLibraryA) sides live in platform.cpp alone.
#pragma once

#include <string>

namespace scanner::platform {

// A generic function address; cast to the export's real type before a call.
using Procedure = void (*)();

// Owner of one loaded shared library; releases it when destroyed.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads exactly the file named (dlopen / LoadLibraryA); an empty library
    // when that fails, with the loader's reason in *reason when given.  A name
    // without a directory part is handed to the system loader's own search.
    static SharedLibrary load(const std::string& file_name, std::string* reason = nullptr);

    bool loaded() const { return handle_ != nullptr; }

    // The address of the named export, or nullptr, with the loader's reason
    // in *reason when given.
    Procedure find(const char* export_name, std::string* reason = nullptr) const;

    // Releases the library (dlclose / FreeLibrary); nothing when empty.
    void release();

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_ = nullptr;
};

// True when a file (or directory) of that name exists.
bool file_exists(const std::string& file_name);

// True when the name has a directory part ('/' anywhere; on Windows also
// '\\' or a drive colon).
bool has_directory_part(const std::string& file_name);

// The directory of the running executable, with a trailing separator, or an
// empty string when the system cannot tell.
std::string executable_directory();

// The file name that finds `file_name` in the current directory rather than
// through the loader's search ("./name", ".\\name" on Windows).
std::string in_current_directory(const std::string& file_name);

// Lets a Windows console show the UTF-8 text the scanner writes (theta, pi,
// omega, plus-minus, the em dash) by switching its output code page to
// UTF-8.  The bytes written stay the same; nothing happens when standard
// output is not a console, or on other systems, whose terminals take UTF-8.
void use_utf8_console_output();

}  // namespace scanner::platform
