/*
 * Reads the measurement files of the probes into plain data structures: BAO distances with their
 * covariance, chronometer values of H, and a rate of change of G. data_rows() cuts a file into
 * fields with line numbers, and small readers then check one field at a time, so that an
 * InputError can name the file and line. A covariance is read after its means, whose count fixes
 * its size. The shipped_ functions find the installed folders and go through the same readers as a
 * user's files.
 */
#include "dn_probes/probes.hpp"

#include "dn_probes/dataset.hpp"

#include "text_fields.hpp"

#include <Eigen/Cholesky>

#include <array>
#include <cmath>
#include <utility>

namespace dn_probes {

namespace {

// The limits of a probe file: its size, the measurements it may hold, and
// the size of their values (far beyond any measured one).
constexpr std::uintmax_t max_file_bytes = 16u << 20;
// This also bounds n * n for a covariance at 10^8, which a 32-bit size still holds.
constexpr std::size_t max_measurements = 10000;
constexpr double max_value = 1e6;
// The square of max_value, as a covariance has the units of a value squared.
constexpr double max_covariance_value = 1e12;
// Tighter than max_value, and applied to the rate and its sigma after the general checks.
constexpr double max_rate_per_year = 1.0;

using detail::where;

// The non-blank, non-comment lines of a text file, split at blanks, with
// their line numbers.
struct Row {
    std::size_t line;
    std::vector<std::string> fields;
};

// The result is never empty and no row in it is without fields, which lets callers use front() on
// both without asking.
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
        // Tested before the line is stored, so 10000 measurements pass and the next data line is
        // refused.
        if (rows.size() == max_measurements)
            throw InputError(where(path, lines.line()) + "more than " +
                             std::to_string(max_measurements) + " measurements");
        std::vector<std::string> fields = detail::split_fields(line, false);
        // A line of nothing but other control characters holds no field.
        if (fields.empty())
            continue;
        rows.push_back({lines.line(), std::move(fields)});
    }
    // Comes before the test for no rows, so that a failed read is reported as such and not as a
    // file without data.
    file.check_read();
    if (rows.empty())
        throw InputError(path + ": no data rows");
    return rows;
}

// The column counts from 0, and the name serves only the messages. This is also where a row with
// too few columns is caught, so callers need only set an upper limit.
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
    // The range is asked for and then negated, so a NaN would fail it as well. The message spells
    // the upper limit out and must follow max_redshift.
    if (!(z > 0.0 && z <= max_redshift))
        throw InputError(where(path, row.line) + "z must lie in (0, 1100], not " +
                         detail::shortest(z));
    return z;
}

// Refuses zero as well as negative numbers: it reads the distances, H and the sigmas, and a sigma
// of zero would leave no finite weight.
double positive_at(const Row& row, std::size_t column, const char* name, const std::string& path)
{
    const double value = number_at(row, column, name, path);
    if (!(value > 0.0))
        throw InputError(where(path, row.line) + name + " must be a normal number > 0, not " +
                         detail::shortest(value));
    return value;
}

// Only the upper limit is tested. Columns that are allowed but not read, such as the fourth of a
// chronometer row, pass without a check.
void require_columns(const Row& row, std::size_t most, const std::string& path)
{
    if (row.fields.size() > most)
        throw InputError(where(path, row.line) + "too many columns (" +
                         std::to_string(row.fields.size()) + ", at most " + std::to_string(most) +
                         ")");
}

// Read in both directions, from name to quantity and back. A new entry also needs the array's size
// and the list in the message of quantity_at() changed.
constexpr std::array<std::pair<const char*, BaoQuantity>, 3> bao_quantities = {{
    {"DM_over_rs", BaoQuantity::DM},
    {"DH_over_rs", BaoQuantity::DH},
    {"DV_over_rs", BaoQuantity::DV},
}};

// The name must match exactly, capitals included.
BaoQuantity quantity_at(const Row& row, const std::string& path)
{
    if (row.fields.size() < 3)
        throw InputError(where(path, row.line) + "too few columns (" +
                         std::to_string(row.fields.size()) + "), expected z value quantity");
    for (const auto& [name, quantity] : bao_quantities)
        if (row.fields[2] == name)
            return quantity;
    throw InputError(where(path, row.line) + "unknown quantity '" +
                     detail::printable(row.fields[2]) +
                     "' (expected DM_over_rs, DH_over_rs or DV_over_rs)");
}

