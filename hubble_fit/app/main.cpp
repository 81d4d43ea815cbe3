// hubble_fit: flat LambdaCDM and both editions of the dn_model cosmology
// fitted to supernova distances, with the absolute magnitude M
// marginalised, compared by chi^2, AIC and BIC.  The fitting itself is the
// sn_fit library; this file reads the command line and writes the outputs.
#include "options.hpp"
#include "outputs.hpp"

#include "sn_fit/comparison.hpp"

#include "dn_common/atomic_file.hpp"
#include "dn_common/checked_writer.hpp"
#include "program_info.hpp"

#include <cstdio>
#include <string>

namespace {

constexpr const char* program_name = "hubble_fit";

// --help: one entry per printed line.
constexpr const char* help_text[] = {
    "Usage: hubble_fit [OPTION]... [DATA [COVARIANCE]]",
    "       hubble_fit --help | --version",
    "Fit flat LambdaCDM and both editions of the D_n cosmology (each at its",
    "stored record and refitted) to supernova distances, with the absolute",
    "magnitude M marginalised analytically, and compare them by chi^2, AIC and",
    "BIC.  With no files it reads the shipped Pantheon compilation in 40",
    "redshift bins with its systematic covariance.",
    "",
    "Files:",
    "  DATA        a table with a header row, whitespace- or comma-separated;",
    "              by default its columns zcmb, zhel, mb and dmb are read (the",
    "              lcparam format); see --columns",
    "  COVARIANCE  the count N, then the N x N values row by row; added to",
    "              diag(err^2).  Without it the errors alone are used.",
    "",
    "Options:",
    "  -h, --help      print this help and exit",
    "      --version   print the program name and version and exit",
    "      --free NAMES",
    "                  the record fields to refit, separated by commas; each",
    "                  edition refits those its record has (default beta,gamma:",
    "                  the distances depend on alpha, beta and gamma only through",
    "                  alpha + beta and gamma * alpha)",
    "      --columns MAP",
    "                  the header names of the columns read, as",
    "                  z=NAME,zhel=NAME,mu=NAME,err=NAME (any of them; zhel",
    "                  defaults to the z column when z is named)",
    "      --json FILE write the results as one JSON document to FILE; with",
    "                  FILE '-' to standard output instead of the table",
    "      --plot FILE draw the Hubble diagram with the best-fit curves and the",
    "                  residuals against flat LambdaCDM into FILE (SVG)",
    "--help, -h and --version count only as the first argument.",
    "",
    "M and H0 cannot be told apart: M is reported for H0 = 70 km/s/Mpc.",
    "FILEs are written through a temporary file beside them that replaces them",
    "only when complete.",
    "",
    "Exit status:",
    "  0  every output was written",
    "  1  bad input (a file, a row, a field, an option), a free set the data",
    "     cannot determine, a fit that does not converge, or an output that",
    "     could not be written (one line on standard error)",
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
    return 1;
}

// Writes the text to the file through a temporary file beside it; returns
// 0, or 1 after one line on standard error.
int write_file(const std::string& path, const std::string& text)
{
    dn::AtomicFile file(path, dn::process_temporary_name(path), dn::AtomicFile::Mode::binary);
    file.out().write(text.data(), text.size());
    if (!file.commit())
        return fail("cannot write " + path + ": " + file.reason());
    return 0;
}

sn_fit::Dataset dataset_of(const hubble_fit::Options& options)
{
    if (options.data.empty())
        return sn_fit::shipped_binned_dataset();
    sn_fit::ColumnMap columns;
    if (options.columns_given)
        columns = sn_fit::parse_columns(options.columns);
    sn_fit::Table table = sn_fit::read_table(options.data, columns);
    if (options.covariance.empty())
        return sn_fit::Dataset(std::move(table));
    const Eigen::MatrixXd systematic = sn_fit::read_covariance(options.covariance);
    return sn_fit::Dataset(std::move(table), &systematic, options.covariance);
}

int run(const hubble_fit::Options& options)
{
    const sn_fit::Dataset data = dataset_of(options);
    const std::vector<sn_fit::ComparedModel> rows = sn_fit::compare_models(
        data, options.free_given ? sn_fit::parse_free(options.free) : std::vector<std::string>{});
    // Every output is made before the first is written, so that a failure
    // leaves nothing half-done.
    const hubble_fit::DataNames names =
        options.data.empty()
            ? hubble_fit::DataNames{"the shipped lcparam_DS17f.txt (Pantheon, 40 bins)",
                                    "the shipped sys_DS17f.txt"}
            : hubble_fit::DataNames{options.data, options.covariance};
    const std::string json =
        options.json.empty() ? std::string() : hubble_fit::json_text(names, data, rows);
    const std::string svg = options.plot.empty()
                                ? std::string()
                                : figure::to_svg(hubble_fit::hubble_diagram(data, rows));
    int status = 0;
    if (options.json != "-") {
        dn::CheckedWriter out(stdout);
        const std::string table = hubble_fit::table_text(names, data, rows);
        out.write(table.data(), table.size());
        status |= out.finish(program_name);
    }
    if (options.json == "-") {
        dn::CheckedWriter out(stdout);
        out.write(json.data(), json.size());
        status |= out.finish(program_name);
    } else if (!options.json.empty()) {
        status |= write_file(options.json, json);
    }
    if (!options.plot.empty())
        status |= write_file(options.plot, svg);
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto request = program_info::request_of(argc, argv);
        request != program_info::Request::none)
        return program_info::answer(request, program_name, help_text);
    try {
        return run(hubble_fit::read_options(argc, argv));
    } catch (const sn_fit::InputError& error) {
        return fail(error.what());
    }
}
