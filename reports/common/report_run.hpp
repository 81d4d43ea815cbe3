// The frame of a report program: its declaration for the command-line layer
// (dn_common/command_line.hpp), then the run: read the options, write the
// report's text or its JSON document to the writer handed in, and the files
// of --json FILE and --plot FILE.
//
// The files are written whole or not at all: each under a temporary name
// beside it, and all renamed over their targets only when every one was
// written.  A failure (no file name after --plot, --json and --plot naming
// one file, a file that cannot be written, standard output that cannot be
// written) gives one line on standard error each and exit status 1; the
// text or JSON on standard output is still written in full, and every
// earlier file at an output's path stays as it was.
#pragma once

#include "report_json.hpp"
#include "report_options.hpp"
#include "svg_figure.hpp"

#include "dn_common/checked_writer.hpp"
#include "dn_common/command_line.hpp"

#include <cstddef>
#include <functional>
#include <iterator>

namespace report {

// What a report can make of its computed record.
struct ReportForms {
    std::function<void()> print_text;        // the text report, through report_output.hpp
    std::function<Json()> data;              // the JSON document
    std::function<figure::Figure()> figure;  // the figure
};

// A report's declaration: its name and the lines its --help prints before
// the options (usage and description); unknown options are warned about.
template <std::size_t N>
constexpr dn::cli::Program report_program(const char* name, const char* const (&help_lines)[N])
{
    return {name,
            help_lines,
            N,
            option_table,
            std::size(option_table),
            dn::cli::UnknownOption::warn,
            options_help,
            std::size(options_help),
            help_column};
}

// Runs the report for the command line, its text or standard-output JSON
// into `out`; returns the exit status.
int run_report(const dn::cli::Program& program, int argc, const char* const* argv,
               const ReportForms& forms, dn::CheckedWriter& out);

}  // namespace report
