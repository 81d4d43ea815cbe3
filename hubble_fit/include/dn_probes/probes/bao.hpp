// The BAO probe: distances over the sound horizon r_d, the shipped ones DESI
// DR2's, 1/r_d a free scale profiled out in closed form.
//
//   D/r_d = (1/r_d) D(z): u = L^-1 (D/r_d), t = L^-1 D, a = 1/r_d,
//   with D_M = integral_0^z c/H dz' (the model's own c(z)),
//   D_H = c(z)/H(z), D_V = (z D_M^2 D_H)^(1/3)
//
// Formats:
//   means       one measurement a line, "z value quantity", with quantity
//               DM_over_rs, DH_over_rs or DV_over_rs, whitespace- or
//               comma-separated ('#' lines, blank lines and a header row
//               skipped)
//   covariance  the N x N covariance of those values, row by row, in any
//               line layout, with the count N before it or not
#pragma once

#include "dn_probes/probe.hpp"

#include <Eigen/Core>

#include <string>
#include <vector>

namespace dn_probes {

enum class BaoQuantity { DM, DH, DV };

// "DM_over_rs", "DH_over_rs", "DV_over_rs".
const char* bao_quantity_name(BaoQuantity quantity);

// The quantity's distance (Mpc) at z from D_M = integral_0^z c/H dz' and
// D_H = c(z)/H(z): D_M, D_H or D_V = (z D_M^2 D_H)^(1/3).
double bao_distance(BaoQuantity quantity, double z, double D_M, double D_H);

struct BaoData {
    std::string source;      // the means' file as given
    std::string cov_source;  // the covariance's file as given
    std::vector<double> z;   // > 0
    std::vector<double> value;
    std::vector<BaoQuantity> quantity;
    Eigen::MatrixXd covariance;  // symmetric, positive definite
    bool shipped = false;        // the shipped files (named so by the outputs)
    // The last rows that are the CMB's acoustic scale (probes/cmb.hpp), 0 or 1.
    std::size_t cmb_rows = 0;
};

// Throws InputError ("FILE:LINE: reason") for a file that cannot be read, a
// field that is not a finite number, a redshift outside the domain of the
// distances, an unknown quantity, a covariance whose count of values is not
// N x N or that is not symmetric and positive definite, and for no rows.
BaoData read_bao(const std::string& means_path, const std::string& covariance_path);

// share/dn-suite/data/desi_dr2_bao beside the shipped supernovae.
BaoData shipped_bao();

class BaoProbe final : public Probe {
public:
    static constexpr const char* shipped_means = "desi_dr2_bao_mean.txt";
    static constexpr const char* shipped_covariance = "desi_dr2_bao_cov.txt";

    // Throws InputError when the covariance cannot be factored.
    explicit BaoProbe(BaoData data);
    // "bao", or "bao+cmb" with the CMB's acoustic scale among the rows.
    const char* key() const override { return data_.cmb_rows == 0 ? "bao" : "bao+cmb"; }
    const char* title() const override
    {
        return data_.cmb_rows == 0 ? "BAO" : "BAO with the CMB acoustic scale";
    }
    const char* measurement() const override
    {
        return data_.cmb_rows == 0
                   ? "DESI DR2 baryon acoustic oscillations, DESI Collaboration 2025"
                   : "DESI DR2 baryon acoustic oscillations, DESI Collaboration "
                     "2025, and the CMB acoustic angle of Planck 2018";
    }
    Nuisance nuisance() const override { return {"r_d", "Mpc", "r_d [Mpc]", "%9.2f"}; }
    std::size_t size() const override { return data_.z.size(); }
    const std::string& source() const override { return data_.source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const BaoData& data() const { return data_; }
    // D_M, D_H or D_V in Mpc at each measurement's z and of its quantity.
    std::vector<double> distances(const Model& model, const std::vector<double>& values) const;

    std::string data_line() const override;
    std::string heading() const override;
    void add_json(Json& entry) const override;
    void add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                    std::vector<figure::Panel>& panels) const override;

private:
    BaoData data_;
    Eigen::MatrixXd lower_;  // L of C = L L^T
    Eigen::VectorXd whitened_values_;
};

// --bao MEANS COV.
const ProbeKind& bao_kind();

}  // namespace dn_probes
