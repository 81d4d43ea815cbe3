// How deep the field trial factors 2^p - 1 before a primality test, and what
// a candidate's depth makes of it: the chance that it is prime, and the line
// of work it deserves.
//
// The depths are the field's table (data/mersenne_factoring/tf_breakeven.txt,
// with its provenance): for p above a row's exponent (and up to the next
// row's), trial factoring on a CPU pays to 2^bits; the last row holds for
// every larger p, and below the first row (p <= 1000000) the table gives no
// depth.  GPUs factor about gpu_extra_bits deeper.
//
// The chance of being prime is Wagstaff's heuristic: once 2^p - 1 is known to
// have no factor below 2^b, with b > log2(2p), it is prime with a probability
// of about e^gamma * b / p; below that depth, about e^gamma * log2(a p) / p
// (a = 2 for p = 3 mod 4, 6 for p = 1 mod 4).  A heuristic, not a bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scanner {

inline constexpr int gpu_extra_bits = 4;

// e^gamma, gamma = 0.5772156649015329 (Euler's constant).
inline constexpr double exp_euler_gamma = 1.7810724179901979;

// A first test's tests_saved in a PRP= line: a factor found by P-1 saves the
// test and the double check that follows it, so the tester runs P-1 first,
// with bounds worth two tests (0 would tell it to skip P-1).
inline constexpr int first_test_tests_saved = 2;

struct DepthRow {
    std::uint64_t exponent_above = 0;
    int bits = 0;
};

// The rows of a table in tf_breakeven.txt's form ("# ..." comments, then
// "exponent_above bits" rows, both ascending).  Throws std::invalid_argument
// naming the line that breaks the form.
std::vector<DepthRow> parse_depth_table(const std::string& text);

// The shipped table, compiled in from tf_breakeven.txt.
const std::vector<DepthRow>& field_depth_table();

struct FieldDepth {
    bool in_table = false;  // false below the first row: no depth given
    int cpu_bits = 0;
    int gpu_bits = 0;
    std::uint64_t first_exponent = 0;  // the table's first row (for the text "below p = ...")
};

FieldDepth field_depth(std::uint64_t p, const std::vector<DepthRow>& table = field_depth_table());

// Wagstaff's heuristic for a prime p with no factor of 2^p - 1 below 2^bits.
double prime_chance(std::uint64_t p, int bits);

enum class AssignmentForm {
    deserved,  // Factor= below the field's CPU depth, PRP= at it
    prp_only,  // PRP= always, for testers that read nothing else (--prp-only)
};

// The work line for a survivor of trial factoring to 2^reached:
//   below the CPU depth:  Factor=<p>,<reached>,<GPU depth>  (for a GPU trial factorer)
//   at or beyond it, outside the table, or prp_only:
//                         PRP=1,2,<p>,-1,<reached>,<first_test_tests_saved>
std::string assignment_line(std::uint64_t p, int reached, AssignmentForm form);

// True when trial factoring to 2^reached leaves nothing the table asks for.
bool at_field_depth(std::uint64_t p, int reached);

}  // namespace scanner
