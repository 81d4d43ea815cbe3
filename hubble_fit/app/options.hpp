// hubble_fit's command line:
//
//   hubble_fit [--probes LIST] [OPTION]... [DATA [COVARIANCE]]
//
// where each kind of probe (dn_probes/probes.hpp) brings its own options
// (--sn, --bao, --cc, --gdot, ...) and the program adds --probes, --free,
// --json and --plot.  Options and file names may come in any order; every
// option takes the next argument(s) as its value, whatever they look like.
// An option given twice is an error, except a repeatable one (--where),
// whose values all apply.  DATA and COVARIANCE are --sn and --sn-cov.
//
// Without --probes, the probes are those whose options are given; with none
// given, every probe, each of its shipped data.  A probe in --probes whose
// data are not given reads the shipped data.
//
// Every option is parsed and checked here, before any file is read: the
// free names against the models' parameters, and each kind's options by
// the kind (the column map, the row selection, the Gdot/G value).
#pragma once

#include "dn_probes/comparison.hpp"
#include "dn_probes/probe.hpp"

#include "dn_common/command_line.hpp"

#include <string>
#include <vector>

namespace hubble_fit {

// The most threads --threads takes.
inline constexpr unsigned most_threads = 1024;

struct Options {
    // The probes' keys, in the order run; and the probes under an
    // assumption ("clock", "quasar", "bbn"), set beside them, never fitted.
    std::vector<std::string> probes;
    std::vector<std::string> assumed;
    std::string probe_list;  // --probes, as given
    // Each kind's options as given, by option name.
    dn_probes::ProbeArguments given;
    std::string free;           // --free, as given
    std::string json;           // --json FILE ("-": standard output, instead of the table)
    std::string plot;           // --plot FILE
    std::string threads_given;  // --threads N, as given
    // What the values above say, checked.
    dn_probes::FreeSets free_sets = dn_probes::default_free_sets();
    unsigned threads = 0;  // --threads N; 0: the machine's cores
};

// The option table, in the order --help lists it: --probes, every kind's
// options, then --help, --version, --free, --json, --plot and --threads.
// An unknown option is an error.
const std::vector<dn::cli::Option>& option_table();

// Throws dn::cli::UsageError for an unknown option, an option without its
// value or given twice, a --threads that is not a whole number from 1 to
// most_threads; dn_probes::InputError for a third file name, an
// unknown probe, an option for a probe that is not run, two outputs that
// name the same file, a free name no model has, or an option a kind refuses.
Options read_options(const dn::cli::Program& program, int argc, const char* const* argv);

}  // namespace hubble_fit
