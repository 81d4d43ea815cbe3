/*
 * Turns the words of a command line into the settings of a run, and words the warnings about
 * arguments that were misread or not used. take_triage_options has to come first: it passes the
 * table's options to the handlers in store, which fill one TriageOptions record, and keeps the
 * other words in order. Only then do the fixed positions hold by which program_mode and the two
 * parse functions read those words. A bad option value throws UsageError, while positional numbers
 * are read leniently and command_line_warnings tells afterwards what was made of them.
 */
#include "scanner/command_line.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "scanner/factoring.hpp"
#include "scanner/scan.hpp"
#include "scanner/triage.hpp"

namespace scanner {

namespace {

// White space as the C locale's isspace sees it.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A whole number as written: one to `most_digits` decimal digits after any
// leading zeros (so 032 and 05 are read alike), nothing else, from `low` to
// `high`.
bool parse_small_number(const char* text, std::size_t most_digits, int low, int high, int& number)
{
    // Stops before the last digit, so 000 becomes 0 and not an empty text. Zeros skipped here do
    // not count towards most_digits: 0032 passes a limit of two.
    while (text[0] == '0' && text[1] >= '0' && text[1] <= '9')
        ++text;
    const std::size_t length = std::strlen(text);
    // The length limit also keeps the sum below from overflowing an int, as the callers here allow
    // at most four digits.
    if (length == 0 || length > most_digits)
        return false;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < low || value > high)
        return false;
    number = value;
    return true;
}

// The cast holds only for a record that is a TriageOptions, as take_triage_options hands to the
// parser. Fetching the record through here also turns the triage on, so --json alone is enough to
// ask for it.
TriageOptions& options_of(void* record)
{
    auto& options = *static_cast<TriageOptions*>(record);
    options.triage = true;
    return options;
}

// A missing value comes back as null, not as an error, so that each caller can say in its own
// message what the option needs.
const char* value_of(const dn::cli::Item& item)
{
    return item.values.empty() ? nullptr : item.values.front();
}

// The value of a numeric triage option into `taken` (0 until given): a bad
// value, or a second value other than the first, is the UsageError.
void take_number(const dn::cli::Item& item, std::size_t most_digits, int low, int high,
                 const std::string& needs, int& taken)
{
    const char* value = value_of(item);
    int number = 0;
    if (value == nullptr || !parse_small_number(value, most_digits, low, high, number)) {
        throw dn::cli::UsageError(
            std::string(item.option->name) + " needs " + needs +
            (value == nullptr ? std::string() : ", not \"" + std::string(value) + "\""));
    }
    // 0 can stand for "not given" because the callers accept nothing below 1. Repeating a value is
    // fine (20 and then 020), but 20 and then 30 is refused.
    if (taken != 0 && taken != number) {
        const std::string first = taken == auto_factor_bits ? "auto" : std::to_string(taken);
        throw dn::cli::UsageError(std::string(item.option->name) + " is given twice, as " + first +
                                  " and " + std::to_string(number) + "; give it once");
    }
    taken = number;
}

// A file name into `taken`: none, or a second name other than the first, is
// the UsageError.
void take_file_name(const dn::cli::Item& item, std::string& taken)
{
    const char* value = value_of(item);
    if (value == nullptr)
        throw dn::cli::UsageError(std::string(item.option->name) + " needs a file name");
    // The names are compared as text, so one file spelled in two ways counts as two names.
    if (!taken.empty() && taken != value) {
        throw dn::cli::UsageError(std::string(item.option->name) + " is given twice, as \"" +
                                  taken + "\" and \"" + value + "\"; give it once");
    }
    taken = value;
}

}  // namespace

