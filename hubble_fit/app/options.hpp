// hubble_fit's command line:
//
//   hubble_fit [--free NAMES] [--columns MAP] [--json FILE] [--plot FILE]
//              [DATA [COVARIANCE]]
//
// Options and file names may come in any order; every option takes the
// next argument as its value, whatever it looks like.  Given twice, an
// option keeps its last value.
#pragma once

#include <string>

namespace hubble_fit {

struct Options {
    std::string data;        // empty: the shipped 40 bins with their covariance
    std::string covariance;  // empty: diag(err^2) alone
    std::string free;        // --free, as given
    std::string columns;     // --columns, as given
    std::string json;        // --json FILE ("-": standard output, instead of the table)
    std::string plot;        // --plot FILE
    bool free_given = false;
    bool columns_given = false;
};

// Throws sn_fit::InputError for an unknown option, an option without its
// value, a third file name, or --columns without a data file.
Options read_options(int argc, const char* const* argv);

}  // namespace hubble_fit
