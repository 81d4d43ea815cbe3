/*
 * Turns the probes' text files into checked numbers. data_rows cuts a file into rows of text
 * fields, and the field readers convert one field at a time, using the row's line number to say
 * where a refusal arose. Columns count from 0. A missing column shows only when number_at asks for
 * it, a surplus one only when require_columns is called.
 */
#include "probe_files.hpp"

#include "dn_probes/dataset.hpp"

#include <Eigen/Cholesky>

#include <cmath>
#include <utility>

namespace dn_probes {

namespace detail {

std::vector<Row> data_rows(const std::string& path, Header header)
{
    detail::TextFile file(path, max_file_bytes);
    detail::LineReader lines(file.stream(), path);
    std::vector<Row> rows;
    bool header_seen = false;
    std::string line;
    while (lines.next(line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // Tested before the row is added, so exactly max_measurements rows still pass.
        if (rows.size() == max_measurements)
            throw InputError(where(path, lines.line()) + "more than " +
                             std::to_string(max_measurements) + " measurements");
        std::vector<std::string> fields =
            detail::split_fields(line, line.find(',') != std::string::npos);
        // A line of nothing but other control characters holds no field.
        if (fields.empty())
            continue;
        double number = 0.0;
        // At most one header is skipped, and only ahead of the first row. A second line of words
        // is kept as a row and fails later, when its fields are read as numbers.
        if (header == Header::may_lead && rows.empty() && !header_seen &&
            !detail::parse_finite(fields.front(), number)) {
            header_seen = true;
            continue;
        }
        rows.push_back({lines.line(), std::move(fields)});
    }
    file.check_read();
    // A file holding only comments, or only a header, ends here, so callers may use the first row
    // unchecked.
    if (rows.empty())
        throw InputError(path + ": no data rows");
    return rows;
}

double number_at(const Row& row, std::size_t column, const char* name, const std::string& path)
{
    if (column >= row.fields.size())
        throw InputError(where(path, row.line) + "too few columns (" +
                         std::to_string(row.fields.size()) + "), no " + name);
    // The field must parse before its size is compared with max_value.
    const double value = detail::finite_field(row.fields[column], name, path, row.line);
    detail::check_size(value, max_value, name, where(path, row.line));
    return value;
}

double redshift_at(const Row& row, const std::string& path)
{
    const double z = number_at(row, 0, "z", path);
    if (!in_redshift_domain(z))
        throw InputError(where(path, row.line) + "z must lie in (0, 1100], not " +
                         detail::shortest(z));
    return z;
}

double positive_at(const Row& row, std::size_t column, const char* name, const std::string& path)
{
    const double value = number_at(row, column, name, path);
    if (!(value > 0.0))
        throw InputError(where(path, row.line) + name + " must be a normal number > 0, not " +
                         detail::shortest(value));
    return value;
}

void require_columns(const Row& row, std::size_t most, const std::string& path)
{
    if (row.fields.size() > most)
        throw InputError(where(path, row.line) + "too many columns (" +
                         std::to_string(row.fields.size()) + ", at most " + std::to_string(most) +
                         ")");
}

Eigen::MatrixXd read_square(const std::string& path, std::size_t n)
{
    const Eigen::MatrixXd matrix = read_square_values(
        path, n, {max_file_bytes, double(max_measurements), max_covariance_value, "a covariance"},
        std::to_string(n) + " measurements");
    // The factor itself is discarded; only its success matters. LLT reads just the lower triangle,
    // so this test says nothing about symmetry.
    if (Eigen::LLT<Eigen::MatrixXd>(matrix).info() != Eigen::Success)
        throw InputError(path + ": not positive definite");
    return matrix;
}

// The folder `name` beside the shipped supernovae's folder.
std::string shipped_folder(const std::string& name)
{
    const std::string pantheon = shipped_data_directory();
    if (pantheon.empty())
        throw InputError("the shipped data folder (share/dn-suite/data) cannot be found");
    // Replaces the last path component: "a/b" with name "c" gives "a/c", and a bare "b" gives
    // "./c". Both kinds of slash count as separators.
    const std::size_t slash = pantheon.find_last_of("/\\");
    return (slash == std::string::npos ? std::string(".") : pantheon.substr(0, slash)) + "/" + name;
}

}  // namespace detail

}  // namespace dn_probes
