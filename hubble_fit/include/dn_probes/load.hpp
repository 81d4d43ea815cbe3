// A supernova data set as the programs and the Python package read it: a
// table file with its columns and row selection, and a covariance file.
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/row_selection.hpp"

#include <string>

namespace dn_probes {

struct LoadRequest {
    std::string table;       // the table file
    std::string covariance;  // the covariance file; empty: diag(err^2) alone
    CovarianceKind kind = CovarianceKind::added_to_errors;
    ColumnMap columns{};
    RowSelection selection{};  // parse_selection(); empty: every row
};

// The data set the request names.  The covariance file holds one row and
// column per row of the table file; with a selection, the kept rows' ones
// are used.  Throws InputError as read_table(), read_covariance(),
// selected_covariance() and the Dataset constructor do.
Dataset load(const LoadRequest& request);

}  // namespace dn_probes