namespace store {

void triage(void* options, const dn::cli::Item&) { options_of(options); }

void factor_bits(void* record, const dn::cli::Item& item)
{
    TriageOptions& options = options_of(record);
    const char* value = value_of(item);
    // A missing value takes this branch too, so that take_number words the error for it.
    if (value == nullptr || std::strcmp(value, "auto") != 0) {
        take_number(item, 2, 1, most_factor_bits, "a whole number of bits from 1 to 64 or auto",
                    options.factor_bits);
        return;
    }
    // Catches a count followed by auto, such as 40 and then auto. The opposite order is caught in
    // take_number, which names the earlier value as auto.
    if (options.factor_bits > 0) {
        throw dn::cli::UsageError(std::string(factor_bits_switch) + " is given twice, as " +
                                  std::to_string(options.factor_bits) + " and auto; give it once");
    }
    options.factor_bits = auto_factor_bits;
}

void survivors(void* record, const dn::cli::Item& item)
{
    take_number(item, 3, 1, most_survivors,
                "a whole number of exponents from 1 to " + std::to_string(most_survivors),
                options_of(record).survivors);
}

void worktodo(void* record, const dn::cli::Item& item)
{
    take_file_name(item, options_of(record).worktodo);
}

void json(void* record, const dn::cli::Item& item)
{
    take_file_name(item, options_of(record).json);
}

void prp_only(void* record, const dn::cli::Item&) { options_of(record).prp_only = true; }

void below_frontier(void* record, const dn::cli::Item&)
{
    options_of(record).below_frontier = true;
}

void force(void* record, const dn::cli::Item&) { options_of(record).force = true; }

// Casts the record itself instead of calling options_of, because a thread count must not turn the
// triage on. That is why command_line_warnings tests threads apart from the triage flag.
void threads(void* record, const dn::cli::Item& item)
{
    take_number(item, 4, 1, most_threads,
                "a whole number of threads from 1 to " + std::to_string(most_threads),
                static_cast<TriageOptions*>(record)->threads);
}

}  // namespace store

SplitCommandLine take_triage_options(int argc, const char* const* argv)
{
    // With keep, an option the table does not know is no error here: it stays among the arguments,
    // where command_line_warnings can name it.
    constexpr dn::cli::Program triage_only{"exponent_scanner",
                                           nullptr,
                                           0,
                                           scanner_option_table,
                                           std::size(scanner_option_table),
                                           dn::cli::UnknownOption::keep};
    SplitCommandLine split;
    // The program name goes in first so that the kept words have the same positions as in an
    // ordinary argv, with the mode switch at index 1.
    if (argc >= 1)
        split.arguments.push_back(argv[0]);
    dn::cli::parse_into(triage_only, argc, argv, split.triage,
                        [&](const dn::cli::Item& item) { split.arguments.push_back(item.word); });
    // Ends the list with a null pointer, as argv itself ends; it must come after the parser has
    // added its last word.
    split.arguments.push_back(nullptr);
    return split;
}

// 0 means that no count was given; the option cannot produce it, since store::threads accepts only
// 1 and above.
unsigned sweep_threads(const TuneConfig& config)
{
    return config.threads == 0 ? machine_threads() : config.threads;
}

// Only the first word decides. Anything else, even no word at all, means tune, and
// parse_command_line then falls back to the defaults unless that word is the tune switch with an
// anchor behind it.
ProgramMode program_mode(int argc, const char* const* argv)
{
    if (argc >= 2 && std::strcmp(argv[1], self_test_switch) == 0)
        return ProgramMode::self_test;
    if (argc >= 2 && std::strcmp(argv[1], backtest_switch) == 0)
        return ProgramMode::backtest;
    return ProgramMode::tune;
}

BacktestConfig parse_backtest_command_line(int argc, const char* const* argv)
{
    BacktestConfig config;
    if (argc >= 3)
        config.window = number_of(argv[2]);
    if (argc >= 4)
        config.steps = integer_of(argv[3]);
    return config;
}

TuneConfig parse_command_line(int argc, const char* const* argv)
{
    TuneConfig config;
    const int given = argc - 1;  // arguments behind the program name
    // The switch without an anchor also gives the untouched defaults; command_line_warnings
    // reports that case with the same test, argc == 2.
    if (given < 2 || std::strcmp(argv[1], tune_switch) != 0)
        return config;
    config.anchor = argv[2];
    config.anchor_named = true;
    if (given >= 3)
        config.window = number_of(argv[3]);
    if (given >= 4)
        config.steps = integer_of(argv[4]);
    // plugin_named keeps a chosen plug-in apart from the default name, since failing to load a
    // named one stops the run.
    if (given >= 5) {
        config.plugin_path = argv[5];
        config.plugin_named = true;
    }
    return config;
}

