#include "report_options.hpp"

#include <cctype>
#include <cstring>

namespace report {
namespace {

bool looks_like_option(const char* argument) { return argument[0] == '-'; }

// The first-argument requests of program_info; elsewhere they are ignored
// without a warning, being options the program knows.
bool is_request(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
           std::strcmp(argument, "--version") == 0;
}

bool ends_in_svg(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length < 4 || name[length - 4] != '.') {
        return false;
    }
    for (std::size_t i = length - 3, j = 0; i < length; ++i, ++j) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != "svg"[j]) {
            return false;
        }
    }
    return true;
}

}  // namespace

Options read_options(int argc, const char* const* argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(argv[i], "--plot") == 0) {
            options.plot = true;
            const bool named = i + 1 < argc && !looks_like_option(argv[i + 1]);
            options.plot_file = named ? argv[++i] : nullptr;
        } else if (looks_like_option(argv[i]) && !is_request(argv[i])) {
            options.warnings.push_back(std::string("unknown option ") + argv[i] + " ignored");
        }
    }
    if (options.plot_file != nullptr && !ends_in_svg(options.plot_file)) {
        options.warnings.push_back(std::string(options.plot_file) +
                                   " will hold an SVG figure whatever its name says");
    }
    return options;
}

}  // namespace report
