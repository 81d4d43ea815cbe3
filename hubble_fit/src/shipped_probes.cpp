#include "dn_probes/shipped_probes.hpp"

#include "dn_probes/acoustic_scale.hpp"
#include "dn_probes/input_error.hpp"
#include "dn_probes/row_selection.hpp"

namespace dn_probes {

Dataset shipped_union3_dataset()
{
    const std::string folder = shipped_folder("union3");
    const std::string covariance = folder + "/" + ShippedNames::union3_covariance;
    Table table =
        read_table(folder + "/" + ShippedNames::union3_table, {}, {}, CovarianceKind::total);
    const Eigen::MatrixXd matrix = read_covariance(covariance, table);
    return Dataset(std::move(table), &matrix, covariance, CovarianceKind::total);
}

std::shared_ptr<Probe> shipped_probe(const std::string& key)
{
    if (key == "sn")
        return std::make_shared<SupernovaProbe>(
            std::make_shared<const Dataset>(shipped_binned_dataset()));
    if (key == "union3")
        return std::make_shared<SupernovaProbe>(
            std::make_shared<const Dataset>(shipped_union3_dataset()), "union3",
            "Union3 supernovae");
    if (key == "bao")
        return std::make_shared<BaoProbe>(shipped_bao());
    if (key == "bao+cmb")
        return std::make_shared<BaoProbe>(
            with_acoustic_scale(shipped_bao(), shipped_acoustic_scale()));
    if (key == "cc")
        return std::make_shared<ChronometerProbe>(shipped_chronometers());
    if (key == "gdot")
        return std::make_shared<GdotProbe>(shipped_gdot());
    throw InputError("unknown probe '" + key + "' (expected sn, union3, bao, bao+cmb, cc, gdot)");
}

}  // namespace dn_probes
