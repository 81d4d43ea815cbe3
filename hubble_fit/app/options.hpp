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
// given, every shipped probe but Union3 (sn, bao, cmb, cc, gdot, and beside
// them clock, quasar, bbn).  A probe in --probes whose data are not given
// reads the shipped data.  sn with union3, and cmb without bao, are refused.
//
// Every option is parsed and checked here, before any file is read: the
// free names against the models' parameters, the column map, the row
// selection and the Gdot/G value.
#pragma once

#include "dn_probes/comparison.hpp"
#include "dn_probes/dataset.hpp"
#include "dn_probes/row_selection.hpp"

#include "dn_common/command_line.hpp"

#include <string>
#include <vector>

namespace hubble_fit {

// The option table: each option takes its value(s) whatever they look like
// but empty, and may be given once, except --where; an unknown option is an
// error.
inline constexpr dn::cli::Option option_table[] = {
    {"--free", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--columns", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--json", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--plot", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--probes", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--sn", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--sn-cov", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--sn-cov-total", dn::cli::Value::none, 0, dn::cli::Repeat::once, false},
    {"--bao", dn::cli::Value::nonempty, 2, dn::cli::Repeat::once, true},
    {"--cc", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--gdot", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--gdot-file", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--zmin", dn::cli::Value::nonempty, 1, dn::cli::Repeat::once, true},
    {"--where", dn::cli::Value::nonempty, 1, dn::cli::Repeat::many, true},
};

struct Options {
    // "sn" or "union3", "bao", "cmb", "cc", "gdot": the probes of the chi^2,
    // in the order run; and the probes under an assumption, "clock",
    // "quasar", "bbn", shown beside them.
    std::vector<std::string> probes;
    std::vector<std::string> assumed;
    std::string data;               // --sn; empty: the shipped 40 bins with their covariance
    std::string covariance;         // --sn-cov; empty: diag(err^2) alone
    bool covariance_total = false;  // --sn-cov-total: C is the file's matrix alone
    std::string bao_means;          // --bao MEANS COV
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
    // What the values above say, checked.
    dn_probes::FreeSets free_sets = dn_probes::default_free_sets();
    dn_probes::ColumnMap column_map;
    dn_probes::RowSelection selection;
};

// Throws dn::cli::UsageError for an unknown option, an option without its
// value or given twice; dn_probes::InputError for a third file name, an
// unknown probe, an option for a probe that is not run, two outputs that
// name the same file, a free name no model has, a bad column map, row
// condition or Gdot/G value.
Options read_options(const dn::cli::Program& program, int argc, const char* const* argv);

}  // namespace hubble_fit
