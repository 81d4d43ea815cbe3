/*
 * Turns a command line into an Options record. The parser matches arguments against option_table
 * and passes the record to the store functions as an untyped pointer, which they cast back. File
 * names stay bare pointers, so their text must outlive the record.
 */
#include "report_options.hpp"

#include <cctype>
#include <cstring>

namespace report {
namespace {

bool ends_in_svg(const char* name)
{
    const std::size_t length = std::strlen(name);
    // Testing the length first keeps length - 4 from wrapping below zero.
    if (length < 4 || name[length - 4] != '.') {
        return false;
    }
    for (std::size_t i = length - 3, j = 0; i < length; ++i, ++j) {
        // The cast matters because tolower is undefined for negative char values; "plot.SVG"
        // passes.
        if (std::tolower(static_cast<unsigned char>(name[i])) != "svg"[j]) {
            return false;
        }
    }
    return true;
}

// The options alone: what read_options parses with.
constexpr dn::cli::Program options_only{
    "report", nullptr, 0, option_table, std::size(option_table), dn::cli::UnknownOption::warn};

}  // namespace

void store_json(void* record, const dn::cli::Item& item)
{
    Options& options = *static_cast<Options*>(record);
    const char* file = item.values.empty() ? nullptr : item.values.front();
    options.json = true;
    // "-" and a missing name both become null, so only the json flag shows that --json was given.
    options.json_file = file != nullptr && std::strcmp(file, "-") == 0 ? nullptr : file;
}

void store_plot(void* record, const dn::cli::Item& item)
{
    Options& options = *static_cast<Options*>(record);
    options.plot = true;
    options.plot_file = item.values.empty() ? nullptr : item.values.front();
}

Options read_options(int argc, const char* const* argv)
{
    Options options;
    // An operand is ignored: the report reads nothing.
    options.warnings =
        dn::cli::parse_into(options_only, argc, argv, options, [](const dn::cli::Item&) {});
    // Only a warning: the name is kept.
    if (options.plot_file != nullptr && !ends_in_svg(options.plot_file)) {
        options.warnings.push_back(std::string(options.plot_file) +
                                   " will hold an SVG figure whatever its name says");
    }
    return options;
}

}  // namespace report
