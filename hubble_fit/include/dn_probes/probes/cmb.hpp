// The CMB's acoustic angular scale as one more BAO point.
//
// theta_* = r_* / D_M(z_*) with r_* the sound horizon at recombination;
// with r_d / r_* (the drag epoch's sound horizon over it, set by the physics
// before recombination), D_M(z_*) / r_d = 1 / (theta_* r_d / r_*): a
// DM_over_rs row at z_* that shares the BAO's free 1/r_d.  Its relative
// error is theta_*'s.  Alone it determines nothing (1/r_d absorbs it); with
// the BAO it pins the distance to z = 1090 against those below z = 2.33.
//
// The file (data/cmb_acoustic_scale/theta_star.txt): one quantity a line,
// "quantity value sigma unit source", the quantities theta_star_100
// (100 theta_*), z_star and r_drag_over_r_star, each once.
#pragma once

#include "dn_probes/probe.hpp"
#include "dn_probes/probes/bao.hpp"

#include <memory>

#include <string>

namespace dn_probes {

struct AcousticScale {
    std::string source;  // the file as given
    double z_star = 0.0;
    double value = 0.0;  // D_M(z_*) / r_d = 100 / (100 theta_* x r_d / r_*)
    double sigma = 0.0;  // value x sigma(theta_*) / theta_*
};

// Throws InputError for a file that cannot be read, an unknown, missing or
// repeated quantity, a value that is not a finite positive number, or z_*
// outside (0, 1100].
AcousticScale read_acoustic_scale(const std::string& path);
// data/cmb_acoustic_scale/theta_star.txt beside the other shipped data.
AcousticScale shipped_acoustic_scale();

// The BAO data with the acoustic scale's row after theirs (cmb_rows = 1),
// its covariance block-diagonal: the CMB point is independent of the BAO.
BaoData with_acoustic_scale(BaoData bao, const AcousticScale& scale);

// --probes cmb: the shipped point joins the BAO probe (no options); refused
// without bao.
const ProbeKind& cmb_kind();

}  // namespace dn_probes
