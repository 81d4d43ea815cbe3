// Row filters on a supernova table, as analyses of the large compilations
// use them: drop the calibrators (IS_CALIBRATOR==0), or the rows below a
// redshift (--zmin 0.01).
//
// A condition is "COLUMN OP VALUE", OP one of == != <= >= < >, on any
// column of the table's header.  Where both the field and VALUE are
// numbers they are compared as numbers, else as texts (== and != only).
#pragma once

#include "dn_probes/dataset.hpp"

#include <Eigen/Core>

#include <string>
#include <vector>

namespace dn_probes {

struct Condition {
    enum class Op { eq, ne, lt, le, gt, ge };
    std::string text;  // as given
    std::string column;
    Op op = Op::eq;
    std::string value;
};

struct RowSelection {
    std::vector<Condition> conditions;
    bool empty() const { return conditions.empty(); }
};

// Throws InputError for a condition without a column, an operator or a
// value, and for a --zmin that is not a finite number.  --zmin Z becomes
// the condition "z >= Z" on the table's z column (`z_column`).
RowSelection parse_selection(const std::vector<std::string>& where, const std::string& zmin,
                             const std::string& z_column);

// Whether a row's field satisfies the condition.  Throws InputError for an
// ordering of texts.
bool holds(const Condition& condition, const std::string& field);

// "kept 1580 of 1701 rows: IS_CALIBRATOR==0, zHD>=0.01", or "" when nothing
// was selected.
std::string selection_text(const RowSelection& selection, const Table& table);

// The covariance of the kept rows: the rows and columns of `full` (one per
// row of the file) at table.kept_rows.  Throws InputError when `full` does
// not have one row per row of the file.
Eigen::MatrixXd selected_covariance(const Eigen::MatrixXd& full, const Table& table,
                                    const std::string& covariance_source);

}  // namespace dn_probes
