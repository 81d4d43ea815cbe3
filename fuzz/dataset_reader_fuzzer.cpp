// The supernova fit's readers on arbitrary bytes: tables (whitespace- or
// comma-separated, with the default or mapped columns) and covariance files,
// alone and together.
//
// A reader either throws InputError with a message of one non-empty line
// (no NUL, no line break), or returns what it promises: a table of equal
// columns whose every row lies within the stated limits, a square,
// symmetric matrix of finite values within the covariance limit and no
// larger than its file could hold.  A data set made from what was read is
// built or refused with InputError; when built, its quadrature grid stays
// within its bound and flat LCDM's chi^2 at the stored values is a number.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "dn_probes/dataset.hpp"
#include "dn_probes/fit.hpp"
#include "dn_probes/models.hpp"

namespace {

const std::string& table_file()
{
    static const std::string name = fuzz::scratch_file("dataset_reader_fuzzer", "table");
    return name;
}

const std::string& covariance_file()
{
    static const std::string name = fuzz::scratch_file("dataset_reader_fuzzer", "covariance");
    return name;
}

void check_read_table(const dn_probes::Table& table)
{
    const std::size_t n = table.z.size();
    FUZZ_CHECK(n > 0 && table.zhel.size() == n && table.mu.size() == n && table.err.size() == n,
               "columns of %zu, %zu, %zu, %zu values", n, table.zhel.size(), table.mu.size(),
               table.err.size());
    for (std::size_t i = 0; i < n; ++i) {
        FUZZ_CHECK(
            table.z[i] >= dn_probes::min_row_redshift && table.z[i] <= dn_probes::max_redshift,
            "row %zu: z %.17g", i, table.z[i]);
        FUZZ_CHECK(table.zhel[i] > -0.5 && table.zhel[i] <= dn_probes::max_redshift,
                   "row %zu: zhel %.17g", i, table.zhel[i]);
        FUZZ_CHECK(std::fabs(table.mu[i]) <= dn_probes::max_magnitude, "row %zu: mu %.17g", i,
                   table.mu[i]);
        FUZZ_CHECK(table.err[i] >= dn_probes::min_error && table.err[i] <= dn_probes::max_error,
                   "row %zu: err %.17g", i, table.err[i]);
    }
}

void check_covariance(const Eigen::MatrixXd& matrix, std::size_t file_size)
{
    FUZZ_CHECK(matrix.rows() == matrix.cols() && matrix.rows() >= 1, "a %ld x %ld matrix",
               static_cast<long>(matrix.rows()), static_cast<long>(matrix.cols()));
    const auto values = static_cast<std::size_t>(matrix.size());
    FUZZ_CHECK(2 * values <= file_size + 1, "%zu values from %zu bytes", values, file_size);
    for (Eigen::Index i = 0; i < matrix.rows(); ++i)
        for (Eigen::Index j = 0; j < matrix.cols(); ++j) {
            const double v = matrix(i, j);
            FUZZ_CHECK(std::isfinite(v) && std::fabs(v) <= dn_probes::max_covariance, "value %.17g",
                       v);
            FUZZ_CHECK(v == matrix(j, i), "not symmetric at %ld, %ld", static_cast<long>(i),
                       static_cast<long>(j));
        }
}

void check_dataset(const dn_probes::Dataset& data)
{
    // 24 nodes per panel, 12 panels up to the largest redshift, whatever
    // the number of rows.
    const std::size_t bound = 24 * 12;
    FUZZ_CHECK(data.grid().nodes.size() <= bound, "%zu nodes for %zu rows",
               data.grid().nodes.size(), data.size());
    static const auto lcdm = dn_probes::flat_lcdm();
    const double chi2 = dn_probes::chi2(*lcdm, lcdm->stored_values(), data).chi2;
    FUZZ_CHECK(!std::isnan(chi2), "chi^2 is NaN");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte chooses the reader and the columns; the second where
    // the bytes of a table end and those of its covariance begin.
    const std::uint8_t mode = data[0];
    const std::uint8_t* text = data + 2;
    const std::size_t length = size - 2;
    const std::size_t cut = length * data[1] / 255;

    if (mode % 3 == 0) {
        fuzz::write_file(covariance_file(), text, length);
        try {
            check_covariance(dn_probes::read_covariance(covariance_file()), length);
        } catch (const dn_probes::InputError& error) {
            fuzz::check_message(error);
        }
        return 0;
    }

    const char* column_texts[] = {"", "z=z,mu=mu,err=err", "z=a,zhel=b,mu=c,err=d"};
    fuzz::write_file(table_file(), text, mode % 3 == 1 ? length : cut);
    dn_probes::Table table;
    try {
        table = dn_probes::read_table(table_file(),
                                      dn_probes::parse_columns(column_texts[(mode / 3) % 3]));
    } catch (const dn_probes::InputError& error) {
        fuzz::check_message(error);
        return 0;
    }
    check_read_table(table);
    try {
        if (mode % 3 == 1) {
            check_dataset(dn_probes::Dataset(table));
            return 0;
        }
        // A table and its covariance, read as hubble_fit reads them.
        fuzz::write_file(covariance_file(), text + cut, length - cut);
        const Eigen::MatrixXd systematic = dn_probes::read_covariance(covariance_file(), table);
        check_covariance(systematic, length - cut);
        check_dataset(dn_probes::Dataset(table, &systematic, covariance_file()));
    } catch (const dn_probes::InputError& error) {
        fuzz::check_message(error);
    }
    return 0;
}
