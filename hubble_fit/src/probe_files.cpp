#include "probe_files.hpp"

#include "dn_probes/dataset.hpp"

#include <Eigen/Cholesky>

#include <cmath>
#include <utility>

namespace dn_probes {

namespace detail {

std::vector<Row> data_rows(const std::string& path)
{
    detail::TextFile file(path, max_file_bytes);
    detail::LineReader lines(file.stream(), path);
    std::vector<Row> rows;
    std::string line;
    while (lines.next(line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (rows.size() == max_measurements)
            throw InputError(where(path, lines.line()) + "more than " +
                             std::to_string(max_measurements) + " measurements");
        std::vector<std::string> fields = detail::split_fields(line, false);
        // A line of nothing but other control characters holds no field.
        if (fields.empty())
            continue;
        rows.push_back({lines.line(), std::move(fields)});
    }
    file.check_read();
    if (rows.empty())
        throw InputError(path + ": no data rows");
    return rows;
}

double number_at(const Row& row, std::size_t column, const char* name, const std::string& path)
{
    if (column >= row.fields.size())
        throw InputError(where(path, row.line) + "too few columns (" +
                         std::to_string(row.fields.size()) + "), no " + name);
    const double value = detail::finite_field(row.fields[column], name, path, row.line);
    detail::check_size(value, max_value, name, where(path, row.line));
    return value;
}

double redshift_at(const Row& row, const std::string& path)
{
    const double z = number_at(row, 0, "z", path);
    if (!(z > 0.0 && z <= max_redshift))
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

// The n x n values of a covariance with no count before them; the file's
// size is checked before room for them is made.
Eigen::MatrixXd read_square(const std::string& path, std::size_t n)
{
    detail::TextFile file(path, max_file_bytes);
    detail::check_count_fits(path, file.size(), n * n,
                             "a " + std::to_string(n) + " x " + std::to_string(n) + " covariance");
    detail::TokenReader tokens(file.stream(), path);
    std::vector<double> values;
    values.reserve(n * n);
    std::string token;
    std::size_t line = 0;
    while (tokens.next(token, line)) {
        if (values.size() == n * n)
            throw InputError(where(path, line) + "more than the " + std::to_string(n * n) +
                             " values of a " + std::to_string(n) + " x " + std::to_string(n) +
                             " covariance (one row and column per measurement)");
        const double value = detail::finite_field(token, "a covariance", path, line);
        detail::check_size(value, max_covariance_value, "a covariance", where(path, line));
        values.push_back(value);
    }
    file.check_read();
    if (values.size() != n * n)
        throw InputError(path + ": holds " + std::to_string(values.size()) + " values, where " +
                         std::to_string(n) + " measurements need " + std::to_string(n * n));
    const auto size = static_cast<Eigen::Index>(n);
    Eigen::MatrixXd matrix(size, size);
    for (Eigen::Index i = 0; i < size; ++i)
        for (Eigen::Index j = 0; j < size; ++j)
            matrix(i, j) = values[static_cast<std::size_t>(i * size + j)];
    detail::check_symmetric(matrix, path);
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
    const std::size_t slash = pantheon.find_last_of("/\\");
    return (slash == std::string::npos ? std::string(".") : pantheon.substr(0, slash)) + "/" + name;
}

}  // namespace detail

}  // namespace dn_probes
