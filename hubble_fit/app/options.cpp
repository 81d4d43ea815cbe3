#include "options.hpp"

#include "dn_probes/comparison.hpp"
#include "dn_probes/input_error.hpp"
#include "dn_probes/models.hpp"
#include "dn_probes/probes.hpp"

#include <algorithm>

namespace hubble_fit {

using dn_probes::InputError;

namespace {

namespace cli = dn::cli;

constexpr const char* files_section = "Files:";
constexpr const char* options_section = "Options:";

bool has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// "sn, bao, cc, gdot": the keys of the kinds, in their order.
std::string probe_keys()
{
    std::string text;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        text += (text.empty() ? "" : ", ") + std::string(kind->key);
    return text;
}

std::vector<std::string> parse_probes(const std::string& text)
{
    std::vector<std::string> probes;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string key = text.substr(start, comma - start);
        const auto& kinds = dn_probes::probe_kinds();
        if (std::none_of(kinds.begin(), kinds.end(), [&](const auto* k) { return key == k->key; }))
            throw InputError("--probes: unknown probe '" + key + "' (expected " + probe_keys() +
                             ")");
        if (has(probes, key))
            throw InputError("--probes: '" + key + "' named twice");
        probes.push_back(key);
        if (comma == std::string::npos)
            return probes;
        start = comma + 1;
    }
}

// Where every kind's options go: Options::given.  A file named twice (by
// its option and an operand) is refused.
void store_given(void* record, const cli::Item& item)
{
    Options& options = *static_cast<Options*>(record);
    const std::string name = item.option->name;
    const auto earlier = options.given.find(name);
    if (item.option->repeat == cli::Repeat::once && earlier != options.given.end())
        throw InputError(name + ": the file is given already, as " + earlier->second.front());
    std::vector<std::string>& values = options.given[name];
    values.insert(values.end(), item.values.begin(), item.values.end());
}

// The operands, in order: what they stand for, of every kind.
std::vector<std::pair<const dn_probes::ProbeKind*, dn_probes::ProbeOperand>> operands()
{
    std::vector<std::pair<const dn_probes::ProbeKind*, dn_probes::ProbeOperand>> all;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOperand& operand : kind->operands)
            all.emplace_back(kind, operand);
    return all;
}

void store_operand(Options& options, std::size_t& count, const char* word)
{
    static const auto all = operands();
    if (count == all.size())
        throw InputError(std::string(all.empty() ? "no file name is taken"
                                                 : all.back().first->too_many_operands) +
                         ", not also '" + word + "'");
    const dn_probes::ProbeOperand& operand = all[count++].second;
    std::vector<std::string>& values = options.given[operand.option];
    if (!values.empty())
        throw InputError(std::string("'") + word + "': the " + operand.noun + " is given already");
    values.push_back(word);
}

void check_probe_options(const Options& o)
{
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOption& option : kind->options)
            if (o.given.count(option.name) != 0 && !has(o.probes, kind->key))
                throw InputError(std::string(option.name) + " given, but --probes does not run '" +
                                 kind->key + "'");
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        kind->check(o.given);
    if (!o.json.empty() && o.json != "-" && o.json == o.plot)
        throw InputError("--json and --plot name the same file '" + o.json + "'");
}

// Without --probes: those whose options are given, else every one.
std::vector<std::string> default_probes(const Options& o)
{
    std::vector<std::string> probes;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        if (dn_probes::any_given(*kind, o.given))
            probes.push_back(kind->key);
    if (probes.empty())
        for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
            if (kind->shipped)
                probes.push_back(kind->key);
    return probes;
}

std::vector<cli::Option> table_rows()
{
    static const std::string probes_help =
        "the probes to run, of " + probe_keys() +
        ", separated by\n"
        "commas; a probe whose data are not given reads the shipped\n"
        "data.  Default: the probes whose data are given, else all";
    std::vector<cli::Option> rows = {
        {"--probes", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::text<&Options::probe_list>, "--probes LIST", probes_help.c_str(),
         files_section},
    };
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOption& option : kind->options)
            rows.push_back(
                {option.name, option.values == 0 ? cli::Value::none : cli::Value::nonempty,
                 option.values, option.repeatable ? cli::Repeat::many : cli::Repeat::once,
                 option.values != 0, store_given, option.label, option.help, files_section});
    const cli::Option general[] = {
        {"--help", cli::Value::none, 0, cli::Repeat::many, false, nullptr, "-h, --help",
         "print this help and exit", options_section},
        {"--version", cli::Value::none, 0, cli::Repeat::many, false, nullptr, "--version",
         "print the program name and version and exit", options_section},
        {"--free", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::text<&Options::free>, "--free NAMES",
         "the record fields to refit, separated by commas; each\n"
         "edition refits those its record has (default beta,gamma:\n"
         "the distances depend on alpha, beta and gamma only through\n"
         "alpha + beta and gamma * alpha); a probe alone holds those\n"
         "it does not constrain, and says so",
         options_section},
        {"--json", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::file<&Options::json>, "--json FILE",
         "write the results as one JSON document to FILE; with\n"
         "FILE '-' to standard output instead of the tables",
         options_section},
        {"--plot", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::file<&Options::plot>, "--plot FILE",
         "draw one panel per probe with every model's curve into\n"
         "FILE (SVG)",
         options_section},
    };
    rows.insert(rows.end(), std::begin(general), std::end(general));
    return rows;
}

}  // namespace

const std::vector<dn::cli::Option>& option_table()
{
    static const std::vector<dn::cli::Option> rows = table_rows();
    return rows;
}

Options read_options(const dn::cli::Program& program, int argc, const char* const* argv)
{
    Options options;
    std::size_t files = 0;
    dn::cli::parse_into(program, argc, argv, options, [&](const dn::cli::Item& operand) {
        store_operand(options, files, operand.word);
    });
    options.probes =
        options.probe_list.empty() ? default_probes(options) : parse_probes(options.probe_list);
    check_probe_options(options);
    if (!options.free.empty()) {
        options.free_names = dn_probes::parse_free(options.free);
        dn_probes::check_free_names(options.free_names);
    }
    return options;
}

}  // namespace hubble_fit
