/*
 * Reads text tables of redshifts, magnitudes and errors, and the covariance matrices that belong
 * to them, refusing rows outside fixed ranges. parse_columns turns the user's column names into a
 * ColumnMap; read_table finds those columns once in the header, then splits, selects, converts and
 * checks line by line. The same row check serves tables made elsewhere, through check_row and
 * check_table. read_columns applies the same selection but keeps each field as text. A table also
 * records how many rows its file had and which were kept, and read_covariance relies on that to
 * know the size of matrix to expect.
 */
#include "dn_probes/dataset.hpp"

#include "dn_probes/row_selection.hpp"

#include "text_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace dn_probes {

namespace {

// One of the four columns: its key in --columns, where its name is kept in
// a ColumnMap, and where its values go in a Table.
struct ColumnKey {
    // Also the name that the error messages about a bad number give to the field.
    const char* key;
    std::string ColumnMap::*name;
    std::vector<double> Table::*values;
};

// The `index` array of read_table runs parallel to this one, so a fifth column means a new size in
// both.
constexpr std::array<ColumnKey, 4> column_keys = {{
    {"z", &ColumnMap::z, &Table::z},
    {"zhel", &ColumnMap::zhel, &Table::zhel},
    {"mu", &ColumnMap::mu, &Table::mu},
    {"err", &ColumnMap::err, &Table::err},
}};

using detail::where;

// The header's column names: comma-separated when the line holds a comma,
// else whitespace-separated; a leading '#' is dropped.
std::vector<std::string> header_names(std::string line, bool& comma_separated)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line[start] == '#')
        line.erase(0, start + 1);
    // Decided on the header alone; the data lines are then split the same way, whatever they hold.
    comma_separated = line.find(',') != std::string::npos;
    return detail::split_fields(line, comma_separated);
}

// The one column of that name; a name the header holds twice is ambiguous.
std::size_t column_of(const std::vector<std::string>& names, const std::string& name,
                      const std::string& path, std::size_t line)
{
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        std::string header;
        for (const std::string& n : names)
            header += (header.empty() ? "" : ", ") + detail::printable(n);
        throw InputError::with_columns_advice(
            path + ":" + std::to_string(line),
            "no column named '" + detail::printable(name) + "' in the header",
            " (the header has " + header + ")");
    }
    // The search goes on after the first hit. For "z mu z" and the name z, the message gives
    // fields 1 and 3, counted from one, while the returned index counts from zero.
    const auto again = std::find(it + 1, names.end(), name);
    if (again != names.end())
        throw InputError(where(path, line) + "the header names column '" + detail::printable(name) +
                         "' twice (fields " + std::to_string(it - names.begin() + 1) + " and " +
                         std::to_string(again - names.begin() + 1) + ")");
    return static_cast<std::size_t>(it - names.begin());
}

bool skipped(const std::string& line)
{
    // The '\r' makes a blank line of a file with CRLF line ends count as blank.
    const std::size_t start = line.find_first_not_of(" \t\r");
    return start == std::string::npos || line[start] == '#';
}

}  // namespace

void check_redshift(double z, const std::string& at)
{
    if (!in_redshift_domain(z))
        throw InputError(at + "z = " + detail::shortest(z) +
                         " is outside 0 < z <= " + detail::shortest(max_redshift));
}

namespace {

// check_row with the prefix of its messages made only for a message.
template <typename At>
void check_row_at(const Table& table, std::size_t i, const At& at, CovarianceKind kind)
{
    const double z = table.z[i];
    const double zhel = table.zhel[i];
    const double mu = table.mu[i];
    const double err = table.err[i];
    const auto range = [&](const char* name, double value, const char* low, double lower,
                           double upper) {
        return InputError(at() + name + " must be " + low + " " + detail::shortest(lower) +
                          " and <= " + detail::shortest(upper) + ", not " +
                          detail::shortest(value));
    };
    // Comes first, so that the range messages below always have a finite number to print.
    for (const double value : {z, zhel, mu, err})
        if (!std::isfinite(value))
            throw InputError(at() + "a value that is not a finite number (" +
                             detail::shortest(value) + ")");
    if (!(z >= min_row_redshift && z <= max_redshift))
        throw range("z", z, ">=", min_row_redshift, max_redshift);
    // zhel may be negative, unlike z, but staying above -0.5 keeps 1 + zhel above 0.5.
    if (!(zhel > -0.5 && zhel <= max_redshift))
        throw range("zhel", zhel, ">", -0.5, max_redshift);
    if (detail::subnormal(zhel))
        throw InputError(at() + "zhel is subnormal (" + detail::shortest(zhel) +
                         "), which no measured value is");
    // The limits are tested here first so that at() builds its prefix only for a mu that is
    // subnormal or too large, not for every row.
    if (detail::subnormal(mu) || !(std::fabs(mu) <= max_magnitude))
        detail::check_size(mu, max_magnitude, "mu", at());
    // An err of exactly 0 passes only with a total covariance; for the other kinds min_error is
    // the floor.
    const double least_error = kind == CovarianceKind::total ? 0.0 : min_error;
    if (!(err >= least_error && err <= max_error))
        throw range("err", err, ">=", least_error, max_error);
}

}  // namespace

