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
inline constexpr const char* threads_switch = "--threads";
inline constexpr int most_threads = 1024;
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
    unsigned threads = 0;         // threads of the sweep; 0: the machine's cores
};

// The sweep's threads: the number given, else the machine's cores.
unsigned sweep_threads(const TuneConfig& config);

// The triage options, which may stand anywhere after the program name (the
// table below says how each is read and how --help lists it).  Each of them
// turns the triage on.  An option given twice with two values is the
// UsageError naming both (given twice with the same value, it counts once).
// They are taken out of the command line before the scan (or the backtest)
// reads its own arguments.
struct TriageOptions {
    bool triage = false;
    int factor_bits = 0;  // 0: the default depth; auto_factor_bits (triage.hpp): auto
    std::string worktodo;
    int survivors = 0;
    bool prp_only = false;
    bool below_frontier = false;
    bool force = false;
    std::string json;
    int threads = 0;  // --threads N, which alone does not turn the triage on; 0: not given
};

struct SplitCommandLine {
    std::vector<const char*> arguments;  // argv without the triage options, then a null
    TriageOptions triage;
    int argc() const { return static_cast<int>(arguments.size()) - 1; }
    const char* const* argv() const { return arguments.data(); }
};

// Where the triage options' values go (the table's Stores): each checks its
// value, throws dn::cli::UsageError for a bad one or a second other one, and
// turns the triage on.
namespace store {
void triage(void* options, const dn::cli::Item& item);
void factor_bits(void* options, const dn::cli::Item& item);
void survivors(void* options, const dn::cli::Item& item);
void worktodo(void* options, const dn::cli::Item& item);
void json(void* options, const dn::cli::Item& item);
void prp_only(void* options, const dn::cli::Item& item);
void below_frontier(void* options, const dn::cli::Item& item);
void force(void* options, const dn::cli::Item& item);
void threads(void* options, const dn::cli::Item& item);
}  // namespace store

