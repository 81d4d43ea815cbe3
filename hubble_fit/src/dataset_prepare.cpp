// The Dataset's covariance, its Cholesky factor and its quadrature grid, and
// where the shipped files lie.
#include "dn_probes/dataset.hpp"
#include "dn_probes/distance.hpp"
#include "dn_probes/probe.hpp"
#include "dn_probes/row_chunks.hpp"

#include "text_fields.hpp"

#include <cmath>
#include <fstream>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dn_probes {

// Throws InputError unless the matrix is square with one row per table row. Squareness is tested
// first, which is why the second message can print the row count for both dimensions.
void check_covariance_shape(std::size_t rows, std::size_t columns, const std::string& source,
                            const Table& table)
{
    if (rows != columns)
        throw InputError(source + ": a covariance matrix must be square, not " +
                         std::to_string(rows) + " x " + std::to_string(columns));
    if (rows != table.z.size())
        throw InputError(source + ": holds a " + std::to_string(rows) + " x " +
                         std::to_string(rows) + " matrix for the " +
                         std::to_string(table.z.size()) + " rows of " + table.source);
}

namespace {

// Entries are tested before symmetry, so a bad number is reported with its row and column, counted
// from 1.
void check_matrix(const Eigen::MatrixXd& matrix, const std::string& source, const Table& table)
{
    const auto n = static_cast<Eigen::Index>(table.z.size());
    // Must come before the loops: they index the matrix with the table's row count, which is in
    // bounds only once the shapes agree.
    check_covariance_shape(static_cast<std::size_t>(matrix.rows()),
                           static_cast<std::size_t>(matrix.cols()), source, table);
    // Columns form the outer loop because Eigen stores a MatrixXd column by column.
    for (Eigen::Index j = 0; j < n; ++j)
        for (Eigen::Index i = 0; i < n; ++i) {
            const double value = matrix(i, j);
            // A NaN fails the comparison and an infinity exceeds the limit, so both fall through
            // to the error path. The position text is built only there, not for each entry.
            if (std::fabs(value) <= max_covariance && !detail::subnormal(value))
                continue;
            const std::string at = source + ": row " + std::to_string(i + 1) + ", column " +
                                   std::to_string(j + 1) + ": ";
            if (!std::isfinite(value))
                throw InputError(at + "not a finite number (" + detail::shortest(value) + ")");
            detail::check_size(value, max_covariance, "a covariance", at);
        }
    // The Cholesky factorisation reads only the lower triangle, so it would not notice a differing
    // upper one.
    detail::check_symmetric(matrix, source);
}

}  // namespace

// The order of steps matters: the table is checked before its errors are used, and the factor is
// made before whiten is called. After the initialiser list only table_ may be read, since the
// table argument has been moved from.
Dataset::Dataset(Table table, const Eigen::MatrixXd* systematic, std::string covariance_source,
                 CovarianceKind kind)
    : table_(std::move(table)), covariance_source_(std::move(covariance_source)), kind_(kind)
{
    // A total covariance alone may leave err at 0; without its matrix err is C.
    check_table(table_, systematic != nullptr ? kind : CovarianceKind::added_to_errors);
    const auto n = static_cast<Eigen::Index>(table_.z.size());
    if (systematic != nullptr) {
        const std::string subject = covariance_source_.empty() ? "systematic" : covariance_source_;
        check_matrix(*systematic, subject, table_);
        covariance_ = covariance_with(*systematic);
        // Factored in place: L over C's lower triangle, no third matrix.
        lower_ = *covariance_;
        // The Ref makes Eigen overwrite lower_ itself, and its upper triangle still holds C's
        // entries. Code that reads lower_ must therefore keep to the lower triangle.
        const Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>> cholesky(*lower_);
        if (cholesky.info() != Eigen::Success)
            throw InputError(subject +
                             (kind_ == CovarianceKind::total
                                  ? ": the total covariance is not positive definite"
                                  : ": the covariance (with the errors squared on its diagonal) is "
                                    "not positive definite"));
    }
    whitened_ones_ = whiten(Eigen::VectorXd::Ones(n));
    // This is the sum of all elements of C's inverse. With no matrix and errors 0.1 and 0.2, the
    // whitened ones are 10 and 5 and the weight is 125.
    ones_weight_ = whitened_ones_.dot(whitened_ones_);
    // The places of the rows' redshifts, or their points when the moduli
    // interpolate (the places are then made where they are needed).
    grid_ = detail::quadrature_grid(table_.z, 0);
    if (table_.z.size() <= grid_.nodes.size()) {
        grid_ = detail::quadrature_grid(table_.z);
    } else {
        detail::add_log_points(grid_, table_.z);
        // Sized before the chunks run, since each row then writes only its own element. The
        // redshift stands in for the comoving distance here.
        modulus_offsets_.resize(table_.z.size());
        for_each_chunk(table_.z.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                modulus_offsets_[i] = modulus_of(table_.z[i], table_.zhel[i]);
        });
    }
}

