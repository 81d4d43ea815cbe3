// The data of the probes beside the supernovae: baryon acoustic
// oscillation distances, cosmic-chronometer expansion rates and today's
// rate of change of G.  Formats (each folder's PROVENANCE.md under data/
// tells where the shipped files come from):
//
//   BAO means       one measurement a line, "z value quantity", with quantity
//                   DM_over_rs, DH_over_rs or DV_over_rs ('#' lines and blank
//                   lines skipped)
//   BAO covariance  the N x N covariance of those values, row by row, in any
//                   line layout, with no count before it
//   chronometers    one measurement a line, "z H sigma [source]", H and sigma
//                   in km/s/Mpc
//   Gdot/G          one line "Gdot_over_G value sigma per_year [source]", or
//                   "VALUE,SIGMA" on the command line, both per year
#pragma once

#include "dn_probes/input_error.hpp"

#include <Eigen/Core>

#include <string>
#include <vector>

namespace dn_probes {

enum class BaoQuantity { DM, DH, DV };

// "DM_over_rs", "DH_over_rs", "DV_over_rs".
const char* bao_quantity_name(BaoQuantity quantity);

struct BaoData {
    std::string source;      // the means' file as given
    std::string cov_source;  // the covariance's file as given
    std::vector<double> z;   // > 0
    std::vector<double> value;
    std::vector<BaoQuantity> quantity;
    Eigen::MatrixXd covariance;  // symmetric, positive definite
    // The last rows that are the CMB's acoustic scale (acoustic_scale.hpp),
    // 0 or 1.
    std::size_t cmb_rows = 0;
};

struct ChronometerData {
    std::string source;
    std::vector<double> z;      // > 0
    std::vector<double> H;      // km/s/Mpc
    std::vector<double> sigma;  // > 0
};

struct GdotMeasurement {
    std::string source;  // the file as given, or "--gdot"
    double value = 0.0;  // per year
    double sigma = 0.0;  // per year, > 0
    // A shipped measurement: its file's name and who measured it when
    // ("lunar laser ranging, Biskupek, Mueller and Torre 2021"); else empty.
    std::string shipped;
    std::string citation;
};

// Each throws InputError ("FILE:LINE: reason") for a file that cannot be
// read, a field that is not a finite number, a redshift outside the domain
// of the distances, an unknown quantity, an error that is not > 0, a
// covariance whose count of values is not N x N or that is not symmetric
// and positive definite, and for no rows at all.
BaoData read_bao(const std::string& means_path, const std::string& covariance_path);
ChronometerData read_chronometers(const std::string& path);
GdotMeasurement read_gdot(const std::string& path);
// "VALUE,SIGMA", per year.
GdotMeasurement parse_gdot(const std::string& text);

// The shipped data: share/dn-suite/data/{desi_dr2_bao,cosmic_chronometers,
// local_gravity} beside the folder of the shipped supernovae.  Throw
// InputError when they cannot be found or read.
BaoData shipped_bao();
ChronometerData shipped_chronometers();
// The shipped Gdot/G measurements by name: "llr2021" (the default, Biskupek,
// Mueller and Torre 2021) and "llr2018" (Hofmann and Mueller 2018); throws
// InputError for another name.
GdotMeasurement shipped_gdot(const std::string& name = "llr2021");
bool is_shipped_gdot(const std::string& name);

// The shipped files' names as the outputs give them ("desi_dr2_bao_mean.txt").
struct ShippedNames {
    static constexpr const char* bao_means = "desi_dr2_bao_mean.txt";
    static constexpr const char* bao_covariance = "desi_dr2_bao_cov.txt";
    static constexpr const char* chronometers = "cc_hz.txt";
    static constexpr const char* gdot = "gdot_over_g_llr2021.txt";
    static constexpr const char* acoustic_scale = "theta_star.txt";
    static constexpr const char* union3_table = "lcparam_full.txt";
    static constexpr const char* union3_covariance = "mag_covmat.txt";
    static constexpr const char* fine_structure = "fine_structure.txt";
    static constexpr const char* nucleosynthesis = "g_bbn.txt";
};

// The folder `name` of the shipped data (share/dn-suite/data/NAME) beside
// the shipped supernovae's; throws InputError when none is found.
std::string shipped_folder(const std::string& name);

}  // namespace dn_probes
