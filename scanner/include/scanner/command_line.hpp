// The scanner's command line and run configuration.
//
//   exponent_scanner --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]
//   exponent_scanner --self-test
//   exponent_scanner --backtest [WINDOW [STEPS]]
//
// Only an exact, case-sensitive "--mersenne-tune" in the first position, with
// at least one argument behind it, selects the values given; any other command
// line runs with all four defaults.  Arguments after the fifth are ignored.
// "--self-test" and "--backtest" count only as the exact first argument (what
// follows "--self-test", and what follows STEPS, is ignored).
// (main answers an exact first "--help", "-h" or "--version" before any of
// this; those never reach parse_command_line.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dn_common/command_line.hpp"
#include "scanner/scan.hpp"

namespace scanner {

inline constexpr const char* tune_switch = "--mersenne-tune";
inline constexpr const char* usage_line =
    "usage: exponent_scanner --mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]";

inline constexpr const char* self_test_switch = "--self-test";
inline constexpr const char* triage_switch = "--triage";
inline constexpr const char* factor_bits_switch = "--factor-bits";
inline constexpr const char* worktodo_switch = "--worktodo";
inline constexpr const char* survivors_switch = "--survivors";
inline constexpr const char* prp_only_switch = "--prp-only";
inline constexpr const char* below_frontier_switch = "--below-frontier";
inline constexpr const char* force_switch = "--force";
inline constexpr const char* json_switch = "--json";
inline constexpr int most_survivors = 100;
inline constexpr const char* backtest_switch = "--backtest";

enum class ProgramMode {
    tune,       // a scan: every command line but the two below
    self_test,  // first argument exactly "--self-test"
    backtest,   // first argument exactly "--backtest"
};

ProgramMode program_mode(int argc, const char* const* argv);

// One run's configuration, handed to mersenne_tune as parsed (no range tests
// here: the sweep replaces a window <= 0 and too few steps by its defaults,
// scan.hpp).
struct TuneConfig {
    std::string anchor = "M136279841.txt";           // anchor file, or a frequency omega
    double window = default_window;                  // half-width of the swept omega window
    std::int32_t steps = default_steps;              // grid points of the sweep
    std::string plugin_path = "tvem_analog_v30.so";  // D_n plug-in library; empty: none
    bool plugin_named = false;    // plugin_path came from the command line (a fifth argument)
    bool anchor_named = false;    // anchor came from the command line (--mersenne-tune ANCHOR)
    bool triage = false;          // triage the candidates after the report
    int factor_bits = 0;          // trial factoring depth; 0: default, auto_factor_bits: auto
    std::string worktodo;         // work file for the survivors; empty: none
    int survivors = 0;            // widen until this many survive; 0: the 12 ranks only
    bool prp_only = false;        // PRP= lines below the field's depth too
    bool below_frontier = false;  // hand out exponents below the largest known one
    bool force = false;           // run a factoring step estimated above a day
    std::string json;             // the triage as a JSON document; empty: none
};

// The triage options, which may stand anywhere after the program name:
//   --triage            triage the candidates
//   --factor-bits B     trial factor to 2^B, B a whole number from 1 to 64,
//                       or "auto" (the field's depth where it fits in a minute)
//   --worktodo FILE     add the survivors to FILE (FILE not starting with -)
//   --survivors N       widen the ranked list until N exponents survive
//   --prp-only          write PRP= lines below the field's depth too
//   --below-frontier    hand out exponents below the largest known one too
//   --force             run a factoring step estimated above a day
//   --json FILE         the triage as a JSON document in FILE
// Each of them turns the triage on.  An option given twice with two values
// is an error (given twice with the same value, it counts once).  They are taken out of the command
// line before the scan (or the backtest) reads its own arguments.
struct TriageOptions {
    bool triage = false;
    int factor_bits = 0;
    std::string worktodo;
    int survivors = 0;
    bool prp_only = false;
    bool below_frontier = false;
    bool force = false;
    std::string json;
    std::string error;  // non-empty: what is wrong, for the error line
};

struct SplitCommandLine {
    std::vector<const char*> arguments;  // argv without the triage options, then a null
    TriageOptions triage;
    int argc() const { return static_cast<int>(arguments.size()) - 1; }
    const char* const* argv() const { return arguments.data(); }
};

// The triage options' table for the command-line layer: --factor-bits and
// --survivors take the next word whatever it is (and check it), --worktodo
// a word that is not empty and does not start with '-'.  Every other word,
// unknown options included, is the scan's own: the scanner warns about them
// in its own words (command_line_warnings).
inline constexpr dn::cli::Option triage_option_table[] = {
    {triage_switch},
    {factor_bits_switch, dn::cli::Value::any},
    {survivors_switch, dn::cli::Value::any},
    {worktodo_switch, dn::cli::Value::name},
    {prp_only_switch},
    {below_frontier_switch},
    {force_switch},
    {json_switch, dn::cli::Value::name},
};

SplitCommandLine take_triage_options(int argc, const char* const* argv);

// Builds the configuration from argv[0..argc-1] (argv[0], the program name,
// is not looked at).  Never fails.
TuneConfig parse_command_line(int argc, const char* const* argv);

// The backtest's sweep: WINDOW and STEPS read as a scan reads them, and
// normalised by the sweep as in a scan.
struct BacktestConfig {
    double window = default_window;
    std::int32_t steps = default_steps;
    int factor_bits = 0;  // the triage's depth; 0: default_factor_bits(p)
};

// Builds it from "--backtest [WINDOW [STEPS]]"; never fails.
BacktestConfig parse_backtest_command_line(int argc, const char* const* argv);

// WINDOW as strtod reads it: leading white space, optional sign, decimal or
// hexadecimal forms, "inf"/"nan"; the longest valid prefix; no number gives 0.0.
double number_of(const char* text);

// STEPS as a decimal integer: leading white space, optional sign, digits up to
// the first non-digit; no digits gives 0; values beyond the 32-bit range
// saturate at 2147483647 or -2147483648.
std::int32_t integer_of(const char* text);

// True when the text, white space around it aside, is a decimal integer
// (optional sign, digits) that integer_of reads whole.
bool is_plain_integer(const char* text);

// An argument that looks like an option: "-" followed by something, and not
// a number ("-3" and "-0.5" are numbers, "-x" and "--mersene-tune" options).
bool looks_like_option(const char* text);

// The warnings a command line earns (each the text after "warning: "), for
// arguments the program does not use as the user may have meant:
//   - an option-looking argument that is none of the program's options, or
//     one that counts only in the first position, with what runs instead;
//   - "--mersenne-tune" without ANCHOR;
//   - WINDOW or STEPS that are not plain numbers as written, with the value
//     used, and STEPS beyond the 32-bit range, capped at 2147483647;
//   - triage options given to --self-test, and --worktodo to --backtest.
// The command line is the one without the triage options.
std::vector<std::string> command_line_warnings(const SplitCommandLine& command);

// True when the whole text, white space around it aside, is one number as
// strtod reads it (so "39.5", " -3 ", "nan" and "0x1p4" are numbers, while
// "", "39.5abc" and "M136279841.txt" are not).
bool is_whole_number(const char* text);

}  // namespace scanner
