#include "options.hpp"

#include "dn_probes/comparison.hpp"
#include "dn_probes/input_error.hpp"
#include "dn_probes/models.hpp"
#include "dn_probes/probes.hpp"

#include <algorithm>
#include <array>

namespace hubble_fit {

using dn_probes::InputError;

namespace {

constexpr std::array<const char*, 4> probe_keys = {"sn", "bao", "cc", "gdot"};

bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> parse_probes(const std::string& text)
{
    std::vector<std::string> probes;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string key = text.substr(start, comma - start);
        if (std::find(probe_keys.begin(), probe_keys.end(), key) == probe_keys.end())
            throw InputError("--probes: unknown probe '" + key + "' (expected sn, bao, cc, gdot)");
        if (has(probes, key))
            throw InputError("--probes: '" + key + "' named twice");
        probes.push_back(key);
        if (comma == std::string::npos)
            return probes;
        start = comma + 1;
    }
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
        probes.assign(probe_keys.begin(), probe_keys.end());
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
    options.probes =
        options.probe_list.empty() ? default_probes(options) : parse_probes(options.probe_list);
    check_probe_options(options);
    if (!options.free.empty()) {
        options.free_names = dn_probes::parse_free(options.free);
        dn_probes::check_free_names(options.free_names);
    }
    if (!options.columns.empty())
        options.column_map = dn_probes::parse_columns(options.columns);
    options.selection =
        dn_probes::parse_selection(options.where, options.zmin, options.column_map.z);
    if (!options.gdot.empty())
        dn_probes::parse_gdot(options.gdot);
    return options;
}

}  // namespace hubble_fit
