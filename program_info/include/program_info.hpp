// --help, -h and --version, shared by every program of the suite.
//
// A program asks request_of() about its first argument before doing anything
// else.  Only the exact texts "--help", "-h" and "--version" in the first
// position are requests; every other command line is the program's own.  The
// answer goes to standard output and reads or writes nothing else; a failed
// write gives one line on standard error and status 1.
#pragma once

#include <cstddef>

namespace program_info {

enum class Request { none, help, version };

// What argv[1] asks for (argv[0], the program name, is not looked at).
Request request_of(int argc, const char* const* argv);

// Writes each line followed by a newline, then flushes.  Returns the exit
// status: 0, or 1 after "<program>: cannot write standard output: <reason>"
// on standard error.
int print_lines(const char* program, const char* const* lines, std::size_t count);

template <std::size_t N>
int print_help(const char* program, const char* const (&lines)[N])
{
    return print_lines(program, lines, N);
}

// The project version, as --version prints it after the program's name.
const char* version();

// Writes "<program> <project version>" as print_lines does.
int print_version(const char* program);

// Answers a help or version request with print_help or print_version.
template <std::size_t N>
int answer(Request request, const char* program, const char* const (&help_text)[N])
{
    return request == Request::help ? print_help(program, help_text) : print_version(program);
}

}  // namespace program_info
