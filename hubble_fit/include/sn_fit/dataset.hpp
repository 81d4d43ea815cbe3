// Supernova data: a table of redshifts and peak magnitudes (or distance
// moduli) with their errors, and its covariance.
//
// Tables are whitespace- or comma-separated text with a header row that
// names the columns (a leading '#' on the header is dropped; later lines
// starting with '#' and blank lines are skipped).  Four columns are read,
// by name:
//   z     redshift in the CMB frame, at which distances are taken
//   zhel  heliocentric redshift, for the factor (1 + zhel) / (1 + z)
//   mu    peak magnitude m = mu + M, or a distance modulus (M then near 0)
//   err   its statistical error
// The default names are those of the lcparam files (zcmb, zhel, mb, dmb),
// whose header names one column more than the rows hold; a row only needs
// the columns up to the last one read.
//
// A covariance file holds the count N, then the N x N values row by row, in
// any line layout.  It is added to diag(err^2).
#pragma once

#include "sn_fit/input_error.hpp"
#include "sn_fit/quadrature_grid.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sn_fit {

// Which header names hold the four columns.
struct ColumnMap {
    std::string z = "zcmb";
    std::string zhel = "zhel";
    std::string mu = "mb";
    std::string err = "dmb";
};

// "z=NAME,zhel=NAME,mu=NAME,err=NAME", any subset in any order, over the
// lcparam defaults; zhel defaults to the z column when z is named and zhel
// is not.  Throws InputError for an unknown key or an empty name.
ColumnMap parse_columns(const std::string& text);

// The rows of a table, in file order.
struct Table {
    std::string source;  // the file name as given
    std::vector<double> z;
    std::vector<double> zhel;
    std::vector<double> mu;
    std::vector<double> err;
    // The data rows the file holds, and the indices among them of the rows
    // kept (empty when no row selection was applied: all of them).
    std::size_t rows_read = 0;
    std::vector<std::size_t> kept_rows{};
};

struct RowSelection;

// Throws InputError ("FILE: reason" or "FILE:LINE: reason") for a file that
// cannot be read, a missing column, a short row, a field that is not a
// finite number, err <= 0, z <= 0, zhel <= -1, or no rows at all.
Table read_table(const std::string& path, const ColumnMap& columns = {});
// The same with only the rows that satisfy every condition of `selection`
// (row_selection.hpp), whose columns may be any of the header's; the
// other rows are not checked.
Table read_table(const std::string& path, const ColumnMap& columns, const RowSelection& selection);

// Throws InputError for a file that cannot be read, a count or value that is
// not a finite number, too few or too many values, or a matrix that is not
// symmetric.
Eigen::MatrixXd read_covariance(const std::string& path);

// How a covariance file's matrix makes C: added to diag(err^2) (a
// systematic covariance), or as it is (the total, errors included).
enum class CovarianceKind { added_to_errors, total };

// A table with its full covariance C = diag(err^2) + systematic (or the
// total covariance as it is), factored
// once as C = L L^T (Cholesky), and the quadrature grid of its redshifts.
// Without a systematic matrix C is diagonal and L = diag(err): no dense
// matrix is formed or factored (for the 1048-row table that would be most
// of a run's time).
class Dataset {
public:
    // Throws InputError when the systematic matrix's size differs from the
    // number of rows or C is not positive definite.
    explicit Dataset(Table table, const Eigen::MatrixXd* systematic = nullptr,
                     std::string covariance_source = {},
                     CovarianceKind kind = CovarianceKind::added_to_errors);

    const Table& table() const { return table_; }
    std::size_t size() const { return table_.z.size(); }
    const std::string& covariance_source() const { return covariance_source_; }
    CovarianceKind covariance_kind() const { return kind_; }
    // C itself (formed on each call when it is diagonal), and C_ii.
    Eigen::MatrixXd covariance() const;
    double variance(std::size_t i) const;
    bool diagonal() const { return !lower_.has_value(); }
    // L^-1 v (a triangular solve, or v / err when C is diagonal).
    Eigen::VectorXd whiten(const Eigen::VectorXd& v) const;
    // L^{-1} 1 and its squared length E = 1^T C^{-1} 1.
    const Eigen::VectorXd& whitened_ones() const { return whitened_ones_; }
    double ones_weight() const { return ones_weight_; }

    // The quadrature grid of the rows' redshifts z (distance.hpp).
    const detail::QuadratureGrid& grid() const { return grid_; }

private:
    Eigen::MatrixXd covariance_with(const Eigen::MatrixXd& systematic) const;

    Table table_;
    std::string covariance_source_;
    CovarianceKind kind_ = CovarianceKind::added_to_errors;
    std::optional<Eigen::MatrixXd> covariance_;  // C, unless it is diagonal
    std::optional<Eigen::MatrixXd> lower_;       // L, unless C is diagonal
    Eigen::VectorXd whitened_ones_;
    double ones_weight_ = 0.0;
    detail::QuadratureGrid grid_;
};

// The folder that holds the shipped Pantheon files (lcparam_DS17f.txt,
// sys_DS17f.txt, lcparam_full_long.txt): share/dn-suite/data/pantheon beside
// the running program's bin/, else the installed one, else the source
// tree's data/pantheon.  Empty when none exists.
std::string shipped_data_directory();

// The shipped 40 bins with their systematic covariance, from
// shipped_data_directory() or from the given folder of the shipped files
// (empty: none found).  Throws InputError when they cannot be found or read.
Dataset shipped_binned_dataset();
Dataset shipped_binned_dataset(const std::string& directory);

}  // namespace sn_fit
