// The frame of a report program: read the options, then write the report's
// text or its JSON document to standard output and, with --plot, its figure
// to a file.
//
// A figure file is written whole or not at all: under a temporary name
// beside it, renamed over the target when complete.  A failure (no file name
// after --plot, a file that cannot be written, standard output that cannot
// be written) gives one line on standard error each and exit status 1; the
// text or JSON is still written in full, and an earlier file at the figure's
// path stays as it was.
#pragma once

#include "report_json.hpp"
#include "svg_figure.hpp"

#include <cstddef>
#include <functional>
#include <optional>

namespace report {

// What a report can make of its computed record.
struct ReportForms {
    std::function<void()> print_text;        // the text report, through report_output.hpp
    std::function<Json()> data;              // the JSON document
    std::function<figure::Figure()> figure;  // the figure
};

// The program's name and the lines its --help prints before options_help
// (report_options.hpp): usage and description.
struct ReportProgram {
    const char* name;
    const char* const* help_lines;
    std::size_t help_count;
};

template <std::size_t N>
constexpr ReportProgram report_program(const char* name, const char* const (&help_lines)[N])
{
    return {name, help_lines, N};
}

// Answers --help, -h or --version in the first place and returns the exit
// status; nothing when the command line asks for the report.
std::optional<int> answer_request(const ReportProgram& program, int argc, const char* const* argv);

// Runs the report for the command line; returns the exit status.
int run_report(const char* program, int argc, const char* const* argv, const ReportForms& forms);

// Writes the figure as SVG to `path` through a temporary file; returns 0,
// or 1 after one line on standard error.  A null path is a missing name.
int write_figure(const char* program, const char* path, const figure::Figure& figure);

}  // namespace report