// Takes the longest number at the start of the text: 0.5x gives 0.5, and a text with no number
// gives 0.
double number_of(const char* text) { return std::strtod(text, nullptr); }

// Reads like atoi but with a defined result for every length: 12abc gives 12, 1e3 gives 1, no
// digits give 0, and values out of range are capped at the nearer limit.
std::int32_t integer_of(const char* text)
{
    constexpr std::int64_t int32_max = 2147483647;
    constexpr std::int64_t int32_min = -2147483647 - 1;
    const char* c = text;
    while (is_space(*c))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-') {
        negative = *c == '-';
        ++c;
    }
    // Accumulate the magnitude, stopping at one past the 32-bit range so that
    // any number of further digits cannot overflow.
    std::int64_t magnitude = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        // The last step allowed starts from at most 2147483648, so the result stays near 2.1e10,
        // far inside 64 bits. Later digits are passed over, as the value is already beyond the
        // range.
        if (magnitude <= int32_max + 1)
            magnitude = magnitude * 10 + (*c - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > int32_max)
        return static_cast<std::int32_t>(int32_max);
    // -2147483648 is not capped: its magnitude is one above int32_max, which the 64-bit value
    // holds exactly.
    if (value < int32_min)
        return static_cast<std::int32_t>(int32_min);
    return static_cast<std::int32_t>(value);
}

// "Whole" refers to the text, not the value: 2.5 and 1e3 pass, as does trailing white space, while
// 5x and an empty text fail.
bool is_whole_number(const char* text)
{
    char* end = nullptr;
    std::strtod(text, &end);
    if (end == text)
        return false;  // no number at all
    while (is_space(*end))
        ++end;
    return *end == '\0';
}

}  // namespace scanner

namespace scanner {

namespace {

bool is_one_of(const char* text, std::initializer_list<const char*> options)
{
    for (const char* option : options) {
        if (std::strcmp(text, option) == 0)
            return true;
    }
    return false;
}

// The argument in quotes, control bytes as \xHH so that a warning stays one line.
std::string quoted(const char* text)
{
    std::string result = "\"";
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        // The byte is unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control bytes and
        // are copied unchanged; a newline becomes \x0a.
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            result += escaped;
        } else {
            result += *c;
        }
    }
    return result + "\"";
}

// "%g" of a double, as a text.
std::string shortest(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Shows both the number read and the half width the sweep makes of it, so 2,5 is visibly taken as
// 2.
void window_warning(const char* text, std::vector<std::string>& warnings)
{
    if (is_whole_number(text))
        return;
    const double read = number_of(text);
    warnings.push_back("WINDOW " + quoted(text) + " is not a plain number: read as " +
                       shortest(read) + ", so the window is ±" + shortest(sweep_half_width(read)));
}

void steps_warning(const char* text, std::vector<std::string>& warnings)
{
    const std::int32_t read = integer_of(text);
    const std::string used = std::to_string(sweep_points(read)) + " steps are swept";
    if (!is_plain_integer(text)) {
        warnings.push_back("STEPS " + quoted(text) + " is not a plain whole number: read as " +
                           std::to_string(read) + ", so " + used);
    } else if (read == 2147483647 || read == -2147483647 - 1) {
        // Saturated, or exactly at the limit: the text says which.
        const std::int64_t limit = read;
        // integer_of returns the same limit for 2147483647 and for 2147483648, so the text is read
        // again as a double, which holds every 32-bit value exactly. Only the second differs from
        // the limit and is reported.
        const bool beyond = std::strtod(text, nullptr) != static_cast<double>(limit);
        if (beyond) {
            warnings.push_back("STEPS " + quoted(text) +
                               " lies beyond the 32-bit range: capped at " + std::to_string(read) +
                               ", so " + used);
        }
    }
}

// Option-looking arguments from argv[first] on that the run does not use.
void ignored_options(const SplitCommandLine& command, int first, const std::string& instead,
                     std::vector<std::string>& warnings)
{
    for (int i = first; i < command.argc(); ++i) {
        const char* argument = command.argv()[i];
        // Plain surplus words and negative numbers are passed over without a warning.
        if (!looks_like_option(argument))
            continue;
        // A switch that is known but stands too late gets its own wording, so the user learns to
        // move it and not to look for a typing error.
        if (is_one_of(argument, {tune_switch, self_test_switch, backtest_switch, "--help", "-h",
                                 "--version"})) {
            warnings.push_back(quoted(argument) + " counts only as the first argument; " + instead);
        } else {
            warnings.push_back("unknown option " + quoted(argument) + "; " + instead);
        }
    }
}

}  // namespace

