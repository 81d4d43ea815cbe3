#include "options.hpp"

#include "sn_fit/input_error.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace hubble_fit {

using sn_fit::InputError;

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
        {"--columns", "sn", o.columns_given},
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
    if ((o.columns_given || !o.where.empty() || !o.zmin.empty() || o.covariance_total) &&
        o.data.empty())
        throw InputError(std::string(o.columns_given    ? "--columns"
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

Options read_options(int argc, const char* const* argv)
{
    Options options;
    std::string probes;
    std::vector<std::string> seen;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        std::vector<std::string*> values;
        if (std::strcmp(arg, "--free") == 0) {
            values = {&options.free};
            options.free_given = true;
        } else if (std::strcmp(arg, "--columns") == 0) {
            values = {&options.columns};
            options.columns_given = true;
        } else if (std::strcmp(arg, "--json") == 0) {
            values = {&options.json};
        } else if (std::strcmp(arg, "--plot") == 0) {
            values = {&options.plot};
        } else if (std::strcmp(arg, "--probes") == 0) {
            values = {&probes};
        } else if (std::strcmp(arg, "--sn") == 0) {
            values = {&options.data};
        } else if (std::strcmp(arg, "--sn-cov") == 0) {
            values = {&options.covariance};
        } else if (std::strcmp(arg, "--bao") == 0) {
            values = {&options.bao_means, &options.bao_covariance};
        } else if (std::strcmp(arg, "--cc") == 0) {
            values = {&options.cc};
        } else if (std::strcmp(arg, "--gdot") == 0) {
            values = {&options.gdot};
        } else if (std::strcmp(arg, "--gdot-file") == 0) {
            values = {&options.gdot_file};
        } else if (std::strcmp(arg, "--zmin") == 0) {
            values = {&options.zmin};
        } else if (std::strcmp(arg, "--where") == 0) {
            options.where.emplace_back();
            values = {&options.where.back()};
        } else if (std::strcmp(arg, "--sn-cov-total") == 0) {
            if (options.covariance_total)
                throw InputError("--sn-cov-total given twice");
            options.covariance_total = true;
            continue;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            throw InputError(std::string("unknown option '") + arg + "' (see --help)");
        } else if (files == 2) {
            throw InputError(std::string("one data file and one covariance at most, not also '") +
                             arg + "'");
        } else {
            std::string& file = files++ == 0 ? options.data : options.covariance;
            if (!file.empty())
                throw InputError(std::string("'") + arg + "': the supernova " +
                                 (files == 1 ? "table" : "covariance") + " is given already");
            file = arg;
            continue;
        }
        if (std::strcmp(arg, "--where") != 0) {
            if (has(seen, arg))
                throw InputError(std::string(arg) + " given twice");
            seen.emplace_back(arg);
        }
        for (std::string* value : values) {
            if (i + 1 == argc || argv[i + 1][0] == '\0')
                throw InputError(std::string(arg) +
                                 (values.size() == 1 ? " needs a value" : " needs two values"));
            if (!value->empty())
                throw InputError(std::string(arg) + ": the file is given already, as " + *value);
            *value = argv[++i];
        }
    }
    options.probes = probes.empty() ? default_probes(options) : parse_probes(probes);
    check_probe_options(options);
    return options;
}

}  // namespace hubble_fit
