/*
 * Compares argv[1] with the fixed texts and sends both kinds of answer through print_lines, where
 * one dn::CheckedWriter on stdout takes the lines and its finish supplies the exit status.
 */
#include "program_info.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "dn_common/checked_writer.hpp"
#include "dn_common/command_line.hpp"

namespace program_info {

Request request_of(int argc, const char* const* argv)
{
    if (argc < 2)
        return Request::none;
    const char* first = argv[1];
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0)
        return Request::help;
    if (std::strcmp(first, "--version") == 0)
        return Request::version;
    return Request::none;
}

int print_lines(const char* program, const char* const* lines, std::size_t count)
{
    dn::CheckedWriter out(stdout);
    for (std::size_t i = 0; i < count; ++i)
        out.line(lines[i]);
    return out.finish(program);
}

int print_version(const char* program)
{
    // The named string must outlive the print_help call: lines holds only a pointer into its
    // buffer.
    const std::string line = std::string(program) + " " + dn::cli::version();
    const char* const lines[] = {line.c_str()};
    return print_help(program, lines);
}

}  // namespace program_info
