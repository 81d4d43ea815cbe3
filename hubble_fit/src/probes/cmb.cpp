/*
 * Turns the CMB acoustic scale into one extra distance row of the BAO data. The reader takes three
 * quantities from a table, checks them and reduces them to a redshift, a D_M/r_d value and its
 * error. The point is then appended to a copy of a BAO probe's data, from which join builds a new
 * probe. Asked for on its own, the kind throws, since make has no probe to offer.
 */
#include "dn_probes/probes/cmb.hpp"

#include "dn_probes/dataset.hpp"
#include "dn_probes/input_error.hpp"

#include "../probe_files.hpp"

#include <array>

namespace dn_probes {

namespace {

// The position is the index into value, sigma and seen below: 0 is theta_star_100, 1 z_star, 2 the
// ratio. Reordering the names would break the formulas.
constexpr std::array<const char*, 3> quantities = {"theta_star_100", "z_star",
                                                   "r_drag_over_r_star"};

}  // namespace

AcousticScale read_acoustic_scale(const std::string& path)
{
    std::array<double, 3> value{};
    std::array<double, 3> sigma{};
    // Rows may come in any order; these flags catch a quantity given twice and, after the loop,
    // one left out.
    std::array<bool, 3> seen{};
    for (const detail::Row& row : detail::data_rows(path)) {
        const std::vector<std::string>& fields = row.fields;
        const std::string at = detail::where(path, row.line);
        if (fields.size() < 3)
            throw InputError(at + "too few columns (" + std::to_string(fields.size()) +
                             "), expected quantity value sigma unit source");
        std::size_t q = 0;
        while (q < quantities.size() && fields[0] != quantities[q])
            ++q;
        if (q == quantities.size())
            throw InputError(at + "unknown quantity '" + detail::printable(fields[0]) +
                             "' (expected theta_star_100, z_star or r_drag_over_r_star)");
        if (seen[q])
            throw InputError(at + quantities[q] + " given twice");
        seen[q] = true;
        value[q] = detail::finite_field(fields[1], "value", path, row.line);
        sigma[q] = detail::finite_field(fields[2], "sigma", path, row.line);
        if (!(value[q] > 0.0) || !(sigma[q] >= 0.0) || !(value[q] <= 1e6) || !(sigma[q] <= 1e6))
            throw InputError(at + quantities[q] +
                             ": the value must be > 0 and the sigma >= 0, both at most 1e6");
    }
    for (std::size_t q = 0; q < quantities.size(); ++q)
        if (!seen[q])
            throw InputError(path + ": no " + quantities[q]);
    // Zero is accepted for the other two sigmas, which go unused, but this one sets the point's
    // error and so the last diagonal entry of the covariance.
    if (!(sigma[0] > 0.0))
        throw InputError(path + ": theta_star_100 needs a sigma > 0");
    if (!(value[1] <= max_redshift))
        throw InputError(path + ": z_star must lie in (0, 1100], not " +
                         detail::shortest(value[1]));
    AcousticScale scale;
    scale.source = path;
    scale.z_star = value[1];
    // D_M/r_star is 100 / theta_star_100, and dividing by r_drag/r_star changes the ruler to r_d.
    // With 1.04 and 1.02 the value is 100 / 1.0608 = 94.27.
    scale.value = 100.0 / (value[0] * value[2]);
    // The relative error of theta_star_100 carries over unchanged: 0.1% on 94.27 gives 0.094.
    scale.sigma = scale.value * (sigma[0] / value[0]);
    return scale;
}

AcousticScale shipped_acoustic_scale()
{
    return read_acoustic_scale(detail::shipped_folder("cmb_acoustic_scale") + "/theta_star.txt");
}

BaoData with_acoustic_scale(BaoData bao, const AcousticScale& scale)
{
    const Eigen::Index n = bao.covariance.rows();
    // The added row and column stay zero off the diagonal, so the CMB point is uncorrelated with
    // the BAO rows.
    Eigen::MatrixXd covariance = Eigen::MatrixXd::Zero(n + 1, n + 1);
    covariance.topLeftCorner(n, n) = bao.covariance;
    covariance(n, n) = scale.sigma * scale.sigma;
    bao.covariance = std::move(covariance);
    bao.z.push_back(scale.z_star);
    bao.value.push_back(scale.value);
    bao.quantity.push_back(BaoQuantity::DM);
    bao.cmb_rows = 1;
    return bao;
}

namespace {

void check(const ProbeArguments&) {}

std::shared_ptr<const Probe> make(const ProbeArguments&)
{
    throw InputError("the CMB acoustic scale joins the BAO: run it with bao");
}

std::shared_ptr<const Probe> join(const std::shared_ptr<const Probe>& probe)
{
    // The reference cast throws std::bad_cast for a probe of another type; the kind names bao as
    // its partner.
    const auto& bao = dynamic_cast<const BaoProbe&>(*probe);
    return std::make_shared<BaoProbe>(with_acoustic_scale(bao.data(), shipped_acoustic_scale()));
}

}  // namespace

const ProbeKind& cmb_kind()
{
    static const ProbeKind kind{
        "cmb",
        {},
        {},
        nullptr,
        check,
        make,
        nullptr,
        true,
        nullptr,
        true,
        "bao",
        join,
        "the CMB acoustic scale is one D_M(z_*)/r_d point that shares BAO's free 1/r_d, so alone "
        "it determines nothing; run it with bao",
    };
    return kind;
}

}  // namespace dn_probes
