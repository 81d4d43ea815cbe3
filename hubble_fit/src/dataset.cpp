#include "sn_fit/dataset.hpp"

#include "sn_fit/row_selection.hpp"

#include "text_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <utility>

namespace sn_fit {

namespace {

// One of the four columns: its key in --columns, where its name is kept in
// a ColumnMap, and where its values go in a Table.
struct ColumnKey {
    const char* key;
    std::string ColumnMap::*name;
    std::vector<double> Table::*values;
};

constexpr std::array<ColumnKey, 4> column_keys = {{
    {"z", &ColumnMap::z, &Table::z},
    {"zhel", &ColumnMap::zhel, &Table::zhel},
    {"mu", &ColumnMap::mu, &Table::mu},
    {"err", &ColumnMap::err, &Table::err},
}};

std::string where(const std::string& path, std::size_t line)
{
    return path + ":" + std::to_string(line) + ": ";
}

// The header's column names: comma-separated when the line holds a comma,
// else whitespace-separated; a leading '#' is dropped.
std::vector<std::string> header_names(std::string line, bool& comma_separated)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line[start] == '#')
        line.erase(0, start + 1);
    comma_separated = line.find(',') != std::string::npos;
    return detail::split_fields(line, comma_separated);
}

std::size_t column_of(const std::vector<std::string>& names, const std::string& name,
                      const std::string& path, std::size_t line)
{
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        std::string header;
        for (const std::string& n : names)
            header += (header.empty() ? "" : ", ") + n;
        throw InputError(where(path, line) + "no column named '" + name +
                         "' in the header; name the columns with --columns (the header has " +
                         header + ")");
    }
    return static_cast<std::size_t>(it - names.begin());
}

// The range each value must lie in, checked after the row is read.
void check_row(const Table& table, const std::string& path, std::size_t line)
{
    const std::size_t i = table.z.size() - 1;
    if (!(table.z[i] > 0.0))
        throw InputError(where(path, line) + "z must be > 0, not " + detail::shortest(table.z[i]));
    if (!(table.zhel[i] > -1.0))
        throw InputError(where(path, line) + "zhel must be > -1, not " +
                         detail::shortest(table.zhel[i]));
    if (!(table.err[i] > 0.0))
        throw InputError(where(path, line) + "err must be > 0, not " +
                         detail::shortest(table.err[i]));
}

bool skipped(const std::string& line)
{
    const std::size_t start = line.find_first_not_of(" \t\r");
    return start == std::string::npos || line[start] == '#';
}

}  // namespace

ColumnMap parse_columns(const std::string& text)
{
    ColumnMap map;
    bool z_named = false;
    bool zhel_named = false;
    for (const std::string& item : detail::split_fields(text, true)) {
        const std::size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const auto it = std::find_if(column_keys.begin(), column_keys.end(),
                                     [&](const ColumnKey& c) { return key == c.key; });
        if (it == column_keys.end())
            throw InputError("--columns: unknown name '" + key + "' (expected z, zhel, mu, err)");
        if (eq == std::string::npos || eq + 1 == item.size())
            throw InputError("--columns: no column name after '" + key + "='");
        map.*(it->name) = item.substr(eq + 1);
        z_named = z_named || key == "z";
        zhel_named = zhel_named || key == "zhel";
    }
    if (z_named && !zhel_named)
        map.zhel = map.z;
    return map;
}

Table read_table(const std::string& path, const ColumnMap& columns)
{
    return read_table(path, columns, RowSelection{});
}

Table read_table(const std::string& path, const ColumnMap& columns, const RowSelection& selection)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": cannot open: " + detail::system_reason());
    Table table;
    table.source = path;
    std::string line;
    std::size_t number = 0;
    bool have_header = false;
    bool comma_separated = false;
    std::array<std::size_t, 4> index{};
    std::vector<std::size_t> condition_index;
    std::size_t needed = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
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
        const std::vector<std::string> fields = detail::split_fields(line, comma_separated);
        if (fields.size() < needed)
            throw InputError(where(path, number) + "too few columns (" +
                             std::to_string(fields.size()) + ", need " + std::to_string(needed) +
                             ")");
        const std::size_t row = table.rows_read++;
        bool kept = true;
        for (std::size_t c = 0; c < condition_index.size() && kept; ++c)
            kept = holds(selection.conditions[c], fields[condition_index[c]]);
        if (!kept)
            continue;
        if (!selection.empty())
            table.kept_rows.push_back(row);
        for (std::size_t c = 0; c < column_keys.size(); ++c) {
            double value = 0.0;
            if (!detail::parse_finite(fields[index[c]], value))
                throw InputError(where(path, number) + column_keys[c].key +
                                 " is not a finite number: '" + fields[index[c]] + "'");
            (table.*(column_keys[c].values)).push_back(value);
        }
        check_row(table, path, number);
    }
    if (in.bad())
        throw InputError(path + ": cannot read: " + detail::system_reason());
    if (!have_header)
        throw InputError(path + ": no header row");
    if (table.z.empty())
        throw InputError(path + (table.rows_read == 0 ? ": no data rows"
                                                      : ": no row is left by --where and --zmin"));
    return table;
}

Eigen::MatrixXd read_covariance(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw InputError(path + ": cannot open: " + detail::system_reason());
    detail::TokenReader tokens(in);
    std::string token;
    std::size_t line = 0;
    if (!tokens.next(token, line))
        throw InputError(path + ": empty, expected the count N");
    double count = 0.0;
    if (!detail::parse_finite(token, count) || count < 1.0 || count != std::floor(count) ||
        count > 100000.0)
        throw InputError(where(path, line) + "the count must be a whole number >= 1, not '" +
                         token + "'");
    const auto n = static_cast<Eigen::Index>(count);
    Eigen::MatrixXd matrix(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = 0; j < n; ++j) {
            if (!tokens.next(token, line))
                throw InputError(path + ": ends after " + std::to_string(i * n + j) + " of the " +
                                 std::to_string(n * n) + " values");
            double value = 0.0;
            if (!detail::parse_finite(token, value))
                throw InputError(where(path, line) + "not a finite number: '" + token + "'");
            matrix(i, j) = value;
        }
    }
    if (tokens.next(token, line))
        throw InputError(where(path, line) + "more than the " + std::to_string(n * n) +
                         " values of an " + std::to_string(n) + " x " + std::to_string(n) +
                         " matrix");
    if (in.bad())
        throw InputError(path + ": cannot read: " + detail::system_reason());
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < i; ++j)
            if (matrix(i, j) != matrix(j, i))
                throw InputError(path + ": not symmetric: row " + std::to_string(i + 1) +
                                 ", column " + std::to_string(j + 1) + " holds " +
                                 detail::shortest(matrix(i, j)) + ", its mirror " +
                                 detail::shortest(matrix(j, i)));
    return matrix;
}

}  // namespace sn_fit
