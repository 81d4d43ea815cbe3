#include "report_run.hpp"

#include "report_options.hpp"
#include "report_output.hpp"

#include "dn_common/atomic_file.hpp"

#include <cstdio>
#include <string>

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

int run_report(const char* program, int argc, const char* const* argv, const ReportForms& forms)
{
    const Options options = read_options(argc, argv);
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
