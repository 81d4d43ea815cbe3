#include "options.hpp"

#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/comparison.hpp"
#include "dn_probes/input_error.hpp"
#include "dn_probes/models.hpp"
#include "dn_probes/probes.hpp"
#include "dn_probes/shipped_probes.hpp"

#include <algorithm>
#include <array>

namespace hubble_fit {

using dn_probes::InputError;

namespace {

// The probes that enter the chi^2, in the order they run, and then those
// under an assumption (assumed_probes.hpp), which never do.
constexpr std::array<const char*, 6> probe_keys = {"sn", "union3", "bao", "cmb", "cc", "gdot"};
constexpr std::array<const char*, 5> default_keys = {"sn", "bao", "cmb", "cc", "gdot"};
constexpr const char* expected_keys = "sn, union3, bao, cmb, cc, gdot, clock, quasar, bbn";

bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The keys of --probes, each known and named once, the fitted ones in their
// running order into `probes`, the assumed ones into `assumed`.
void parse_probes(const std::string& text, std::vector<std::string>& probes,
                  std::vector<std::string>& assumed)
{
    std::vector<std::string> named;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string key = text.substr(start, comma - start);
        if (std::find(probe_keys.begin(), probe_keys.end(), key) == probe_keys.end() &&
            !dn_probes::is_assumed_probe(key))
            throw InputError("--probes: unknown probe '" + key + "' (expected " + expected_keys +
                             ")");
        if (has(named, key))
            throw InputError("--probes: '" + key + "' named twice");
        named.push_back(key);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    for (const char* key : probe_keys)
        if (has(named, key))
            probes.push_back(key);
    for (const std::string& key : dn_probes::assumed_probe_keys())
        if (has(named, key))
            assumed.push_back(key);
    if (probes.empty())
        throw InputError(
            "--probes: clock, quasar and bbn are predictions set beside fitted models: name at "
            "least one of sn, union3, bao, cc, gdot with them");
    if (has(probes, "sn") && has(probes, "union3"))
        throw InputError(std::string("--probes: sn and union3: ") +
                         dn_probes::union3_with_pantheon);
    if (has(probes, "cmb") && !has(probes, "bao"))
        throw InputError(
            "--probes: cmb without bao: the CMB acoustic scale is one D_M(z_*)/r_d point that "
            "shares BAO's free 1/r_d, so alone it determines nothing; run it with bao");
}

// Which probe each probe-specific option belongs to.
struct ProbeOption {
    const char* option;
    const char* probe;
    bool given;
};

void check_probe_options(const Options& o)
{
    const ProbeOption options[] = {
        {"--sn", "sn", !o.data.empty()},
        {"--sn-cov", "sn", !o.covariance.empty()},
        {"--sn-cov-total", "sn", o.covariance_total},
        {"--columns", "sn", !o.columns.empty()},
        {"--where", "sn", !o.where.empty()},
        {"--zmin", "sn", !o.zmin.empty()},
        {"--bao", "bao", !o.bao_means.empty()},
        {"--cc", "cc", !o.cc.empty()},
        {"--gdot", "gdot", !o.gdot.empty()},
        {"--gdot-file", "gdot", !o.gdot_file.empty()},
    };
    for (const ProbeOption& option : options)
        if (option.given && !has(o.probes, option.probe))
            throw InputError(std::string(option.option) + " given, but --probes does not run '" +
                             option.probe + "'");
    if ((!o.columns.empty() || !o.where.empty() || !o.zmin.empty() || o.covariance_total) &&
        o.data.empty())
        throw InputError(std::string(!o.columns.empty() ? "--columns"
                                     : !o.where.empty() ? "--where"
                                     : !o.zmin.empty()  ? "--zmin"
                                                        : "--sn-cov-total") +
                         " needs a supernova table (DATA or --sn)");
    if (o.covariance_total && o.covariance.empty())
        throw InputError("--sn-cov-total needs a covariance (COVARIANCE or --sn-cov)");
    if (!o.gdot.empty() && !o.gdot_file.empty())
        throw InputError("--gdot and --gdot-file: one of them");
    if (!o.json.empty() && o.json != "-" && o.json == o.plot)
        throw InputError("--json and --plot name the same file '" + o.json + "'");
}

// Without --probes: those whose data are given, else every shipped one.
std::vector<std::string> default_probes(const Options& o)
{
    std::vector<std::string> probes;
    if (!o.data.empty())
        probes.push_back("sn");
    if (!o.bao_means.empty())
        probes.push_back("bao");
    if (!o.cc.empty())
        probes.push_back("cc");
    if (!o.gdot.empty() || !o.gdot_file.empty())
        probes.push_back("gdot");
    if (probes.empty())
        probes.assign(default_keys.begin(), default_keys.end());
    return probes;
}

}  // namespace

Options read_options(const dn::cli::Program& program, int argc, const char* const* argv)
{
    Options options;
    int files = 0;
    dn::cli::parse_into(program, argc, argv, options, [&](const dn::cli::Item& operand) {
        if (files == 2)
            throw InputError(std::string("one data file and one covariance at most, not also '") +
                             operand.word + "'");
        std::string& file = files++ == 0 ? options.data : options.covariance;
        if (!file.empty())
            throw InputError(std::string("'") + operand.word + "': the supernova " +
                             (files == 1 ? "table" : "covariance") + " is given already");
        file = operand.word;
    });
    if (options.probe_list.empty()) {
        options.probes = default_probes(options);
        if (has(options.probes, "cmb"))
            options.assumed = dn_probes::assumed_probe_keys();
    } else {
        parse_probes(options.probe_list, options.probes, options.assumed);
    }
    check_probe_options(options);
    if (!options.free.empty())
        options.free_sets = dn_probes::parse_free_sets(options.free);
    if (!options.columns.empty())
        options.column_map = dn_probes::parse_columns(options.columns);
    options.selection =
        dn_probes::parse_selection(options.where, options.zmin, options.column_map.z);
    if (!options.gdot.empty() && !dn_probes::is_shipped_gdot(options.gdot))
        dn_probes::parse_gdot(options.gdot);
    return options;
}

}  // namespace hubble_fit
