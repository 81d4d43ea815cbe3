/*
 * Turns a text table of exponent thresholds and factoring bit depths into a decision about what
 * work an exponent needs next. The embedded table is parsed once and kept; a lookup finds the
 * depths for p, and those decide between a factoring line and a PRP line. A separate estimate
 * gives the chance that p yields a prime after factoring to a given depth.
 */
#include "scanner/field_depth.hpp"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "portable_math.hpp"
#include "scanner/tf_breakeven_text.hpp"

namespace scanner {

std::vector<DepthRow> parse_depth_table(const std::string& text)
{
    std::vector<DepthRow> rows;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        DepthRow row;
        std::string rest;
        const bool read = static_cast<bool>(fields >> row.exponent_above >> row.bits);
        // Both columns must strictly rise, which lets field_depth stop at the first row that p
        // does not exceed.
        const bool ascending = rows.empty() || (row.exponent_above > rows.back().exponent_above &&
                                                row.bits > rows.back().bits);
        // Reading one more word catches trailing text; a line of only spaces is not empty, so it
        // is rejected here too.
        if (!read || (fields >> rest) || row.bits < 1 || !ascending) {
            throw std::invalid_argument("factoring depth table, line " + std::to_string(number) +
                                        ": \"" + line +
                                        "\" is not \"exponent_above bits\" above the last row");
        }
        rows.push_back(row);
    }
    if (rows.empty())
        throw std::invalid_argument("factoring depth table: no rows");
    return rows;
}

const std::vector<DepthRow>& field_depth_table()
{
    static const std::vector<DepthRow> table = parse_depth_table(tf_breakeven_text);
    return table;
}

FieldDepth field_depth(std::uint64_t p, const std::vector<DepthRow>& table)
{
    FieldDepth depth;
    depth.first_exponent = table.front().exponent_above;
    for (const DepthRow& row : table) {
        // The bound is exclusive: p equal to a threshold keeps the previous row's depths, or stays
        // out of the table at the first row.
        if (p <= row.exponent_above)
            break;
        depth.in_table = true;
        depth.cpu_bits = row.bits;
        depth.gpu_bits = row.bits + gpu_extra_bits;
    }
    return depth;
}

double prime_chance(std::uint64_t p, int bits)
{
    if (p < 2)
        return 0.0;
    const double exponent = static_cast<double>(p);
    const double log2_of_2p = portable_math::log_cr(2.0 * exponent) / portable_math::log_cr(2.0);
    // Factoring past log2(2p) bits raises the estimate in proportion to bits; below that, the
    // depth has no effect and p mod 4 picks the multiplier.
    if (static_cast<double>(bits) > log2_of_2p)
        return exp_euler_gamma * static_cast<double>(bits) / exponent;
    const double a = p % 4 == 3 ? 2.0 : 6.0;
    return exp_euler_gamma * (portable_math::log_cr(a * exponent) / portable_math::log_cr(2.0)) /
           exponent;
}

bool at_field_depth(std::uint64_t p, int reached)
{
    const FieldDepth depth = field_depth(p);
    // Exponents below the table count as done at any depth.
    return !depth.in_table || reached >= depth.cpu_bits;
}

std::string assignment_line(std::uint64_t p, int reached, AssignmentForm form)
{
    const std::string exponent = std::to_string(p);
    // The CPU depth decides, but the GPU depth is the target: with cpu_bits 70, reached 69 gives a
    // Factor line from 69 to 70 + gpu_extra_bits, and reached 70 gives PRP.
    if (form == AssignmentForm::deserved && !at_field_depth(p, reached)) {
        return "Factor=" + exponent + "," + std::to_string(reached) + "," +
               std::to_string(field_depth(p).gpu_bits);
    }
    return "PRP=1,2," + exponent + ",-1," + std::to_string(reached) + "," +
           std::to_string(first_test_tests_saved);
}

}  // namespace scanner
