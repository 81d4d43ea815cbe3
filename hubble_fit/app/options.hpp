// hubble_fit's command line:
//
//   hubble_fit [--probes LIST] [--sn FILE] [--sn-cov FILE] [--sn-cov-total]
//              [--columns MAP] [--where COND]... [--zmin Z] [--bao MEANS COV]
//              [--cc FILE] [--gdot VALUE,SIGMA | NAME | --gdot-file FILE]
//              [--free NAMES | first:NAMES;micro:NAMES] [--json FILE] [--plot FILE] [DATA
//              [COVARIANCE]]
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

struct Options {
    // "sn" or "union3", "bao", "cmb", "cc", "gdot": the probes of the chi^2,
    // in the order run; and the probes under an assumption, "clock",
    // "quasar", "bbn", shown beside them.
    std::vector<std::string> probes;
    std::vector<std::string> assumed;
    std::string probe_list;         // --probes, as given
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
    // What the values above say, checked.
    dn_probes::FreeSets free_sets = dn_probes::default_free_sets();
    dn_probes::ColumnMap column_map;
    dn_probes::RowSelection selection;
};

// The option table, in the order --help lists it: each option takes its
// value(s) whatever they look like but empty, and may be given once, except
// --where; an unknown option is an error.
namespace cli = dn::cli;
inline constexpr const char* files_section = "Files:";
inline constexpr const char* options_section = "Options:";

inline constexpr dn::cli::Option option_table[] = {
    {"--probes", cli::Value::nonempty, 1, cli::Repeat::once, true,
     cli::into::text<&Options::probe_list>, "--probes LIST",
     "the probes to run, of sn, union3, bao, cmb, cc, gdot,\n"
     "separated by commas; a probe whose data are not given reads\n"
     "the shipped data.  union3 (22 nodes, total covariance) never\n"
     "goes with sn; cmb (the CMB acoustic scale, a D_M/r_d point\n"
     "sharing BAO's 1/r_d) needs bao.  clock, quasar, bbn: the\n"
     "predictions under an assumption, beside the fits, never in\n"
     "a chi^2.  Default: the probes whose data are given, else\n"
     "sn, bao, cmb, cc, gdot with clock, quasar and bbn",
     files_section},
    {"--sn", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::file<&Options::data>,
     "DATA, --sn FILE",
     "a supernova table with a header row, whitespace- or\n"
     "comma-separated; by default its columns zcmb, zhel, mb and\n"
     "dmb are read (the lcparam format); see --columns",
     files_section},
    {"--sn-cov", cli::Value::nonempty, 1, cli::Repeat::once, true,
     cli::into::file<&Options::covariance>, "COVARIANCE, --sn-cov FILE",
     "the count N, then the N x N values row by row; added to\n"
     "diag(err^2).  Without it the errors alone are used",
     files_section},
    {"--sn-cov-total", cli::Value::none, 0, cli::Repeat::once, false,
     cli::into::flag<&Options::covariance_total>, "--sn-cov-total",
     "the covariance is the total one: used as it is, not\n"
     "added to diag(err^2)",
     files_section},
    {"--columns", cli::Value::nonempty, 1, cli::Repeat::once, true,
     cli::into::text<&Options::columns>, "--columns MAP",
     "the header names of the columns read, as\n"
     "z=NAME,zhel=NAME,mu=NAME,err=NAME (any of them; zhel\n"
     "defaults to the z column when z is named)",
     files_section},
    {"--where", cli::Value::nonempty, 1, cli::Repeat::many, true, cli::into::each<&Options::where>,
     "--where COND",
     "keep only the table's rows where COND holds: COLUMN OP\n"
     "VALUE, OP one of == != < <= > >=, numbers compared as\n"
     "numbers; repeatable, every condition must hold",
     files_section},
    {"--zmin", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::text<&Options::zmin>,
     "--zmin Z", "keep only the rows with z >= Z", files_section},
    {"--bao", cli::Value::nonempty, 2, cli::Repeat::once, true,
     cli::into::files<&Options::bao_means, &Options::bao_covariance>, "--bao MEANS COV",
     "BAO measurements, one a line as 'z value quantity'\n"
     "(DM_over_rs, DH_over_rs, DV_over_rs), and their N x N\n"
     "covariance without a count",
     files_section},
    {"--cc", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::file<&Options::cc>,
     "--cc FILE", "expansion rates, one a line as 'z H sigma [source]', km/s/Mpc", files_section},
    {"--gdot", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::text<&Options::gdot>,
     "--gdot VALUE,SIGMA | llr2021 | llr2018",
     "the measured Gdot/G and its error, per year, or a shipped\n"
     "measurement: llr2021 (the default, (-5.0 +- 9.6)e-15) or\n"
     "llr2018 ((7.1 +- 7.6)e-14)",
     files_section},
    {"--gdot-file", cli::Value::nonempty, 1, cli::Repeat::once, true,
     cli::into::file<&Options::gdot_file>, "--gdot-file FILE",
     "the same from a file: 'Gdot_over_G value sigma per_year'", files_section},
    {"--help", cli::Value::none, 0, cli::Repeat::many, false, nullptr, "-h, --help",
     "print this help and exit", options_section},
    {"--version", cli::Value::none, 0, cli::Repeat::many, false, nullptr, "--version",
     "print the program name and version and exit", options_section},
    {"--free", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::text<&Options::free>,
     "--free NAMES | first:NAMES;micro:NAMES",
     "the record fields to refit, separated by commas: each\n"
     "edition refits those its record has, or each its own set\n"
     "(default first:beta,gamma,k;micro:beta,gamma,Om_m: n_G =\n"
     "alpha + beta, n_c = gamma * alpha and the matter density);\n"
     "beside it the refit of beta,gamma alone ('matter held'); a\n"
     "probe alone holds what it does not constrain, and says so",
     options_section},
    {"--json", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::file<&Options::json>,
     "--json FILE",
     "write the results as one JSON document to FILE; with\n"
     "FILE '-' to standard output instead of the tables",
     options_section},
    {"--plot", cli::Value::nonempty, 1, cli::Repeat::once, true, cli::into::file<&Options::plot>,
     "--plot FILE",
     "draw one panel per probe with every model's curve into\n"
     "FILE (SVG)",
     options_section},
};

// Throws dn::cli::UsageError for an unknown option, an option without its
// value or given twice; dn_probes::InputError for a third file name, an
// unknown probe, an option for a probe that is not run, two outputs that
// name the same file, a free name no model has, a bad column map, row
// condition or Gdot/G value.
Options read_options(const dn::cli::Program& program, int argc, const char* const* argv);

}  // namespace hubble_fit
