/*
 * Writes a finished confrontation out as the plain-text report. report_text appends the sections
 * in reading order: the data, each probe alone, the joint fits, the predictions under an
 * assumption, the verdict and the closing notes; the helpers above it each return one piece as a
 * string. The pieces rely on shared conventions: result.single[p] belongs to
 * likelihood.probes()[p], the first row of a table is the flat LCDM reference, and an empty joint
 * table means there is no joint fit to report. Apart from a few simple differences, pulls and
 * bounds, the numbers come from the result.
 */
#include "outputs.hpp"

#include "dn_probes/probe_outputs.hpp"
#include "dn_probes/probes.hpp"

#include <cmath>

namespace hubble_fit {

namespace {

using dn_probes::crossings_text;
using dn_probes::formatted;
using dn_probes::rows_text;

// Fixed text: the figures are typed here, not read from the model, and have to be changed by hand
// along with it. With h = 0.7 they amount to Omega_r = 4.1826e-5 / 0.49, about 8.54e-5.
constexpr const char* radiation_note =
    "Flat LCDM carries radiation, Omega_r h^2 = 4.1826e-5 (photons at 2.7255 K, N_eff = 3.044;\n"
    "h = 0.7); the editions' formulas hold no radiation term, and are taken as they are.\n";

// The rows the predictions are set beside: the joint fit's, or the one
// probe's.
const std::vector<dn_probes::ComparedModel>& fitted_rows(const dn_probes::Confrontation& result)
{
    // Returns a reference into `result`, which must outlive it. Without a joint table, `single`
    // must hold at least one table.
    return result.joint.empty() ? result.single.back() : result.joint;
}

// Only rows with freed parameters get the suffix: a row that frees nothing has the same values in
// each table, so calling it a joint fit would mislead.
std::string prediction_label(const dn_probes::ComparedModel& row,
                             const dn_probes::Confrontation& result)
{
    return row.label + (result.joint.empty() || row.fit.free.empty() ? "" : " (joint fit)");
}

// The probes under an assumption: what each measures and assumes, then each
// model's predictions and pulls.
std::string assumed_text(const dn_probes::Confrontation& result)
{
    std::string text = "\n== Under an assumption (predictions only, never in a chi^2 sum) ==\n";
    for (const dn_probes::AssumedProbe& p : result.assumed)
        text +=
            formatted("  %-7s %s (%s): %s = %.3g ± %.3g at z = %.3g\n          assumes %s\n", p.key,
                      p.title, p.citation, p.quantity, p.value, p.sigma, p.z, p.assumption);
    text += formatted("%-45s", "model");
    // The columns follow result.assumed, as the row loop below does; the two loops must keep the
    // same order.
    for (const dn_probes::AssumedProbe& p : result.assumed)
        text += formatted(" %13s %9s", (std::string(p.key) + " predicts").c_str(), "pull");
    text += "\n";
    for (const dn_probes::ComparedModel& row : fitted_rows(result)) {
        text += formatted("%-45s", prediction_label(row, result).c_str());
        for (const dn_probes::AssumedProbe& p : result.assumed) {
            const double prediction = dn_probes::assumed_prediction(p, *row.model, row.fit.values);
            // The pull is signed: positive when the model predicts more than was measured. A
            // prediction of 1.25 against 1.0 ± 0.1 gives +2.5.
            text += formatted(" %+13.4e %+9.3g", prediction, (prediction - p.value) / p.sigma);
        }
        text += "\n";
    }
    return text;
}

// Heads the table of parts_text: first a chi^2 column for each probe, then a nuisance column for
// those that have one. The order and the widths (32, 13, 10) have to match the rows there.
std::string part_header(const dn_probes::Likelihood& likelihood)
{
    std::string text = formatted("%-32s", "model");
    for (const auto& probe : likelihood.probes())
        text += formatted(" %13s", ("chi^2 " + std::string(probe->key())).c_str());
    for (const auto& probe : likelihood.probes())
        if (probe->has_nuisance())
            text += formatted(" %10s", probe->nuisance_name());
    return text + "\n";
}

std::string parts_text(const dn_probes::Likelihood& likelihood,
                       const std::vector<dn_probes::ComparedModel>& rows)
{
    std::string text = part_header(likelihood);
    for (const dn_probes::ComparedModel& row : rows) {
        text += formatted("%-32s", row.label.c_str());
        for (const dn_probes::ProbeChi2& part : row.fit.parts)
            text += formatted(" %13.3f", part.chi2);
        // fit.parts is indexed like likelihood.probes(). A probe without a nuisance is skipped but
        // still counted in p, so the later ones keep their index.
        for (std::size_t p = 0; p < likelihood.probes().size(); ++p)
            if (likelihood.probes()[p]->has_nuisance())
                text += formatted(" %10.4f", row.fit.parts[p].nuisance);
        text += "\n";
    }
    return text;
}

// Gives the first match, or null when there is none, as for an empty table. The pointer is into
// `rows`, so it holds only as long as that vector is unchanged. Callers test it for the optional
// rows and dereference it directly for the stored and refitted ones, which the tables must
// therefore contain.
const dn_probes::ComparedModel* row_of(const std::vector<dn_probes::ComparedModel>& rows,
                                       const std::string& edition, dn_probes::RowKind kind)
{
    for (const dn_probes::ComparedModel& row : rows)
        if (row.kind == kind && row.fit.model == edition)
            return &row;
    return nullptr;
}

std::string free_text(const dn_probes::FitResult& fit)
{
    std::string text;
    for (const dn_probes::Estimate& e : fit.free)
        text += (text.empty() ? "" : ", ") + e.name;
    // A row that frees no parameter still needs a word inside "(... free)".
    return text.empty() ? "nothing" : text;
}

std::string exponents_text(const dn_probes::Exponents& e)
{
    return formatted("n_G = %.4f ± %.4f, n_c = %.4f ± %.4f", e.n_G, e.n_G_error, e.n_c,
                     e.n_c_error);
}

// One refit's line: what it frees, the exponents it leaves, and its scores
// against flat LCDM.
std::string refit_line(const dn_probes::ComparedModel& row,
                       const std::vector<dn_probes::ComparedModel>& rows, const char* what)
{
    // The reference has to come from the same table as the row, because chi^2 values compare only
    // over the same data. A negative dchi2 means the refit fits better: 1040.0 against 1045.5
    // prints -5.50.
    const dn_probes::FitResult& reference = rows.front().fit;
    return formatted(
        "  %s (%s free): %s; chi^2 = %.2f for N = %zu, k = %zu; against flat LCDM dchi2 %+.2f, "
        "dAIC %+.2f, dBIC %+.2f: %s\n",
        what, free_text(row.fit).c_str(), exponents_text(dn_probes::exponents_of(row)).c_str(),
        row.fit.chi2, row.fit.n, row.fit.k, row.fit.chi2 - reference.chi2, row.delta_aic,
        row.delta_bic, row.reading.c_str());
}

// The verdict for one edition: its stored record probe by probe, and what
// the joint refits leave of it.
std::string verdict_text(const std::string& edition, const dn_probes::Confrontation& result)
{
    std::string text = edition + ":\n";
    const dn_probes::Likelihood& likelihood = result.likelihood;
    // Each probe words its own line, from the edition's stored row and the whole table of that
    // probe alone.
    for (std::size_t p = 0; p < likelihood.probes().size(); ++p) {
        const auto& rows = result.single[p];
        text += likelihood.probes()[p]->verdict_line(
            *row_of(rows, edition, dn_probes::RowKind::stored), rows);
    }
    // With a single probe there is nothing joint to add, and the rows sought below would not
    // exist.
    if (result.joint.empty())
        return text;
    const dn_probes::ComparedModel* stored =
        row_of(result.joint, edition, dn_probes::RowKind::stored);
    text += formatted(
        "  stored record, every probe together: chi^2 = %.2f, dchi2 %+.2f against flat LCDM\n",
        stored->fit.chi2, stored->fit.chi2 - result.joint.front().fit.chi2);
    // This row and the Union3 one are optional: when row_of finds none, the line is left out.
    if (const auto* held = row_of(result.joint, edition, dn_probes::RowKind::matter_held))
        text += refit_line(*held, result.joint, "joint refit, matter held");
    text += refit_line(*row_of(result.joint, edition, dn_probes::RowKind::refitted), result.joint,
                       "joint refit");
    if (const auto* other = row_of(result.alternative_joint, edition, dn_probes::RowKind::refitted))
        text += refit_line(*other, result.alternative_joint, "the same with Union3 for Pantheon");
    return text;
}

// Whether an exponent lies within two of its errors of 0.
bool near_zero(double value, double error) { return std::fabs(value) <= 2.0 * error; }

// The verdict in one sentence, from the full joint refits.
std::string sentence(const dn_probes::Confrontation& result)
{
    // Takes just the full refits; the 'matter held' ones do not count towards the sentence. The
    // wording "both" presumes one such row for each of the two editions.
    std::vector<const dn_probes::ComparedModel*> refits;
    for (const dn_probes::ComparedModel& row : result.joint)
        if (row.kind == dn_probes::RowKind::refitted)
            refits.push_back(&row);
    // Both flags start true and are only ever lowered, so one edition is enough to change the
    // wording. Without refits they would stay true, which is why the caller asks for a joint table
    // first.
    bool all_lcdm = true;
    bool bic_prefers_lcdm = true;
    std::string exponents;
    for (const dn_probes::ComparedModel* row : refits) {
        const dn_probes::Exponents e = dn_probes::exponents_of(*row);
        // Both exponents must pass: n_G = 0.03 ± 0.02 does, being within 0.04, while n_c = -0.05 ±
        // 0.02 does not.
        all_lcdm = all_lcdm && near_zero(e.n_G, e.n_G_error) && near_zero(e.n_c, e.n_c_error);
        // Strictly positive: a tie in BIC does not count as preferring flat LCDM.
        bic_prefers_lcdm = bic_prefers_lcdm && row->delta_bic > 0.0;
        exponents += (exponents.empty() ? "" : "; ") + row->fit.model + " " + exponents_text(e);
    }
    std::string text =
        "In one sentence: refitted on every probe (" + result.likelihood.keys() + "), ";
    if (all_lcdm)
        text +=
            "both editions are flat LCDM: n_G and n_c lie within 2 sigma of 0 (" + exponents + ")";
    else
        text +=
            "at least one edition keeps a variation more than 2 sigma from 0 (" + exponents + ")";
    text += bic_prefers_lcdm ? ", and BIC prefers flat LCDM to both.\n"
                             : ", and BIC does not prefer flat LCDM to both.\n";
    return text;
}

// The bound a measurement within two sigma puts on an exponent: |n| <
// (|value| + 2 sigma) / scale.
double bound(const dn_probes::AssumedProbe& p, double scale)
{
    // Takes the far end of the two-sigma range, whatever the sign: -1.0 ± 0.5 with scale 2 gives
    // (1 + 1) / 2 = 1. It suits quantities that grow in proportion to the exponent.
    return (std::fabs(p.value) + 2.0 * p.sigma) / scale;
}

// The probes under an assumption, one sentence each: the bound the
// measurement puts on n_c or n_G (2 sigma), what each stored record
// predicts, and where each edition's full joint refit stands against it.
std::string assumed_sentence(const dn_probes::Confrontation& result)
{
    std::string text;
    const auto& rows = fitted_rows(result);
    for (const dn_probes::AssumedProbe& p : result.assumed) {
        const std::string key = p.key;
        // Nucleosynthesis tests G; the other probes test c. This picks the exponent that is set
        // against the bound below.
        const bool of_G = key == "bbn";
        double limit = 0.0;
        std::string line;
        if (key == "clock") {
            // With c going as (1+z)^n_c, its relative rate today is n_c times H(0) in size, so
            // dividing a yearly rate by H(0) per year leaves the exponent. 70 km/s/Mpc is about
            // 7.2e-11 per year.
            limit = bound(p, dn_probes::per_year(70.0));
            line = "if c's variation is alpha's, atomic clocks bound |n_c| below " +
                   formatted("%.1e", limit) + " (2 sigma, H(0) = 70 km/s/Mpc)";
        } else if (key == "quasar") {
            // For a small change, the relative shift of c between z and today is close to n_c
            // ln(1+z), so that logarithm is the scale. At z = 1 it is 0.693.
            limit = bound(p, std::log(1.0 + p.z));
            line = "if c's variation is alpha's, the quasar absorber at z = " +
                   formatted("%.2f", p.z) + " bounds |n_c| below " + formatted("%.1e", limit);
        } else {
            // Here the measured value is a ratio near 1, and z is so large that the power law is
            // inverted exactly: the largest ratio allowed, R, gives n = ln R / ln(1+z). With 0.98
            // ± 0.06 at z = 1e9, R = 1.14 and the bound is 0.131 / 20.7, about 0.0063. This branch
            // takes any key not named above, so a new assumed probe needs a branch of its own.
            limit =
                std::log((std::fabs(p.value - 1.0) + 2.0 * p.sigma) + 1.0) / std::log(p.z + 1.0);
            line = "if the model's G(z) holds back to z = " + formatted("%.0e", p.z) +
                   ", nucleosynthesis bounds |n_G| below about " + formatted("%.1e", limit);
        }
        // Only the stored and the refitted rows add a clause; others, such as the reference or
        // 'matter held', pass through silently. The last figure compares the fit's error with the
        // bound: 0.02 against 0.001 reads "20 times".
        for (const dn_probes::ComparedModel& row : rows) {
            const double prediction = dn_probes::assumed_prediction(p, *row.model, row.fit.values);
            const double pull = (prediction - p.value) / p.sigma;
            const dn_probes::Exponents e = dn_probes::exponents_of(row);
            const double n = of_G ? e.n_G : e.n_c;
            const double error = of_G ? e.n_G_error : e.n_c_error;
            if (row.kind == dn_probes::RowKind::stored)
                line += formatted("; the %s's stored record predicts %.3g%s, %.2g sigma off",
                                  row.fit.model.c_str(), prediction,
                                  key == "clock" ? " per year" : "", std::fabs(pull));
            else if (row.kind == dn_probes::RowKind::refitted)
                line += formatted(
                    "; its full refit's %s = %.2g ± %.2g is %.2g sigma off (its "
                    "error is %.2g times the bound)",
                    of_G ? "n_G" : "n_c", n, error, std::fabs(pull), error / limit);
        }
        text += "  " + line + ".\n";
    }
    // The heading appears only when there is a sentence to put under it.
    return text.empty() ? text : "Under an assumption:\n" + text;
}

// The line-broken closing note on the nuisances of every kind of probe:
// "Nuisances, ...: M (supernovae, ...), 1/r_d (BAO), ...; Gdot/G has none."
std::string nuisances_note()
{
    std::string with;
    std::string without;
    std::size_t none = 0;
    for (const dn_probes::ProbeKind* kind : dn_probes::probe_kinds()) {
        // A kind without a note is left out of both lists and of the count.
        if (kind->nuisance_note == nullptr)
            continue;
        // A reference, so the append below goes to the chosen list. Those with a nuisance are
        // joined by commas, those without by "and"; `none` then decides between "has" and "have".
        std::string& list = kind->has_nuisance ? with : without;
        none += kind->has_nuisance ? 0 : 1;
        list += (list.empty()         ? ""
                 : kind->has_nuisance ? ", "
                                      : " and ") +
                std::string(kind->nuisance_note);
    }
    std::string sentence = "Nuisances, each profiled out in closed form and counted in k: " + with;
    if (none > 0)
        sentence += "; " + without + (none == 1 ? " has none" : " have none");
    sentence += ".";
    // Broken at the last space that keeps each line within 80 columns.
    constexpr std::size_t width = 80;
    std::string text;
    std::size_t start = 0;
    // rfind may land on the space right after the 80th character, so a line holds at most 80,
    // counted in bytes. If the last space is at 76, the line is characters 0 to 75 and the next
    // starts at 77, dropping the space. The text needs a space within each such stretch, or
    // `start` would not move forward.
    while (sentence.size() - start > width) {
        const std::size_t space = sentence.rfind(' ', start + width);
        text += sentence.substr(start, space - start) + "\n";
        start = space + 1;
    }
    return text + sentence.substr(start) + "\n";
}

}  // namespace

std::string report_text(const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    const auto& probes = likelihood.probes();
    // An empty text from sole_text means the probe has no report of its own; the general one is
    // then written, with its joint parts left out if that table is empty.
    if (probes.size() == 1) {
        const std::string own = probes[0]->sole_text(result);
        if (!own.empty())
            return own;
    }
    std::string text = "Probes: " + likelihood.keys() + "\n";
    for (const auto& probe : probes)
        text += probe->data_line();
    text += radiation_note;
    for (std::size_t p = 0; p < probes.size(); ++p)
        text += "\n== " + probes[p]->heading() + " ==\n" + probes[p]->alone_text(result, p);
    if (!result.joint.empty()) {
        text += "\n== All probes together (" + likelihood.keys() +
                "; each probe's nuisance profiled out) ==\n";
        text += rows_text(result.joint, {"", ""}, 0);
        text += "\n" + parts_text(likelihood, result.joint);
    }
    if (!result.alternative_joint.empty()) {
        text += "\n== All probes together, Union3 for Pantheon (" + result.alternative.keys() +
                ") ==\n";
        text += rows_text(result.alternative_joint, {"", ""}, 0);
    }
    if (!result.assumed.empty())
        text += assumed_text(result);
    text += "\n";
    for (const auto& rows : result.single)
        text += crossings_text(rows, true);
    // Called even if the joint table is empty, so crossings_text must accept a table without rows.
    text += crossings_text(result.joint, true);
    text += "\n== Verdict ==\n";
    // The names must equal fit.model in the rows letter for letter, since row_of finds the
    // editions by them and verdict_text counts on a match.
    text += verdict_text("first edition", result);
    text += verdict_text("micro-tuned edition", result);
    if (!result.joint.empty())
        text += sentence(result);
    // Follows the verdict even for a single probe; it is empty when no assumed probes were asked
    // for.
    text += assumed_sentence(result);
    text += "\n";
    text += nuisances_note();
    text +=
        "A probe alone holds the free parameters that do not change its chi^2.\n"
        "Each edition's full refit frees its matter density (the first edition's 0.3 G(0)\n"
        "through k, the micro-tuned Om_m) beside beta and gamma; 'matter held' refits beta\n"
        "and gamma alone.  n_G = alpha + beta and n_c = alpha gamma are the exponents of G\n"
        "and c in (1+z).\n";
    text += dn_probes::scores_note;
    return text;
}

}  // namespace hubble_fit
