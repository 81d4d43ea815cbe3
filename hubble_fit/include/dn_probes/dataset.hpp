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
// A covariance file holds the N x N values row by row, in any line layout,
// whitespace- or comma-separated, with the count N before them or not (the
// rule of every covariance file, read_square_values in text_fields.hpp).  It
// is added to diag(err^2).
//
// Every reader skips a UTF-8 byte-order mark, refuses a line longer than
// 64 KiB or a field longer than 64 characters at once, and checks a count
// against the rows it must match and against what the file's size can hold
// before it makes room for the values.
#pragma once

#include "dn_probes/input_error.hpp"
#include "dn_probes/quadrature_grid.hpp"

#include "dn_model/redshift_domain.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dn_probes {

// Distances are taken at redshifts 0 < z <= max_redshift, the model's one
// domain (dn_model/redshift_domain.hpp).  The cost of the quadrature is
// bounded over that range (quadrature_grid.hpp).
using dn_model::in_redshift_domain;
using dn_model::max_redshift;

// Throws InputError "AT: z = Z is outside 0 < z <= 1100" for any other z,
// NaN and infinities included; `at` names the caller or the row.
void check_redshift(double z, const std::string& at);

// What a row of a table may hold; anything else is no supernova measurement,
// and would overflow the fit's numbers or make its matrices singular:
//   min_row_redshift <= z <= max_redshift,
//   -0.5 < zhel <= max_redshift,
//   |mu| <= max_magnitude,
//   min_error <= err <= max_error.
constexpr double min_row_redshift = 1e-5;  // 43 kpc, nearer than any host galaxy
constexpr double max_magnitude = 100.0;    // mag
constexpr double min_error = 1e-5;         // mag
constexpr double max_error = 100.0;        // mag
// No value of a covariance (mag^2) is larger in size; nor is one subnormal.
constexpr double max_covariance = 1e4;
// The largest count N of a covariance file (an N x N matrix of 80 GB).
constexpr double max_covariance_count = 100000.0;

// Which header names hold the four columns.
struct ColumnMap {
    std::string z = "zcmb";
    std::string zhel = "zhel";
    std::string mu = "mb";
    std::string err = "dmb";
};

// "z=NAME,zhel=NAME,mu=NAME,err=NAME", any subset in any order, over the
// lcparam defaults; zhel defaults to the z column when z is named and zhel
// is not.  Throws InputError for an unknown key, a key given twice or an
// empty name.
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

// How a covariance file's matrix makes C: added to diag(err^2) (a
// systematic covariance), or as it is (the total, errors included).
enum class CovarianceKind { added_to_errors, total };

// Throws InputError "AT: reason" unless row i of the table holds values
// within the limits above (finite, none subnormal).  `at` is "FILE:LINE: "
// for a file's row.  With a total covariance err may be 0 (a compilation
// whose covariance holds all of the error, as Union3's does): err is not
// used then.
void check_row(const Table& table, std::size_t i, const std::string& at,
               CovarianceKind kind = CovarianceKind::added_to_errors);

// The checks of every table, however it was made (read_table() checks each
// row as it reads it, at its file's line; arrays are checked here): throws
// InputError "SOURCE: reason" unless the columns are of one length, at least
// 1, and "SOURCE: row I: reason" (I from 1) unless every row passes
// check_row.  The Dataset constructor checks its table with it.
void check_table(const Table& table, CovarianceKind kind = CovarianceKind::added_to_errors);

// Throws InputError ("FILE: reason" or "FILE:LINE: reason") for a file that
// cannot be read or is a directory, a missing column, a header that names a
// column read twice, a line too long, a short row, a field that is not a
// finite number, a row outside the limits of check_row, or no rows at all.
Table read_table(const std::string& path, const ColumnMap& columns = {});
// The same with only the rows that satisfy every condition of `selection`
// (row_selection.hpp), whose columns may be any of the header's; the
// other rows are not checked.
Table read_table(const std::string& path, const ColumnMap& columns, const RowSelection& selection,
                 CovarianceKind kind = CovarianceKind::added_to_errors);

// Every column of a table file by its header name, as texts, for the rows
// that satisfy `selection` (the rows read_table keeps with it): names[c]
// and fields[c][row]; a row shorter than the header leaves its last fields
// empty.  Throws InputError as read_table does for the file, the header and
// the selection's columns.
struct TableColumns {
    std::string source;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> fields;
};
TableColumns read_columns(const std::string& path, const RowSelection& selection);

// Throws InputError for a file that cannot be read, a count that is not a
// whole number from 1 to max_covariance_count or more than the file's size
// can hold, a value that is not a finite number or lies beyond
// max_covariance, too few or too many values, or a matrix that is not
// symmetric.  With a table, a count other than its number of rows is an
// error before any value is read ("FILE: holds a 3 x 3 matrix for the 6
// rows of TABLE").
Eigen::MatrixXd read_covariance(const std::string& path);
Eigen::MatrixXd read_covariance(const std::string& path, const Table& table);

// Throws InputError "SOURCE: reason" unless a rows x columns matrix is
// square with one row per row of the table: checked before a matrix is
// copied or made.
void check_covariance_shape(std::size_t rows, std::size_t columns, const std::string& source,
                            const Table& table);

// A table with its full covariance C = diag(err^2) + systematic (or the
// total covariance as it is), factored
// once as C = L L^T (Cholesky), and the quadrature grid of its redshifts.
// Without a systematic matrix C is diagonal and L = diag(err): no dense
// matrix is formed or factored (for the 1048-row table that would be most
// of a run's time).
class Dataset {
public:
    // Throws InputError when the table's columns differ in length or are
    // empty, a row fails check_row, the systematic matrix is not square, its
    // size differs from the number of rows, it holds a value that is not
    // finite or lies beyond max_covariance, or C is not positive definite.
    // With `total`, the matrix is C itself (diag(err^2) already in it).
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

    // The quadrature grid of the rows' redshifts z (distance.hpp), with
    // their log points when the moduli interpolate (quadrature_grid.hpp).
    const detail::QuadratureGrid& grid() const { return grid_; }
    // Whether the rows' moduli come from log10(D / z) at the grid's nodes
    // (more rows than nodes: one log10 a node) rather than from a log10 a
    // row (the two lie within 1e-13 mag of each other).
    bool interpolates_moduli() const { return !modulus_offsets_.empty(); }
    // Row i's modulus, from D at its z (comoving) or from log10(D / z)
    // (log_ratio) when the moduli interpolate: log10((zhel + 1) D) * 5 + 25,
    // or (log10((zhel + 1) z) * 5 + 25) + log10(D / z) * 5, the first part
    // the row's own, made once.
    double modulus(std::size_t i, const double* comoving, const double* log_ratio) const
    {
        if (interpolates_moduli())
            return modulus_offsets_[i] + log_ratio[i] * 5.0;
        return direct_modulus(i, comoving[i]);
    }

private:
    Eigen::MatrixXd covariance_with(const Eigen::MatrixXd& systematic) const;
    double direct_modulus(std::size_t i, double comoving) const;

    Table table_;
    std::string covariance_source_;
    CovarianceKind kind_ = CovarianceKind::added_to_errors;
    std::optional<Eigen::MatrixXd> covariance_;  // C, unless it is diagonal
    std::optional<Eigen::MatrixXd> lower_;       // L in its lower triangle, unless C is diagonal
    Eigen::VectorXd whitened_ones_;
    double ones_weight_ = 0.0;
    detail::QuadratureGrid grid_;
    std::vector<double> modulus_offsets_;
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

}  // namespace dn_probes
