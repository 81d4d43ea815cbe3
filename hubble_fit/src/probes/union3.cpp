/*
 * Supplies the Union3 supernovae both as a bare Dataset and as a probe kind with its own key. The
 * dataset is built from a table and a covariance file in one folder, the shipped one unless the
 * caller names another. The kind's make wraps the shipped dataset in a SupernovaProbe, together
 * with the wording that describes it, and takes nothing from its arguments.
 */
#include "dn_probes/probes/union3.hpp"

#include "dn_probes/probes/supernovae.hpp"
#include "dn_probes/row_selection.hpp"

#include "../probe_files.hpp"

namespace dn_probes {

namespace {

constexpr const char* table_file = "lcparam_full.txt";
constexpr const char* covariance_file = "mag_covmat.txt";

std::shared_ptr<const Probe> make(const ProbeArguments&)
{
    SupernovaNames names;
    names.key = "union3";
    names.title = "Union3 supernovae";
    names.measurement = "Type Ia supernovae, the Union3 compilation of Rubin et al. 2023";
    names.heading = "Union3 supernovae alone (the offset of their moduli marginalised)";
    names.table = "the shipped lcparam_full.txt (Union3, Rubin et al. 2023, 22 nodes)";
    names.covariance = "the shipped mag_covmat.txt";
    names.covariance_total = true;
    // The nodes' moduli are distance moduli for an arbitrary H0 and M.
    names.mu_column = "mu";
    return std::make_shared<SupernovaProbe>(
        std::make_shared<const Dataset>(shipped_union3_dataset()), std::move(names));
}

void check(const ProbeArguments&) {}

}  // namespace

Dataset shipped_union3_dataset()
{
    return shipped_union3_dataset(detail::shipped_folder("union3"));
}

Dataset shipped_union3_dataset(const std::string& folder)
{
    const std::string covariance = folder + "/" + covariance_file;
    Table table = read_table(folder + "/" + table_file, {}, {}, CovarianceKind::total);
    // The matrix is read while the table is still whole: the next line moves the table into the
    // Dataset.
    const Eigen::MatrixXd matrix = read_covariance(covariance, table);
    return Dataset(std::move(table), &matrix, covariance, CovarianceKind::total);
}

const ProbeKind& union3_kind()
{
    // Filled by position, so the entries must keep the order that ProbeKind expects; built once,
    // at the first call.
    static const ProbeKind kind{
        "union3",
        {},
        {},
        nullptr,
        check,
        make,
        nullptr,
        true,
        nullptr,
        false,
        nullptr,
        nullptr,
        nullptr,
        "sn",
        "Union3 and Pantheon share supernovae (Union3's 22 nodes are compressed from a sample that "
        "holds most of Pantheon's), so their chi^2 cannot be added: use one of them",
    };
    return kind;
}

}  // namespace dn_probes
