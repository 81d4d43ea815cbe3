/*
 * Turns the command line into one checked Options record. A table of option rows drives the
 * parser; the rows' callbacks and the operand callback store the words as given. read_options then
 * settles which probes run, from --probes or from the options that were given, checks the options
 * against that choice, and last converts the thread count and the free names. The choice has to
 * come before the checks, which read it. Mistakes leave as exceptions, so the caller gets no
 * half-checked record.
 */
#include "options.hpp"

#include "dn_probes/assumed_probes.hpp"
#include "dn_probes/comparison.hpp"
#include "dn_probes/input_error.hpp"
#include "dn_probes/models.hpp"
#include "dn_probes/probes.hpp"
#include "dn_probes/row_chunks.hpp"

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

// "sn, union3, ..., clock, quasar, bbn": the keys of the kinds, in their
// order, then those of the probes under an assumption.
std::string probe_keys()
{
    std::string text;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        text += (text.empty() ? "" : ", ") + std::string(kind->key);
    // The comma is unconditional here, unlike in the loop above: this counts on at least one kind
    // having put its key in front.
    for (const std::string& key : dn_probes::assumed_probe_keys())
        text += ", " + key;
    return text;
}

// The kinds the probes run may not go without, or with.
void check_companions(const std::vector<std::string>& probes)
{
    // `probes` must be complete by now, since a companion may stand before or after the kind that
    // asks for it: "cmb,bao" and "bao,cmb" are judged alike.
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds()) {
        if (!has(probes, kind->key))
            continue;
        // The null test comes first because has() would build a std::string from the pointer,
        // which is undefined for null.
        if (kind->joins != nullptr && !has(probes, kind->joins))
            throw InputError(std::string("--probes: ") + kind->key + " without " + kind->joins +
                             ": " + kind->joined_reason);
        if (kind->excludes != nullptr && has(probes, kind->excludes))
            throw InputError(std::string("--probes: ") + kind->excludes + " and " + kind->key +
                             ": " + kind->excluded_reason);
    }
}

// The keys of --probes, each known and named once: the kinds' into
// `probes`, those under an assumption into `assumed`.
void parse_probes(const std::string& text, std::vector<std::string>& probes,
                  std::vector<std::string>& assumed)
{
    std::size_t start = 0;
    // For "sn,bao": start 0 finds the comma at 2 and takes "sn"; start 3 finds none, takes "bao"
    // and ends the loop. Spaces are not trimmed, so " bao" is a different key from "bao".
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma the count is npos - start, which substr cuts to the end of the
        // text. After a trailing comma start equals the size, which substr allows: the key is then
        // empty and goes through the same lookup as the others.
        const std::string key = text.substr(start, comma - start);
        const auto& kinds = dn_probes::probe_kinds();
        const bool of_a_kind =
            std::any_of(kinds.begin(), kinds.end(), [&](const auto* k) { return key == k->key; });
        if (!of_a_kind && !dn_probes::is_assumed_probe(key))
            throw InputError("--probes: unknown probe '" + key + "' (expected " + probe_keys() +
                             ")");
        // Both lists are searched, though a key goes into just one of them, so that one test
        // covers the kinds and the assumed probes.
        if (has(probes, key) || has(assumed, key))
            throw InputError("--probes: '" + key + "' named twice");
        (of_a_kind ? probes : assumed).push_back(key);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Each pass of the loop stored one key or threw, so an empty list here means that only probes
    // under an assumption were named.
    if (probes.empty())
        throw InputError(
            "--probes: clock, quasar and bbn are predictions set beside fitted models: name at "
            "least one of the others with them");
    check_companions(probes);
}

// Where every kind's options go: Options::given.  A file named twice (by
// its option and an operand) is refused.
void store_given(void* record, const cli::Item& item)
{
    // The parser hands the record over untyped. The cast holds because read_options passes an
    // Options to parse_into; a table row using this function must be parsed into the same type.
    Options& options = *static_cast<Options*>(record);
    const std::string name = item.option->name;
    // Looked up before operator[] below, which would create the entry and make the option look
    // given already.
    const auto earlier = options.given.find(name);
    if (item.option->repeat == cli::Repeat::once && earlier != options.given.end())
        throw InputError(name + ": the file is given already, as " + earlier->second.front());
    // The entry is made even when the option takes no values, so given.count() still reports it as
    // present. A repeatable option appends, keeping the values in command-line order.
    std::vector<std::string>& values = options.given[name];
    values.insert(values.end(), item.values.begin(), item.values.end());
}

