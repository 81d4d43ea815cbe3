/*
 * Turns the result of a triage into one JSON document and returns it as text; writing it to a file
 * is left to the caller. triage_json_text builds the top level and sends the ranked and the
 * widened rows alike through rows_json, which makes one object per row. Which fields a row has
 * depends on its status, and a survivor's also on the handout settings. Keys keep the order in
 * which they are assigned, as the ordered JSON type is used.
 */
#include "scanner/triage_json.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

#include "scanner/field_depth.hpp"

namespace scanner {

namespace {

using Json = nlohmann::ordered_json;

// The value, or null when it is NaN or infinite (JSON holds neither).
Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

const char* status_name(TriageStatus status)
{
    switch (status) {
        case TriageStatus::below_two:
            return "below_two";
        case TriageStatus::known_prime:
            return "known_prime";
        case TriageStatus::composite_exponent:
            return "composite_exponent";
        case TriageStatus::factor_found:
            return "factor_found";
        case TriageStatus::no_factor:
            break;
    }
    return "no_factor";
}

// Extends the row begun by row_json with the fields that only a survivor has.
Json survivor_fields(Json row, const Triage& t, const Handout& handout)
{
    const auto p = static_cast<std::uint64_t>(t.p);
    const FieldDepth depth = field_depth(p);
    row["bits"] = t.bits;
    Json table;
    // An exponent outside the depth table gets null here, so that it can't be read as a depth of 0
    // bits.
    table["cpu"] = depth.in_table ? Json(depth.cpu_bits) : Json(nullptr);
    table["gpu"] = depth.in_table ? Json(depth.gpu_bits) : Json(nullptr);
    table["gap_seconds"] = number(depth_gap_seconds(p, t.bits));
    row["depth"] = table;
    row["chance"] = number(prime_chance(p, t.bits));
    row["below_frontier"] = t.p < largest_known_exponent();
    row["handed_out"] = handed_out(t, handout);
    row["assignment"] = worktodo_line(t, handout.form);
    return row;
}

Json row_json(const RankedTriage& ranked, const Handout& handout)
{
    const Triage& t = ranked.triage;
    Json row;
    row["rank"] = ranked.rank;
    row["p"] = t.p;
    row["status"] = status_name(t.status);
    switch (t.status) {
        case TriageStatus::composite_exponent:
            row["smallest_prime_factor"] = t.factor;
            break;
        case TriageStatus::factor_found:
            row["q"] = t.factor;
            row["k"] = t.k;
            row["euler"] = t.by_euler;
            row["bits"] = t.bits;
            break;
        case TriageStatus::no_factor:
            return survivor_fields(row, t, handout);
        case TriageStatus::below_two:
        case TriageStatus::known_prime:
            break;
    }
    return row;
}

Json rows_json(const std::vector<RankedTriage>& rows, const Handout& handout)
{
    // Made an array at once: a default Json is null, and an empty list would be written as null
    // instead of [].
    Json list = Json::array();
    for (const RankedTriage& row : rows)
        list.push_back(row_json(row, handout));
    return list;
}

Json factor_bits_json(int factor_bits)
{
    if (factor_bits == 0)
        return "default";
    if (factor_bits == auto_factor_bits)
        return "auto";
    return factor_bits;
}

}  // namespace

std::string triage_json_text(const TuneConfig& config, const AnchorEstimate& anchor,
                             const TriageOutcome& triage)
{
    const Handout handout = handout_of(config);
    Json document;
    document["anchor"] = {{"p", anchor.p}, {"omega", number(anchor.omega)}};
    document["frontier"] = largest_known_exponent();
    document["factor_bits"] = factor_bits_json(config.factor_bits);
    document["exponents"] = rows_json(triage.rows, handout);
    // Without a widening the key is absent; a widening that added nothing leaves an empty array.
    if (config.survivors != 0)
        document["widened"] = rows_json(triage.widened, handout);
    document["handed_out"] = triage.handed_out.size();
    document["held_back"] = triage.held_back;
    double expected = 0.0;
    // The handed out list already holds the widening's survivors too, so the sum covers both row
    // lists.
    for (const Triage& t : triage.handed_out)
        expected += prime_chance(static_cast<std::uint64_t>(t.p), t.bits);
    document["expected_primes"] = number(expected);
    return document.dump(2) + "\n";
}

}  // namespace scanner
