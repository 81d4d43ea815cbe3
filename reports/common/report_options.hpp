// The options of the report programs, their table and their help lines.
//
//   --json [FILE]  write the report's values as one JSON document, to FILE,
//                  or (without FILE, or with FILE '-') to standard output
//                  instead of the text report
//   --plot FILE    also draw the report's figure into FILE (SVG)
//
// --json means what it means in hubble_fit: the document goes to FILE, and
// '-' is standard output; a report also takes --json alone for standard
// output.  Options may stand anywhere on the command line; other arguments
// are ignored, since the report reads nothing.  A word that starts with '-'
// and is none of the options is ignored with a warning, so that a mistyped
// option does not pass unnoticed.  --plot and --json take the next argument
// as their file name unless that looks like an option ('-' alone is
// standard output for --json); each may be given once, as in hubble_fit.
#pragma once

#include "dn_common/command_line.hpp"

#include <string>
#include <vector>

namespace report {

struct Options {
    bool json = false;
    // The file named after --json; null for standard output.
    const char* json_file = nullptr;
    bool plot = false;
    // The file named after --plot; null when --plot is the last
    // argument or is followed by a word starting with '-'.
    const char* plot_file = nullptr;
    // One line each for standard error, after "<program>: warning: ".
    std::vector<std::string> warnings;
};

// Where --json's and --plot's values go (report_options.cpp).
void store_json(void* options, const dn::cli::Item& item);
void store_plot(void* options, const dn::cli::Item& item);

// The reports' option table, in the order --help lists it: unknown options
// are warned about and ignored.
inline constexpr dn::cli::Option option_table[] = {
    {"--help", dn::cli::Value::none, 0, dn::cli::Repeat::many, false, nullptr, "-h, --help",
     "print this help and exit", "Options:"},
    {"--version", dn::cli::Value::none, 0, dn::cli::Repeat::many, false, nullptr, "--version",
     "print the program name and version and exit", "Options:"},
    {"--json", dn::cli::Value::no_dash_or_stdout, 1, dn::cli::Repeat::once, false, store_json,
     "--json [FILE]",
     "write the report's values, unrounded, as one JSON document\n"
     "to FILE, or (without FILE, or with FILE '-') to standard\n"
     "output instead of the text",
     "Options:"},
    {"--plot", dn::cli::Value::no_dash, 1, dn::cli::Repeat::once, false, store_plot, "--plot FILE",
     "also draw the report's figure into FILE (SVG, whatever\n"
     "FILE's extension): the Hubble diagram with its residuals\n"
     "and the constants' errors",
     "Options:"},
};

// The column the options' texts start in.
inline constexpr std::size_t help_column = 17;

Options read_options(int argc, const char* const* argv);

// The help text's lines after the options, the same for both reports; each
// report's own lines (usage and description) come before the options.
inline constexpr const char* options_help[] = {
    "--help, -h and --version count only as the first argument; --json and",
    "--plot anywhere.  Any other argument is ignored, with a warning on",
    "standard error when it starts with '-'.",
    "",
    "Files:",
    "  Reads no file.  Writes standard output and, with --plot or --json FILE,",
    "  each FILE through a temporary file beside it; the temporaries replace",
    "  the FILEs only when every one was written.",
    "",
    "Exit status:",
    "  0  everything was written, whatever the report's verdicts",
    "  1  standard output or a FILE could not be written, --plot had no FILE,",
    "     --json and --plot name one FILE (one line on standard error for",
    "     each; no FILE is then replaced), or an option was given twice",
    "  2  an internal error (one line on standard error)",
};

}  // namespace report