// The n x n values of a covariance with no count before them; the file's
// size is checked before room for them is made.
Eigen::MatrixXd read_square(const std::string& path, std::size_t n)
{
    detail::TextFile file(path, max_file_bytes);
    // The count is held against the file's size first, because n = 10000 would otherwise reserve
    // 10^8 doubles, 800 MB, for a file that may be tiny.
    detail::check_count_fits(path, file.size(), n * n,
                             "a " + std::to_string(n) + " x " + std::to_string(n) + " covariance");
    detail::TokenReader tokens(file.stream(), path);
    std::vector<double> values;
    values.reserve(n * n);
    std::string token;
    std::size_t line = 0;
    while (tokens.next(token, line)) {
        // Stops at the first value too many, so the vector never outgrows what was reserved; too
        // few values show only after the end of the file.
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
    // The values run row by row: for n = 3, values[5] goes to (1, 2). Line breaks in the file play
    // no part in this.
    for (Eigen::Index i = 0; i < size; ++i)
        for (Eigen::Index j = 0; j < size; ++j)
            matrix(i, j) = values[static_cast<std::size_t>(i * size + j)];
    // The order matters: once symmetrize() has run, a lopsided matrix could no longer be told from
    // a good one. The Cholesky test reads just the lower triangle, so it comes after both.
    detail::check_symmetric(matrix, path);
    detail::symmetrize(matrix);
    if (Eigen::LLT<Eigen::MatrixXd>(matrix).info() != Eigen::Success)
        throw InputError(path + ": not positive definite");
    return matrix;
}

}  // namespace

// The other data folders lie beside the one that shipped_data_directory() returns: its last path
// component is replaced, so "/a/data/x" with "desi_dr2_bao" gives "/a/data/desi_dr2_bao".
std::string shipped_folder(const std::string& name)
{
    const std::string pantheon = shipped_data_directory();
    if (pantheon.empty())
        throw InputError("the shipped data folder (share/dn-suite/data) cannot be found");
    const std::size_t slash = pantheon.find_last_of("/\\");
    // A path without a slash is relative to the working directory, hence the ".".
    return (slash == std::string::npos ? std::string(".") : pantheon.substr(0, slash)) + "/" + name;
}

const char* bao_quantity_name(BaoQuantity quantity)
{
    for (const auto& [name, q] : bao_quantities)
        if (q == quantity)
            return name;
    // Reached only for a value that is not in the table.
    return "?";
}

// The vectors run in parallel, and row i of the covariance belongs to measurement i, so the two
// files must list the measurements in the same order.
BaoData read_bao(const std::string& means_path, const std::string& covariance_path)
{
    BaoData data;
    data.source = means_path;
    data.cov_source = covariance_path;
    for (const Row& row : data_rows(means_path)) {
        // The quantity is looked at before the numbers, so a row with fewer than three fields gets
        // the message that names the expected layout.
        const BaoQuantity quantity = quantity_at(row, means_path);
        require_columns(row, 3, means_path);
        data.z.push_back(redshift_at(row, means_path));
        data.value.push_back(positive_at(row, 1, "value", means_path));
        data.quantity.push_back(quantity);
    }
    // Must follow the loop, as the number of means gives the matrix its size.
    data.covariance = read_square(covariance_path, data.z.size());
    return data;
}

ChronometerData read_chronometers(const std::string& path)
{
    ChronometerData data;
    data.source = path;
    for (const Row& row : data_rows(path)) {
        // Three columns are needed and a fourth is accepted, but it is not read.
        require_columns(row, 4, path);
        data.z.push_back(redshift_at(row, path));
        data.H.push_back(positive_at(row, 1, "H", path));
        data.sigma.push_back(positive_at(row, 2, "sigma", path));
    }
    return data;
}

