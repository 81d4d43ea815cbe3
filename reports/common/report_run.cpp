#include "report_run.hpp"

#include "report_options.hpp"
#include "report_output.hpp"

#include "dn_common/atomic_file.hpp"
#include "program_info.hpp"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace report {

int write_figure(const char* program, const char* path, const figure::Figure& figure)
{
    if (path == nullptr) {
        std::fprintf(stderr, "%s: --plot needs a file name\n", program);
        return 1;
    }
    const std::string svg = figure::to_svg(figure);
    dn::AtomicFile file(path, dn::process_temporary_name(path), dn::AtomicFile::Mode::binary);
    file.out().write(svg.data(), svg.size());
    if (!file.commit()) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, file.reason().c_str());
        return 1;
    }
    return 0;
}

namespace {

int answer_help(const ReportProgram& program)
{
    std::vector<const char*> help(program.help_lines, program.help_lines + program.help_count);
    help.insert(help.end(), std::begin(options_help), std::end(options_help));
    return program_info::print_lines(program.name, help.data(), help.size());
}

}  // namespace

std::optional<int> answer_request(const ReportProgram& program, int argc, const char* const* argv)
{
    switch (program_info::request_of(argc, argv)) {
        case program_info::Request::help:
            return answer_help(program);
        case program_info::Request::version:
            return program_info::print_version(program.name);
        case program_info::Request::none:
            break;
    }
    return std::nullopt;
}

int run_report(const char* program, int argc, const char* const* argv, const ReportForms& forms)
{
    const Options options = read_options(argc, argv);
    for (const std::string& warning : options.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", program, warning.c_str());
    }
    if (options.json) {
        format("%s", json_text(forms.data()).c_str());
    } else {
        forms.print_text();
    }
    const int figure_status =
        options.plot ? write_figure(program, options.plot_file, forms.figure()) : 0;
    const int output_status = finish_report(program);
    return figure_status != 0 ? figure_status : output_status;
}

}  // namespace report
