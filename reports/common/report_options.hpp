// The two options of the report programs and their help lines.
//
//   --json         write the report's values as one JSON document to
//                  standard output instead of the text report
//   --plot FILE    print the report as usual and also draw its figure into
//                  FILE (SVG)
//
// Options may stand anywhere on the command line; other arguments are
// ignored, since the report reads nothing.  A word that starts with '-' and
// is none of the options is ignored with a warning, so that a mistyped
// option does not pass unnoticed.  --plot takes the next argument as its
// file name unless that looks like an option; given twice, --plot takes its
// last file name.
#pragma once

#include <string>
#include <vector>

namespace report {

struct Options {
    bool json = false;
    bool plot = false;
    // The file named after the last --plot; null when --plot is the last
    // argument or is followed by a word starting with '-'.
    const char* plot_file = nullptr;
    // One line each for standard error, after "<program>: warning: ".
    std::vector<std::string> warnings;
};

Options read_options(int argc, const char* const* argv);

// The help text's lines from "Options:" to the end, the same for both
// reports; each report's own lines (usage and description) come before.
inline constexpr const char* options_help[] = {
    "Options:",
    "  -h, --help     print this help and exit",
    "      --version  print the program name and version and exit",
    "      --json     write the report's values, unrounded, as one JSON document",
    "                 to standard output instead of the text",
    "      --plot FILE",
    "                 also draw the report's figure into FILE (SVG, whatever",
    "                 FILE's extension): the Hubble diagram with its residuals",
    "                 and the constants' errors",
    "--help, -h and --version count only as the first argument; --json and",
    "--plot anywhere.  Any other argument is ignored, with a warning on",
    "standard error when it starts with '-'.",
    "",
    "Files:",
    "  Reads no file.  Writes standard output and, with --plot, FILE, through a",
    "  temporary file beside it that replaces FILE only when complete.",
    "",
    "Exit status:",
    "  0  everything was written, whatever the report's verdicts",
    "  1  standard output or FILE could not be written, or --plot had no FILE",
    "     (one line on standard error for each)",
};

}  // namespace report