GdotMeasurement read_gdot(const std::string& path)
{
    const std::vector<Row> rows = data_rows(path);
    // As data_rows() never returns an empty list, any other count means at least two rows, and
    // rows[1] is there to name the line of the second.
    if (rows.size() != 1)
        throw InputError(where(path, rows[1].line) + "one measurement only, not " +
                         std::to_string(rows.size()));
    const Row& row = rows.front();
    if (row.fields.front() != "Gdot_over_G")
        throw InputError(where(path, row.line) + "unknown quantity '" +
                         detail::printable(row.fields.front()) + "' (expected Gdot_over_G)");
    // The count is tested first, so that fields[3] exists when it is compared. The unit is
    // required, since a rate in any other would pass as a wrong number.
    if (row.fields.size() < 4 || row.fields[3] != "per_year")
        throw InputError(where(path, row.line) + "the unit must be per_year");
    require_columns(row, 5, path);
    GdotMeasurement m;
    m.source = path;
    m.value = number_at(row, 1, "value", path);
    m.sigma = positive_at(row, 2, "sigma", path);
    // number_at() has let through values up to 1e6; a rate has to stay within 1 per year.
    detail::check_size(m.value, max_rate_per_year, "value", where(path, row.line));
    detail::check_size(m.sigma, max_rate_per_year, "sigma", where(path, row.line));
    return m;
}

// Takes the two numbers from the command line, where no file or line can be named, so the messages
// start with the option.
GdotMeasurement parse_gdot(const std::string& text)
{
    const std::vector<std::string> fields = detail::split_fields(text, true);
    GdotMeasurement m;
    m.source = "--gdot";
    // The count is tested first, which keeps fields[1] in range. The numbers are written straight
    // into m, which is given up if either fails.
    if (fields.size() != 2 || !detail::parse_finite(fields[0], m.value) ||
        !detail::parse_finite(fields[1], m.sigma))
        throw InputError("--gdot: expected VALUE,SIGMA (per year), llr2021 or llr2018, not '" +
                         detail::printable(text) + "'");
    // A subnormal sigma such as 1e-310 is above zero, but its inverse overflows to infinity, so it
    // is refused too.
    if (!(m.sigma > 0.0) || !std::isnormal(m.sigma))
        throw InputError("--gdot: SIGMA must be a normal number > 0, not '" +
                         detail::printable(fields[1]) + "'");
    detail::check_size(m.value, max_rate_per_year, "VALUE", "--gdot: ");
    detail::check_size(m.sigma, max_rate_per_year, "SIGMA", "--gdot: ");
    return m;
}

BaoData shipped_bao()
{
    const std::string folder = shipped_folder("desi_dr2_bao");
    return read_bao(folder + "/" + ShippedNames::bao_means,
                    folder + "/" + ShippedNames::bao_covariance);
}

ChronometerData shipped_chronometers()
{
    return read_chronometers(shipped_folder("cosmic_chronometers") + "/" +
                             ShippedNames::chronometers);
}

namespace {

// One row per name that the option accepts; the file lies in the local_gravity folder.
struct ShippedGdot {
    const char* name;
    const char* file;
    const char* citation;
};

constexpr ShippedGdot shipped_gdots[] = {
    {"llr2021", ShippedNames::gdot, "lunar laser ranging, Biskupek, Mueller and Torre 2021"},
    {"llr2018", "gdot_over_g.txt", "lunar laser ranging, Hofmann and Mueller 2018"},
};

}  // namespace

// True for just the names that shipped_gdot() finds, as both walk the same table.
bool is_shipped_gdot(const std::string& name)
{
    for (const ShippedGdot& g : shipped_gdots)
        if (name == g.name)
            return true;
    return false;
}

GdotMeasurement shipped_gdot(const std::string& name)
{
    for (const ShippedGdot& g : shipped_gdots) {
        if (name != g.name)
            continue;
        // read_gdot() fills the value, sigma and source and leaves the next two fields unset, so
        // they are added here from the table.
        GdotMeasurement m = read_gdot(shipped_folder("local_gravity") + "/" + g.file);
        m.shipped = g.file;
        m.citation = g.citation;
        return m;
    }
    throw InputError("--gdot: no shipped measurement '" + detail::printable(name) +
                     "' (expected llr2021 or llr2018)");
}

}  // namespace dn_probes
