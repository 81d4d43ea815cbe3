// What the readers of the probes' files share: the rows of a text file, its
// fields as numbers in their ranges, a covariance, and the shipped data's
// folders.  Every reader throws InputError ("FILE:LINE: reason").
#pragma once

#include "dn_probes/input_error.hpp"

#include "text_fields.hpp"

#include <Eigen/Core>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dn_probes::detail {

// The limits of a probe file: its size, the measurements it may hold, and
// the size of their values (far beyond any measured one).
constexpr std::uintmax_t max_file_bytes = 16u << 20;
constexpr std::size_t max_measurements = 10000;
constexpr double max_value = 1e6;
constexpr double max_covariance_value = 1e12;
constexpr double max_rate_per_year = 1.0;

// The non-blank, non-comment lines of a text file, split at commas where
// the line holds one, else at blanks, with their line numbers.
struct Row {
    std::size_t line;
    std::vector<std::string> fields;
};

// Whether the first row may be a header (its first field not a number),
// which is then skipped.
enum class Header { none, may_lead };

std::vector<Row> data_rows(const std::string& path, Header header = Header::none);

// read(), its refusals ending in " (expected FORMAT)".
template <typename Read>
auto naming_format(const char* format, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const InputError& error) {
        throw InputError(std::string(error.what()) + " (expected " + format + ")");
    }
}

// Field `column` of the row as a finite number within max_value.
double number_at(const Row& row, std::size_t column, const char* name, const std::string& path);
// Field 0 as a redshift of the distances' domain.
double redshift_at(const Row& row, const std::string& path);
// Field `column` as a number > 0.
double positive_at(const Row& row, std::size_t column, const char* name, const std::string& path);
void require_columns(const Row& row, std::size_t most, const std::string& path);

// The n x n values of a covariance, the count n before them or not
// (read_square_values), symmetric and positive definite.
Eigen::MatrixXd read_square(const std::string& path, std::size_t n);

// The folder `name` beside the shipped supernovae's folder.
std::string shipped_folder(const std::string& name);

}  // namespace dn_probes::detail
