/*
 * Loads a table as a Dataset, with its covariance matrix, cut to the kept rows, where the request
 * names one.
 */
#include "dn_probes/load.hpp"

#include <utility>

namespace dn_probes {

Dataset load(const LoadRequest& request)
{
    // Without a covariance file request.kind has no effect.
    Table table =
        read_table(request.table, request.columns, request.selection,
                   request.covariance.empty() ? CovarianceKind::added_to_errors : request.kind);
    if (request.covariance.empty())
        return Dataset(std::move(table));
    Eigen::MatrixXd matrix = read_covariance(request.covariance, table);
    if (!table.kept_rows.empty())
        matrix = selected_covariance(matrix, table, request.covariance);
    return Dataset(std::move(table), &matrix, request.covariance, request.kind);
}

}  // namespace dn_probes
