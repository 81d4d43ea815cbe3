/*
 * Turns the texts of --where and --zmin into conditions, tests a field against one of them, and
 * cuts a covariance matrix down to the rows kept. parse_selection makes the conditions and holds
 * judges one field at a time; the row numbers that a Table carries as kept_rows then pick the
 * entries selected_covariance copies. Input that cannot be interpreted ends in an InputError that
 * quotes it.
 */
#include "dn_probes/row_selection.hpp"

#include "text_fields.hpp"

#include <array>
#include <utility>

namespace dn_probes {

namespace {

// Two-character operators first, so that "<=" is not read as "<".
constexpr std::array<std::pair<const char*, Condition::Op>, 6> operators = {{
    {"==", Condition::Op::eq},
    {"!=", Condition::Op::ne},
    {"<=", Condition::Op::le},
    {">=", Condition::Op::ge},
    {"<", Condition::Op::lt},
    {">", Condition::Op::gt},
}};

std::string trimmed(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find_last_not_of(" \t") + 1 - start);
}

Condition parse_condition(const std::string& text)
{
    // The first operator in the table's order that occurs anywhere in the text splits it, at its
    // first occurrence. For "z>=0.1" the first three are not found and ">=" is at 1, which leaves
    // the column "z" and the value "0.1".
    for (const auto& [symbol, op] : operators) {
        const std::size_t at = text.find(symbol);
        if (at == std::string::npos)
            continue;
        Condition condition{text, trimmed(text.substr(0, at)), op,
                            trimmed(text.substr(at + std::char_traits<char>::length(symbol)))};
        if (condition.column.empty() || condition.value.empty())
            throw InputError("--where '" + text +
                             "': expected COLUMN OP VALUE, as IS_CALIBRATOR==0");
        return condition;
    }
    throw InputError("--where '" + text + "': no operator (==, !=, <, <=, >, >=)");
}

template <typename T>
bool compare(Condition::Op op, const T& a, const T& b)
{
    switch (op) {
        case Condition::Op::eq:
            return a == b;
        case Condition::Op::ne:
            return !(a == b);
        case Condition::Op::lt:
            return a < b;
        case Condition::Op::le:
            return a <= b;
        case Condition::Op::gt:
            return a > b;
        case Condition::Op::ge:
            return a >= b;
    }
    return false;
}

}  // namespace

RowSelection parse_selection(const std::vector<std::string>& where, const std::string& zmin,
                             const std::string& z_column)
{
    RowSelection selection;
    for (const std::string& text : where)
        selection.conditions.push_back(parse_condition(text));
    if (!zmin.empty()) {
        double value = 0.0;
        if (!detail::parse_finite(zmin, value))
            throw InputError("--zmin: not a finite number: '" + zmin + "'");
        // The text keeps the limit as typed, for messages, while the value is rewritten from the
        // parsed number: "1e-2" is stored as "0.01", which reads back as the same double.
        selection.conditions.push_back(
            {"--zmin " + zmin, z_column, Condition::Op::ge, detail::shortest(value)});
    }
    return selection;
}

bool holds(const Condition& condition, const std::string& field)
{
    double a = 0.0;
    double b = 0.0;
    // Two finite numbers are compared by value, so the field "0.0" satisfies ==0. If either side
    // is anything else, the texts must match character for character, and an ordering operator is
    // refused.
    if (detail::parse_finite(field, a) && detail::parse_finite(condition.value, b))
        return compare(condition.op, a, b);
    if (condition.op != Condition::Op::eq && condition.op != Condition::Op::ne)
        throw InputError("--where '" + condition.text + "': '" + field + "' and '" +
                         condition.value + "' are not both numbers, so only == and != apply");
    return compare(condition.op, field, condition.value);
}

std::string selection_text(const RowSelection& selection, const Table& table)
{
    if (selection.empty())
        return {};
    // With 10 rows read and 7 kept this gives "kept 7 of 10 rows (dropped 3):", then the
    // conditions' texts, separated by commas.
    std::string text = "kept " + std::to_string(table.z.size()) + " of " +
                       std::to_string(table.rows_read) + " rows (dropped " +
                       std::to_string(table.rows_read - table.z.size()) + "):";
    for (std::size_t i = 0; i < selection.conditions.size(); ++i)
        text += (i == 0 ? " " : ", ") + selection.conditions[i].text;
    return text;
}

Eigen::MatrixXd selected_covariance(const Eigen::MatrixXd& full, const Table& table,
                                    const std::string& covariance_source)
{
    // Without row numbers the matrix is handed back whole, before the size check below.
    if (table.kept_rows.empty())
        return full;
    const auto rows = static_cast<Eigen::Index>(table.rows_read);
    if (full.rows() != rows)
        throw InputError(covariance_source + ": holds a " + std::to_string(full.rows()) + " x " +
                         std::to_string(full.rows()) + " matrix for the " +
                         std::to_string(table.rows_read) + " rows of " + table.source +
                         " (before --where and --zmin)");
    const auto n = static_cast<Eigen::Index>(table.kept_rows.size());
    Eigen::MatrixXd kept(n, n);
    // One list picks both rows and columns, so a symmetric matrix stays symmetric: with kept_rows
    // 0 and 2, kept(0, 1) is full(0, 2).
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j)
            kept(i, j) =
                full(static_cast<Eigen::Index>(table.kept_rows[static_cast<std::size_t>(i)]),
                     static_cast<Eigen::Index>(table.kept_rows[static_cast<std::size_t>(j)]));
    return kept;
}

}  // namespace dn_probes
