// The Dataset's covariance, its Cholesky factor and its quadrature grid, and
// where the shipped files lie.
#include "sn_fit/dataset.hpp"

#include <fstream>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace sn_fit {

Dataset::Dataset(Table table, const Eigen::MatrixXd* systematic, std::string covariance_source)
    : table_(std::move(table)), covariance_source_(std::move(covariance_source))
{
    const auto n = static_cast<Eigen::Index>(table_.z.size());
    if (systematic != nullptr && systematic->rows() != n)
        throw InputError(covariance_source_ + ": holds a " + std::to_string(systematic->rows()) +
                         " x " + std::to_string(systematic->rows()) + " matrix for the " +
                         std::to_string(n) + " rows of " + table_.source);
    covariance_ = systematic != nullptr ? *systematic : Eigen::MatrixXd::Zero(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double err = table_.err[static_cast<std::size_t>(i)];
        covariance_(i, i) = covariance_(i, i) + err * err;
    }
    cholesky_.compute(covariance_);
    if (cholesky_.info() != Eigen::Success)
        throw InputError((systematic != nullptr ? covariance_source_ : table_.source) +
                         ": the covariance (with the errors squared on its diagonal) is not "
                         "positive definite");
    whitened_ones_ = cholesky_.matrixL().solve(Eigen::VectorXd::Ones(n));
    ones_weight_ = whitened_ones_.dot(whitened_ones_);
    grid_ = detail::quadrature_grid(table_.z);
}

namespace {

constexpr const char* binned_table = "lcparam_DS17f.txt";
constexpr const char* binned_covariance = "sys_DS17f.txt";

bool holds_shipped_files(const std::string& directory)
{
    return !directory.empty() && std::ifstream(directory + "/" + binned_table).good();
}

// The folder of the running program, without the trailing separator.
std::string program_directory()
{
#ifdef _WIN32
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    std::string text(path, length);
    const std::size_t cut = text.find_last_of("\\/");
#else
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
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

Dataset shipped_binned_dataset()
{
    const std::string directory = shipped_data_directory();
    if (directory.empty())
        throw InputError(std::string("cannot find the shipped data (") + binned_table +
                         "): name a data file");
    const std::string covariance_path = directory + "/" + binned_covariance;
    const Eigen::MatrixXd systematic = read_covariance(covariance_path);
    return Dataset(read_table(directory + "/" + binned_table), &systematic, covariance_path);
}

}  // namespace sn_fit