// The operands, in order: what they stand for, of every kind.
std::vector<std::pair<const dn_probes::ProbeKind*, dn_probes::ProbeOperand>> operands()
{
    // Positions follow the order of the kinds and, within one, of its operands; reordering either
    // changes what a bare file name means. The kind is kept for its too_many_operands message.
    std::vector<std::pair<const dn_probes::ProbeKind*, dn_probes::ProbeOperand>> all;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOperand& operand : kind->operands)
            all.emplace_back(kind, operand);
    return all;
}

// `count` is the number of operands taken so far and the index of the next one's meaning. The
// caller keeps it across calls, starting at 0. With --sn and --sn-cov as the two operands, the
// first word goes to --sn, the second to --sn-cov, and a third is refused.
void store_operand(Options& options, std::size_t& count, const char* word)
{
    static const auto all = operands();
    // The list may be empty, and back() needs an element, hence the two messages.
    if (count == all.size())
        throw InputError(std::string(all.empty() ? "no file name is taken"
                                                 : all.back().first->too_many_operands) +
                         ", not also '" + word + "'");
    const dn_probes::ProbeOperand& operand = all[count++].second;
    std::vector<std::string>& values = options.given[operand.option];
    // Catches the option given before the operand, as in "--sn a b", where b would be --sn again.
    // The opposite order, "b --sn a", is caught in store_given.
    if (!values.empty())
        throw InputError(std::string("'") + word + "': the " + operand.noun + " is given already");
    values.push_back(word);
}

// Needs o.probes settled, whether by --probes or by default. The kinds' own checks run after the
// loop on unused options, so an option of a probe that is not run is reported as that and not as a
// bad value.
void check_probe_options(const Options& o)
{
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOption& option : kind->options)
            if (o.given.count(option.name) != 0 && !has(o.probes, kind->key))
                throw InputError(std::string(option.name) + " given, but --probes does not run '" +
                                 kind->key + "'");
    // Each kind is called, run or not, with the whole map; a kind's check must therefore cope with
    // its options being absent.
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        kind->check(o.given);
    // The names are compared as text. "-" is left out because for --json it means standard output,
    // not a file.
    if (!o.json.empty() && o.json != "-" && o.json == o.plot)
        throw InputError("--json and --plot name the same file '" + o.json + "'");
}

// --threads N: a whole number from 1 to most_threads.
unsigned threads_of(const std::string& text)
{
    unsigned threads = 0;
    // Four characters are enough for most_threads and keep the number far below overflow. "0008"
    // passes and gives 8; "00008" is too long, and "+8" fails on the sign.
    bool whole = !text.empty() && text.size() <= 4;
    for (const char ch : text)
        whole = whole && ch >= '0' && ch <= '9';
    // stoul runs only on one to four digits, so it cannot throw here and the user sees the message
    // below instead.
    if (whole)
        threads = static_cast<unsigned>(std::stoul(text));
    if (!whole || threads < 1 || threads > most_threads)
        throw cli::UsageError("--threads needs a whole number of threads from 1 to " +
                              std::to_string(most_threads) + ", not \"" + text + "\"");
    return threads;
}

// Without --probes: those whose options are given, else every one.
std::vector<std::string> default_probes(const Options& o)
{
    std::vector<std::string> probes;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        if (dn_probes::any_given(*kind, o.given))
            probes.push_back(kind->key);
    // Reached when no kind has an option given. Only kinds with shipped data can run without
    // arguments, so the others are left out.
    if (probes.empty())
        for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
            if (kind->shipped)
                probes.push_back(kind->key);
    return probes;
}