void check_row(const Table& table, std::size_t i, const std::string& at, CovarianceKind kind)
{
    check_row_at(
        table, i, [&] { return at; }, kind);
}

// For a table that did not come through read_table. Messages name the table's source and count
// rows from one, as there are no file lines to point to.
void check_table(const Table& table, CovarianceKind kind)
{
    // The lengths are compared before any row is looked at, because check_row_at indexes all four
    // columns without a bounds check.
    const std::size_t n = table.z.size();
    if (n == 0 || table.zhel.size() != n || table.mu.size() != n || table.err.size() != n)
        throw InputError(table.source +
                         ": z, zhel, mu and err must be of one length, at least 1"
                         " (not " +
                         std::to_string(n) + ", " + std::to_string(table.zhel.size()) + ", " +
                         std::to_string(table.mu.size()) + ", " + std::to_string(table.err.size()) +
                         ")");
    // The prefix of a message is made only for a message.
    for (std::size_t i = 0; i < n; ++i)
        check_row_at(
            table, i, [&] { return table.source + ": row " + std::to_string(i + 1) + ": "; }, kind);
}

// Reads text such as "z=zCMB,mu=MU". A column that is not named keeps the default name of
// ColumnMap.
ColumnMap parse_columns(const std::string& text)
{
    ColumnMap map;
    std::vector<std::string> named;
    for (const std::string& item : detail::split_fields(text, true)) {
        // Only the first '=' splits the item, so "mu=a=b" asks for a column called "a=b". With no
        // '=' the key is the whole item: "foo" is reported as an unknown name, "mu" as lacking a
        // column.
        const std::size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const auto it = std::find_if(column_keys.begin(), column_keys.end(),
                                     [&](const ColumnKey& c) { return key == c.key; });
        if (it == column_keys.end())
            throw InputError(
                InputError::Subject::column_map, {},
                "unknown name '" + detail::printable(key) + "' (expected z, zhel, mu, err)");
        if (eq == std::string::npos || eq + 1 == item.size())
            throw InputError(InputError::Subject::column_map, {},
                             "no column name after '" + key + "='");
        if (std::find(named.begin(), named.end(), key) != named.end())
            throw InputError(InputError::Subject::column_map, {}, "'" + key + "' is given twice");
        named.push_back(key);
        map.*(it->name) = item.substr(eq + 1);
    }
    const auto given = [&](const char* key) {
        return std::find(named.begin(), named.end(), key) != named.end();
    };
    // Naming only z points zhel at the same column, since the default zhel name may not exist in
    // that file: "z=zCMB" sets both to zCMB. An explicit zhel wins, in whichever order the two are
    // given.
    if (given("z") && !given("zhel"))
        map.zhel = map.z;
    return map;
}

Table read_table(const std::string& path, const ColumnMap& columns)
{
    return read_table(path, columns, RowSelection{});
}

// Stops at the first bad line with an InputError, so a caller gets a whole table or none. Only
// rows that pass the selection are converted and checked.
Table read_table(const std::string& path, const ColumnMap& columns, const RowSelection& selection,
                 CovarianceKind kind)
{
    detail::TextFile file(path);
    detail::LineReader lines(file.stream(), path);
    Table table;
    table.source = path;
    std::string line;
    std::vector<std::string_view> fields;
    bool have_header = false;
    bool comma_separated = false;
    std::array<std::size_t, 4> index{};
    std::vector<std::size_t> condition_index;
    // One more than the highest column in use, conditions included: indices 0, 2, 5 and 3 make it
    // 6. A line with fewer fields is refused, while missing fields beyond that do no harm.
    std::size_t needed = 0;
    while (lines.next(line)) {
        const std::size_t number = lines.line();
        // The first line that is not blank is the header, even when it starts with '#'. That is
        // why this comes before the skipped() test, which would drop such a header as a comment.
        if (!have_header) {
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            const std::vector<std::string> names = header_names(line, comma_separated);
            for (std::size_t c = 0; c < column_keys.size(); ++c) {
                index[c] = column_of(names, columns.*(column_keys[c].name), path, number);
                needed = std::max(needed, index[c] + 1);
            }
            for (const Condition& condition : selection.conditions) {
                condition_index.push_back(column_of(names, condition.column, path, number));
                needed = std::max(needed, condition_index.back() + 1);
            }
            have_header = true;
            continue;
        }
        if (skipped(line))
            continue;
        // The fields are string views and own no text, so all that is kept of them is converted or
        // copied before the next line is read.
        detail::split_fields(line, comma_separated, fields, needed);
        if (fields.size() < needed)
            throw InputError(where(path, number) + "too few columns (" +
                             std::to_string(fields.size()) + ", need " + std::to_string(needed) +
                             ")");
        // Counted before the conditions are applied, so `row` is the place among all data rows of
        // the file. Of five rows with the second and fourth dropped, rows_read ends at 5 and
        // kept_rows at 0, 2, 4.
        const std::size_t row = table.rows_read++;
        bool kept = true;
        for (std::size_t c = 0; c < condition_index.size() && kept; ++c)
            kept = holds(selection.conditions[c], std::string(fields[condition_index[c]]));
        // A row left out is never converted, so an unreadable number in it does not stop the
        // reading.
        if (!kept)
            continue;
        // Without a selection kept_rows stays empty, and read_covariance_of takes that to mean
        // that every row was kept.
        if (!selection.empty())
            table.kept_rows.push_back(row);
        for (std::size_t c = 0; c < column_keys.size(); ++c)
            (table.*(column_keys[c].values))
                .push_back(
                    detail::finite_field(fields[index[c]], column_keys[c].key, path, number));
        // The row has to be in the table before it can be checked; size() - 1 is the one just
        // added.
        check_row_at(
            table, table.z.size() - 1, [&] { return where(path, number); }, kind);
    }
    // Comes before the tests for an empty result, so that a failed read is not reported as a file
    // without header or rows.
    file.check_read();
    for (const ColumnKey& column : column_keys)
        (table.*(column.values)).shrink_to_fit();
    table.kept_rows.shrink_to_fit();
    if (!have_header)
        throw InputError(path + ": no header row");
    // rows_read tells a file without data from a selection that dropped everything.
    if (table.z.empty())
        throw InputError(path + (table.rows_read == 0 ? ": no data rows"
                                                      : ": no row is left by --where and --zmin"));
    return table;
}

