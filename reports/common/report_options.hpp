// The two options of the report programs.
//
//   --json         write the report's values as one JSON document to
//                  standard output instead of the text report
//   --plot FILE    print the report as usual and also draw its figure into
//                  FILE (SVG); the argument after --plot is the file name,
//                  whatever it looks like
//
// Options may stand anywhere on the command line; every other argument is
// ignored, as the reports have always ignored their arguments.  Given
// twice, --plot takes its last file name.
#pragma once

namespace report {

struct Options {
    bool json = false;
    bool plot = false;
    // The file named after the last --plot; null when --plot is the last
    // argument.
    const char* plot_file = nullptr;
};

Options read_options(int argc, const char* const* argv);

}  // namespace report
