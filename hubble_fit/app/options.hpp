// hubble_fit's command line:
//
//   hubble_fit [--probes LIST] [--sn FILE] [--sn-cov FILE] [--sn-cov-total]
//              [--columns MAP] [--where COND]... [--zmin Z] [--bao MEANS COV]
//              [--cc FILE] [--gdot VALUE,SIGMA | --gdot-file FILE]
//              [--free NAMES] [--json FILE] [--plot FILE] [DATA [COVARIANCE]]
//
// Options and file names may come in any order; every option takes the
// next argument(s) as its value, whatever they look like.  An option given
// twice is an error, except --where, whose conditions all apply.  DATA and
// COVARIANCE are --sn and --sn-cov.
//
// Without --probes, the probes are those whose data are given; with none
// given, every shipped probe.  A probe in --probes whose data are not given
// reads the shipped data.
#pragma once

#include <string>
#include <vector>

namespace hubble_fit {

struct Options {
    std::vector<std::string> probes;  // "sn", "bao", "cc", "gdot", in the order run
    std::string data;                 // --sn; empty: the shipped 40 bins with their covariance
    std::string covariance;           // --sn-cov; empty: diag(err^2) alone
    bool covariance_total = false;    // --sn-cov-total: C is the file's matrix alone
    std::string bao_means;            // --bao MEANS COV
    std::string bao_covariance;
    std::string cc;                  // --cc FILE
    std::string gdot;                // --gdot VALUE,SIGMA
    std::string gdot_file;           // --gdot-file FILE
    std::string free;                // --free, as given
    std::string columns;             // --columns, as given
    std::vector<std::string> where;  // --where, each as given
    std::string zmin;                // --zmin, as given
    std::string json;                // --json FILE ("-": standard output, instead of the table)
    std::string plot;                // --plot FILE
    bool free_given = false;
    bool columns_given = false;
};

// Throws sn_fit::InputError for an unknown option, an option without its
// value, an option given twice, a third file name, an unknown probe, an
// option for a probe that is not run, two outputs that name the same file.
Options read_options(int argc, const char* const* argv);

}  // namespace hubble_fit