// Stricter than is_whole_number: 1e3 and 2.5 fail, because integer_of would stop at the e or the
// point. The range is not checked here.
bool is_plain_integer(const char* text)
{
    const char* c = text;
    while (is_space(*c))
        ++c;
    if (*c == '+' || *c == '-')
        ++c;
    const char* digits = c;
    while (*c >= '0' && *c <= '9')
        ++c;
    if (c == digits)
        return false;
    while (is_space(*c))
        ++c;
    return *c == '\0';
}

// A lone dash is no option, and neither is anything strtod reads in full, so -5 can stand as a
// window or step count.
bool looks_like_option(const char* text)
{
    return text[0] == '-' && text[1] != '\0' && !is_whole_number(text);
}

// Follows the same mode choice and positions as the parse functions, so a change to an argument's
// place there must be made here too. It only collects texts and changes no setting.
std::vector<std::string> command_line_warnings(const SplitCommandLine& command)
{
    std::vector<std::string> warnings;
    const int argc = command.argc();
    const char* const* argv = command.argv();
    const TriageOptions& triage = command.triage;
    switch (program_mode(argc, argv)) {
        case ProgramMode::self_test:
            ignored_options(command, 2, "ignored by --self-test", warnings);
            if (triage.triage)
                warnings.push_back("the triage options are ignored by --self-test");
            if (triage.threads != 0)
                warnings.push_back("--threads is ignored by --self-test");
            return warnings;
        case ProgramMode::backtest:
            if (argc >= 3)
                window_warning(argv[2], warnings);
            if (argc >= 4)
                steps_warning(argv[3], warnings);
            // Starts behind the window and the steps at 2 and 3, which have had their own checks
            // above.
            ignored_options(command, 4, "ignored by --backtest", warnings);
            if (!triage.worktodo.empty())
                warnings.push_back("--worktodo is ignored by --backtest, which writes no file");
            if (triage.survivors != 0)
                warnings.push_back("--survivors is ignored by --backtest");
            if (!triage.json.empty())
                warnings.push_back("--json is ignored by --backtest, which writes no file");
            if (triage.threads != 0)
                warnings.push_back(
                    "--threads is ignored by --backtest, which sweeps on one thread");
            return warnings;
        case ProgramMode::tune:
            break;
    }
    // A default-built TuneConfig is what parse_command_line returns in these cases, so the message
    // quotes the values that will really be used.
    const TuneConfig defaults;
    const std::string default_scan = "the default scan runs instead (anchor " + defaults.anchor +
                                     ", window " + shortest(defaults.window) + ", " +
                                     std::to_string(defaults.steps) + " steps)";
    if (argc >= 2 && std::strcmp(argv[1], tune_switch) == 0) {
        if (argc == 2) {
            warnings.push_back(std::string(tune_switch) + " needs ANCHOR; " + default_scan);
            return warnings;
        }
        if (argc >= 4)
            window_warning(argv[3], warnings);
        if (argc >= 5)
            steps_warning(argv[4], warnings);
        // Index 6 is the first behind the plug-in path at 5, the last position the tune switch
        // reads.
        ignored_options(command, 6, "ignored", warnings);
        return warnings;
    }
    // Without the tune switch no word is used, so the check starts at the first one.
    ignored_options(command, 1, default_scan, warnings);
    return warnings;
}

}  // namespace scanner
