/*
 * Runs one report from parsed options to exit status. JSON and SVG are built in memory first, then
 * the named files are written, then standard output gets either the JSON or the text. A failure
 * over the files is kept in status and does not stop standard output.
 */
#include "report_run.hpp"

#include "report_output.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace report {

int run_report(const dn::cli::Program& program, int argc, const char* const* argv,
               const ReportForms& forms, dn::CheckedWriter& out)
{
    const Options options = read_options(argc, argv);
    for (const std::string& warning : options.warnings)
        dn::cli::warn(program, warning);

    // Every output is made before the first is written.
    const std::string json = options.json ? json_text(forms.data()) : std::string();
    const std::string svg = options.plot && options.plot_file != nullptr
                                ? figure::to_svg(forms.figure())
                                : std::string();
    int status = 0;
    // Entries point at json and svg, which must therefore live until write_files returns.
    std::vector<dn::cli::FileOutput> files;
    if (options.json_file != nullptr)
        files.push_back({options.json_file, &json});
    if (options.plot && options.plot_file == nullptr)
        status = dn::cli::fail(program, "--plot needs a file name");
    else if (options.plot)
        files.push_back({options.plot_file, &svg});
    if (status == 0 && files.size() == 2) {
        // With two entries, the push order above makes files[0] the JSON and files[1] the figure.
        const std::string clash =
            dn::cli::output_clash({}, {{"--json", files[0].path}, {"--plot", files[1].path}});
        if (!clash.empty())
            status = dn::cli::fail(program, clash);
    }
    if (status == 0)
        status = dn::cli::write_files(program, files);

    if (options.json && options.json_file == nullptr) {
        out.write(json.data(), json.size());
    } else {
        const OutputScope scope(out);
        forms.print_text();
    }
    const int output_status = out.finish(program.name);
    // A file failure outranks the writer's own status, but finish has run either way.
    return status != 0 ? status : output_status;
}

}  // namespace report