double Dataset::direct_modulus(std::size_t i, double comoving) const
{
    return modulus_of(comoving, table_.zhel[i]);
}

Eigen::MatrixXd Dataset::covariance_with(const Eigen::MatrixXd& systematic) const
{
    // A copy, so the caller's matrix stays as it was given.
    Eigen::MatrixXd covariance = systematic;
    if (kind_ == CovarianceKind::total)
        return covariance;
    for (Eigen::Index i = 0; i < covariance.rows(); ++i) {
        const double err = table_.err[static_cast<std::size_t>(i)];
        // Only the diagonal changes: a systematic variance of 0.002 with an error of 0.1 becomes
        // 0.012.
        covariance(i, i) = covariance(i, i) + err * err;
    }
    return covariance;
}

// Returns a full n x n matrix by value on each call; variance gives one diagonal entry without
// that cost.
Eigen::MatrixXd Dataset::covariance() const
{
    if (covariance_)
        return *covariance_;
    const auto n = static_cast<Eigen::Index>(size());
    return covariance_with(Eigen::MatrixXd::Zero(n, n));
}

double Dataset::variance(std::size_t i) const
{
    if (covariance_)
        return (*covariance_)(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i));
    return table_.err[i] * table_.err[i];
}

// Solves L w = v by forward substitution. With no matrix L is just the errors on a diagonal, so
// the solve is a division: 0.3 with an error of 0.1 gives 3.
Eigen::VectorXd Dataset::whiten(const Eigen::VectorXd& v) const
{
    if (lower_)
        return detail::forward_substituted(*lower_, v);
    Eigen::VectorXd w(v.size());
    for (Eigen::Index i = 0; i < v.size(); ++i)
        w[i] = v[i] / table_.err[static_cast<std::size_t>(i)];
    return w;
}

namespace {

constexpr const char* binned_table = "lcparam_DS17f.txt";
constexpr const char* binned_covariance = "sys_DS17f.txt";

bool holds_shipped_files(const std::string& directory)
{
    // An empty directory is refused first, because appending the slash would turn it into the
    // filesystem root. Only the table is tried here, not the covariance.
    return !directory.empty() && std::ifstream(directory + "/" + binned_table).good();
}

// The folder of the running program, without the trailing separator.
std::string program_directory()
{
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length equal to the buffer size means the path was cut short, so it counts as unknown.
    if (length == 0 || length == MAX_PATH)
        return {};
    std::string text(path, length);
    const std::size_t cut = text.find_last_of("\\/");
#else
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no terminating null and truncates silently, so the string is built from the
    // length, and a full buffer is treated as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof path)
        return {};
    std::string text(path, static_cast<std::size_t>(length));
    const std::size_t cut = text.rfind('/');
#endif
    return cut == std::string::npos ? std::string() : text.substr(0, cut);
}

}  // namespace

std::string shipped_data_directory()
{
    const std::string program = program_directory();
    // In order of preference, the first folder holding the table wins. An unknown program folder
    // leaves an empty entry, which holds_shipped_files rejects.
    const std::string candidates[] = {
        program.empty() ? std::string() : program + "/../share/dn-suite/data/pantheon",
        SN_FIT_INSTALLED_DATA_DIR,
        SN_FIT_SOURCE_DATA_DIR,
    };
    for (const std::string& directory : candidates)
        if (holds_shipped_files(directory))
            return directory;
    return {};
}

Dataset shipped_binned_dataset() { return shipped_binned_dataset(shipped_data_directory()); }

Dataset shipped_binned_dataset(const std::string& directory)
{
    // An empty string is how shipped_data_directory reports that no candidate matched.
    if (directory.empty())
        throw InputError(std::string("cannot find the shipped data (") + binned_table +
                         "): name a data file");
    const std::string covariance_path = directory + "/" + binned_covariance;
    Table table = read_table(directory + "/" + binned_table);
    // Read while table still holds its rows, since the next statement moves it away.
    const Eigen::MatrixXd systematic = read_covariance(covariance_path, table);
    return Dataset(std::move(table), &systematic, covariance_path);
}

}  // namespace dn_probes