// Returns every column as text, fields[column][row], with no number conversion or range check. A
// header with no rows after it is accepted here, unlike in read_table.
TableColumns read_columns(const std::string& path, const RowSelection& selection)
{
    detail::TextFile file(path);
    detail::LineReader lines(file.stream(), path);
    TableColumns table;
    table.source = path;
    std::string line;
    bool have_header = false;
    bool comma_separated = false;
    std::vector<std::size_t> condition_index;
    while (lines.next(line)) {
        const std::size_t number = lines.line();
        if (!have_header) {
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            table.names = header_names(line, comma_separated);
            table.fields.resize(table.names.size());
            // Only the columns that conditions use are looked up, so a name repeated elsewhere in
            // the header passes.
            for (const Condition& condition : selection.conditions)
                condition_index.push_back(column_of(table.names, condition.column, path, number));
            have_header = true;
            continue;
        }
        if (skipped(line))
            continue;
        std::vector<std::string> fields = detail::split_fields(line, comma_separated);
        bool kept = true;
        for (std::size_t c = 0; c < condition_index.size() && kept; ++c) {
            // A short line is an error only when a condition needs the missing field; otherwise it
            // is padded below.
            if (condition_index[c] >= fields.size())
                throw InputError(where(path, number) + "too few columns (" +
                                 std::to_string(fields.size()) + ", need " +
                                 std::to_string(condition_index[c] + 1) + ")");
            kept = holds(selection.conditions[c], fields[condition_index[c]]);
        }
        if (!kept)
            continue;
        // Under a header of three names, a line of two fields gets an empty third, and a line of
        // five keeps its first three. This keeps all columns equally long, so one index means the
        // same row in each.
        fields.resize(std::max(fields.size(), table.names.size()));
        for (std::size_t c = 0; c < table.names.size(); ++c)
            table.fields[c].push_back(std::move(fields[c]));
    }
    file.check_read();
    if (!have_header)
        throw InputError(path + ": no header row");
    return table;
}

namespace {

Eigen::MatrixXd read_covariance_of(const std::string& path, const Table* table)
{
    // One row and column per row of the table's file, checked before any
    // room is made (a pipe has no size to check the count against).
    const bool selected = table != nullptr && !table->kept_rows.empty();
    // The covariance file describes the whole data file, so with five rows read and three kept a 5
    // x 5 matrix is expected, not 3 x 3. Without a table, 0 stands for no count to hold the file
    // to.
    const std::size_t rows = selected ? table->rows_read : table != nullptr ? table->z.size() : 0;
    Eigen::MatrixXd matrix = detail::read_square_values(
        path, rows, {0, max_covariance_count, max_covariance, ""},
        table == nullptr ? std::string()
                         : "the " + std::to_string(rows) + " rows of " + table->source +
                               (selected ? " (before --where and --zmin)" : ""));
    // The matrix goes back at the file's full size; after a selection, the caller still has to
    // pick out the rows and columns in kept_rows.
    detail::symmetrize(matrix);
    return matrix;
}

}  // namespace

// With no table to compare with, a matrix that belongs to other data is not noticed here; the
// overload below ties the count to the table's rows.
Eigen::MatrixXd read_covariance(const std::string& path)
{
    return read_covariance_of(path, nullptr);
}

Eigen::MatrixXd read_covariance(const std::string& path, const Table& table)
{
    return read_covariance_of(path, &table);
}

}  // namespace dn_probes