// The scanner's table for the command-line layer, in --help's order.  The
// triage options have Stores: --factor-bits and --survivors take the next
// word whatever it is (and check it), --worktodo and --json a word that is
// not empty and does not start with '-'.  The first-position commands
// (--mersenne-tune and its arguments, --self-test, --backtest) and every
// other word, unknown options included, are handed on as they stand: their
// rules are the scanner's own policy (UnknownOption::keep; any command line
// that is not a scan command runs the default scan, and the scanner warns
// in its own words, command_line_warnings).
namespace help {
inline constexpr const char* section = "Options:";
}  // namespace help
inline constexpr dn::cli::Option scanner_option_table[] = {
    {tune_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false, nullptr,
     "--mersenne-tune ANCHOR [WINDOW [STEPS [PLUGIN]]]",
     "scan with the values given; only as the exact first\n"
     "argument and with ANCHOR behind it; any other command\n"
     "line scans with all four defaults",
     help::section},
    {triage_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false, store::triage,
     "--triage",
     "after the ranked list, one line for each distinct p among\n"
     "the candidates, in rank order, with one of:\n"
     "  known Mersenne prime  (p is one of the 52 known ones)\n"
     "  p composite           (then so is 2^p - 1; p's smallest\n"
     "                        prime factor is given)\n"
     "  factor found          (a prime q = 2kp + 1 divides\n"
     "                        2^p - 1: Euler's rule or trial\n"
     "                        factoring; q and k are given)\n"
     "  no factor below 2^B   (worth a PRP test, or worth\n"
     "                        factoring deeper first; this says\n"
     "                        nothing about primality: most\n"
     "                        such 2^p - 1 are composite)\n"
     "each survivor also gets its depth against the field's\n"
     "factoring table (CPU and GPU depth, the cost of the gap),\n"
     "its chance of being prime (Wagstaff's heuristic) and its\n"
     "assignment: Factor=p,B,GPU-depth below the table's depth,\n"
     "PRP=1,2,p,-1,B,2 (P-1 first) at it; the triage options\n"
     "may stand anywhere after the program name; with none of\n"
     "them the output is the plain scan's",
     help::section},
    {factor_bits_switch, dn::cli::Value::any, 1, dn::cli::Repeat::many, false, store::factor_bits,
     "--factor-bits B|auto",
     "trial factor to 2^B, B from 1 to 64 (implies --triage);\n"
     "default: the bit length of p plus 23 (51 for p near\n"
     "1.4e8), which tries between 2^22 and 2^23 values of k\n"
     "for any p; auto: the field's depth where it fits in a\n"
     "minute, else the deepest that does; the time grows as\n"
     "2^B / p: above a minute a warning gives the estimate,\n"
     "above a day the step is refused unless --force",
     help::section},
    {worktodo_switch, dn::cli::Value::name, 1, dn::cli::Repeat::many, false, store::worktodo,
     "--worktodo FILE",
     "add each survivor's assignment to the end of the work\n"
     "file FILE (implies --triage), unless FILE already lists\n"
     "p; FILE is never truncated, left as it was when there is\n"
     "nothing to add, and changed under a lock, read again just\n"
     "before it is replaced so that lines others added meanwhile\n"
     "stay; refused (before the scan) when it is the candidate\n"
     "file or the anchor, not a regular file, read-only,\n"
     "hard-linked, on a full disk, or holds a line that is\n"
     "neither blank, a comment, a [section] nor KEY=VALUE",
     help::section},
    {survivors_switch, dn::cli::Value::any, 1, dn::cli::Repeat::many, false, store::survivors,
     "--survivors N",
     "widen the ranked list beyond its 12 ranks (to 24, 48,\n"
     "96, ... ranks, doubling, up to 49152) until N exponents\n"
     "from 1 to 100 survive in all (implies --triage); each\n"
     "triage option may be given once (twice only with the\n"
     "same value)",
     help::section},
    {below_frontier_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false,
     store::below_frontier, "--below-frontier",
     "hand out (work file, --survivors) exponents below the\n"
     "largest known Mersenne prime's exponent too; without it\n"
     "they are shown, marked, and skipped",
     help::section},
    {prp_only_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false, store::prp_only,
     "--prp-only",
     "write PRP= lines below the field's depth too, for\n"
     "testers that read nothing else",
     help::section},
    {force_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false, store::force, "--force",
     "run a trial factoring step estimated above a day", help::section},
    {threads_switch, dn::cli::Value::any, 1, dn::cli::Repeat::many, false, store::threads,
     "--threads N",
     "sweep on N threads, 1 to 1024 (default: the machine's\n"
     "cores); the ranked list, the candidate file and the\n"
     "triage are the same for every N; a run with a D_n\n"
     "plug-in sweeps on one thread (its compute_Dn_r is called\n"
     "once per point, in sweep order)",
     help::section},
    {json_switch, dn::cli::Value::name, 1, dn::cli::Repeat::many, false, store::json, "--json FILE",
     "write the triage as a JSON document to FILE (implies\n"
     "--triage): each exponent's status and, for a survivor,\n"
     "its depth, chance of being prime and assignment, and\n"
     "the expected primes among those handed out",
     help::section},
    {self_test_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false, nullptr,
     "--self-test",
     "check the scanner's arithmetic on this machine against\n"
     "known answers (the 52 known Mersenne primes among them,\n"
     "and known factors for the triage); prints one line per\n"
     "group and PASSED or FAILED; status 0 or 1; reads no\n"
     "anchor, loads no plug-in, writes no file",
     help::section},
    {backtest_switch, dn::cli::Value::none, 1, dn::cli::Repeat::many, false, nullptr,
     "--backtest [WINDOW [STEPS]]",
     "for each known Mersenne prime, scan around it as a run\n"
     "with its digits would, and tell whether the next known\n"
     "exponent is among the 12 candidates, and how many of them\n"
     "survive the triage; writes no file",
     help::section},
    {"-h", dn::cli::Value::none, 1, dn::cli::Repeat::many, false, nullptr, "-h, --help",
     "print this help and exit", help::section},
    {"--version", dn::cli::Value::none, 1, dn::cli::Repeat::many, false, nullptr, "--version",
     "print the program name and version and exit", help::section},
};

// Takes the triage options out of argv (throws dn::cli::UsageError at the
// first bad one, in command-line order).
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
//   - triage options given to --self-test, and --worktodo to --backtest;
//     --threads given to either.
// The command line is the one without the triage options.
std::vector<std::string> command_line_warnings(const SplitCommandLine& command);

// True when the whole text, white space around it aside, is one number as
// strtod reads it (so "39.5", " -3 ", "nan" and "0x1p4" are numbers, while
// "", "39.5abc" and "M136279841.txt" are not).
bool is_whole_number(const char* text);

}  // namespace scanner
