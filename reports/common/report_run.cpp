#include "report_run.hpp"

#include "report_options.hpp"
#include "report_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace report {

int write_figure(const char* program, const char* path, const figure::Figure& figure)
{
    if (path == nullptr) {
        std::fprintf(stderr, "%s: --plot needs a file name\n", program);
        return 1;
    }
    const std::string svg = figure::to_svg(figure);
    const std::string temporary = std::string(path) + ".tmp";
    errno = 0;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (file != nullptr && std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno != 0 ? errno : EIO;
    }
    if (ok && std::rename(temporary.c_str(), path) != 0) {
        ok = false;
        error = errno != 0 ? errno : EIO;
    }
    if (!ok) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, std::strerror(error));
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
