// The data-vector probe: any Gaussian data vector, values of listed
// quantities at their redshifts with their covariance, from files
// (hubble_fit --data MEANS COV, repeatable) or from arrays (Python).  The
// quantities, by the names the rows give them:
//
//   DM_over_rs   D_M/r_d, D_M = integral_0^z c/H dz' (the model's own c)
//   DH_over_rs   D_H/r_d, D_H = c(z)/H(z)
//   DV_over_rs   D_V/r_d, D_V = (z D_M^2 D_H)^(1/3)
//   mu           the distance modulus log10((1 + z) D_M) * 5 + 25 plus a
//                free offset (mag)
//   H            H(z) times a free scale, reported as H0 = scale x H(0)
//   H_abs        H(z) as the model gives it (km/s/Mpc), no nuisance
//   Gdot_over_G  today's Gdot/G = -H(0) (d ln G/dz)(0), per year, at z = 0
//
// Rows whose quantities share a nuisance share it: every D/r_d row one
// 1/r_d, whichever file it comes from (a CMB distance at z = 1090 joins
// the BAO), every mu row one offset, every H row one scale.  Each
// nuisance enters linearly and is profiled out in closed form:
// chi^2 = min_a |L^-1 (d - m - T a)|^2, C = L L^T, with T a's templates.
// With one nuisance or none, chi^2 and the whitened residuals are those of
// detail::profile_scale, to the bit those of the built-in probes.
//
// Formats: MEANS one row a line, "z value quantity" (the BAO file's
// layout), whitespace- or comma-separated ('#' lines, blank lines and a
// header row skipped); COV its N x N covariance, row by row, with the count
// N before it or not.  z lies in (0, 1100], except for
// Gdot_over_G, which is today's (z = 0).
#pragma once

#include "dn_probes/probe.hpp"

#include <Eigen/Core>

#include <optional>
#include <string>
#include <vector>

namespace dn_probes {

enum class DataQuantity { DM_over_rs, DH_over_rs, DV_over_rs, mu, H, H_abs, Gdot_over_G };

// The name rows give the quantity ("DM_over_rs", ..., "Gdot_over_G").
const char* data_quantity_name(DataQuantity quantity);
// The quantity of a name; none for an unknown one.
std::optional<DataQuantity> data_quantity_named(const std::string& name);

struct DataVector {
    std::vector<std::string> sources;      // the means' files (or "arrays")
    std::vector<std::string> cov_sources;  // their covariances'
    std::vector<double> z;
    std::vector<double> value;
    std::vector<DataQuantity> quantity;
    Eigen::MatrixXd covariance;  // symmetric, positive definite
};

// Throws InputError ("FILE:LINE: reason") as the BAO reader does, and for
// an unknown quantity or a Gdot_over_G row at a z other than 0.
DataVector read_data_vector(const std::string& means_path, const std::string& covariance_path);
// One data vector of several, their covariance block-diagonal.
DataVector joined(const std::vector<DataVector>& parts);

class DataVectorProbe final : public Probe {
public:
    // Throws InputError for arrays of different lengths or none, a z out
    // of its quantity's range, a value that is not finite, or a covariance
    // that is not N x N, symmetric and positive definite.
    explicit DataVectorProbe(DataVector data);
    const char* key() const override { return "data"; }
    const char* title() const override { return "data vector"; }
    const char* measurement() const override { return "a Gaussian data vector of the user's"; }
    // The first of 1/r_d (as r_d in Mpc), the offset and the scale of H
    // (as H0) that its rows have.
    Nuisance nuisance() const override;
    std::size_t nuisance_count() const override { return groups_.size(); }
    std::size_t size() const override { return data_.z.size(); }
    const std::string& source() const override { return data_.sources.front(); }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const DataVector& data() const { return data_; }

    std::string data_line() const override;
    std::string heading() const override;
    void add_json(Json& entry) const override;
    void add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                    std::vector<figure::Panel>& panels) const override;

private:
    enum class Group { distance, offset, rate };
    Eigen::VectorXd whiten(const Eigen::VectorXd& v) const;

    DataVector data_;
    std::vector<Group> groups_;  // the nuisances its rows have, in that order
    std::vector<int> group_of_;  // each row's index in groups_, or -1
    std::vector<double> sigma_;  // sqrt(C_ii) when C is diagonal
    Eigen::MatrixXd lower_;      // L, when it is not
    std::vector<std::size_t> comoving_, ratio_, rate_;  // each row's place in its Demands
    bool needs_rate_today_ = false;                     // H(0) is the last rate asked for,
    std::size_t today_ = 0;                             // at this place
};

// --data MEANS COV, repeatable: the files joined into one probe.
const ProbeKind& data_vector_kind();

}  // namespace dn_probes