std::vector<cli::Option> table_rows()
{
    // Static, as is the text below, because the rows are given c_str(): the characters must
    // outlive this call.
    static const std::string probes_help =
        "the probes to run, separated by commas, of " + probe_keys() +
        "; a probe whose data are not given reads the shipped data.\n"
        "union3 (22 nodes, total covariance) never goes with sn;\n"
        "cmb (the CMB acoustic scale, a D_M/r_d point sharing BAO's\n"
        "1/r_d) needs bao; clock, quasar, bbn: predictions under an\n"
        "assumption, beside the fits, never in a chi^2.  Default:\n"
        "the probes whose data are given, else sn, bao, cmb, cc,\n"
        "gdot with clock, quasar and bbn";
    static const std::string threads_help =
        "work through a table of more than " + std::to_string(dn_probes::rows_per_chunk) +
        " rows on N\nthreads (1 to " + std::to_string(most_threads) +
        "; default: the machine's cores); the\nresults are the same, bit for bit, whatever N";
    std::vector<cli::Option> rows = {
        {"--probes", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::text<&Options::probe_list>, "--probes LIST", probes_help.c_str(),
         files_section},
    };
    // The kinds' options share one callback, which files the values under the option's name; a new
    // kind needs no change here. A count of 0 values makes the option a bare switch.
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds())
        for (const dn_probes::ProbeOption& option : kind->options)
            rows.push_back(
                {option.name, option.values == 0 ? cli::Value::none : cli::Value::nonempty,
                 option.values, option.repeatable ? cli::Repeat::many : cli::Repeat::once,
                 option.values != 0, store_given, option.label, option.help, files_section});
    // --help and --version have a null callback: they put nothing into Options.
    const cli::Option general[] = {
        {"--help", cli::Value::none, 0, cli::Repeat::many, false, nullptr, "-h, --help",
         "print this help and exit", options_section},
        {"--version", cli::Value::none, 0, cli::Repeat::many, false, nullptr, "--version",
         "print the program name and version and exit", options_section},
        {"--free", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::text<&Options::free>, "--free NAMES | SETS",
         "the record fields to refit, separated by commas: each\n"
         "edition refits those its record has; or SETS, each edition\n"
         "its own, as first:NAMES;micro:NAMES (default\n"
         "first:beta,gamma,k;micro:beta,gamma,Om_m: n_G =\n"
         "alpha + beta, n_c = gamma * alpha and the matter density);\n"
         "beside it the refit of beta,gamma alone ('matter held'); a\n"
         "probe alone holds what it does not constrain, and says so",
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
        {"--threads", cli::Value::nonempty, 1, cli::Repeat::once, true,
         cli::into::text<&Options::threads_given>, "--threads N", threads_help.c_str(),
         options_section},
    };
    rows.insert(rows.end(), std::begin(general), std::end(general));
    return rows;
}

}  // namespace

const std::vector<dn::cli::Option>& option_table()
{
    // Built on the first call and kept until the program ends, so the reference and pointers to
    // its rows stay valid.
    static const std::vector<dn::cli::Option> rows = table_rows();
    return rows;
}

Options read_options(const dn::cli::Program& program, int argc, const char* const* argv)
{
    Options options;
    std::size_t files = 0;
    // `files` lives outside the lambda and is taken by reference, so the position carries over
    // from one operand to the next.
    dn::cli::parse_into(program, argc, argv, options, [&](const dn::cli::Item& operand) {
        store_operand(options, files, operand.word);
    });
    // Empty means not given, since the table asks for a nonempty value.
    if (options.probe_list.empty()) {
        options.probes = default_probes(options);
        // By default the predictions under an assumption come along only when cmb is among the
        // probes. With --sn alone, `assumed` stays empty; with no probe options, it is filled if
        // cmb is a shipped kind.
        if (has(options.probes, "cmb"))
            options.assumed = dn_probes::assumed_probe_keys();
    } else {
        parse_probes(options.probe_list, options.probes, options.assumed);
    }
    check_probe_options(options);
    // Left at 0 when not given, which stands for the machine's cores; threads_of refuses an
    // explicit 0. free_sets likewise keeps its default without --free.
    if (!options.threads_given.empty())
        options.threads = threads_of(options.threads_given);
    if (!options.free.empty())
        options.free_sets = dn_probes::parse_free_sets(options.free);
    return options;
}

}  // namespace hubble_fit
