/*
 * Fits flat LCDM and the two editions to the same likelihood and ranks them by AIC and BIC. The
 * text of --free becomes one set of names per edition in parse_free_sets; compare_models then
 * makes the LCDM row, and for each edition a stored row, sometimes a matter-held row, and a
 * refitted row. Once the rows are complete, their differences are taken against the first.
 * confront repeats this for each probe alone, for all of them together and for an alternative
 * likelihood, while exponents_of derives two exponents and their errors from a finished row.
 */
#include "dn_probes/comparison.hpp"

#include <algorithm>
#include <cmath>

namespace dn_probes {

namespace {

// The names of `free` that the model's record has.
std::vector<std::string> own_names(const Model& model, const std::vector<std::string>& free)
{
    // The order of `free` is kept and a name the model lacks is dropped silently; check_free_names
    // is what catches a name that neither edition has.
    std::vector<std::string> own;
    const std::vector<std::string>& names = model.parameter_names();
    for (const std::string& name : free)
        if (std::find(names.begin(), names.end(), name) != names.end())
            own.push_back(name);
    return own;
}

// The row of `model` with `free` refitted.  With `hold`, the names the
// probes do not constrain are held, and with no more data than parameters
// the row is only evaluated; without it, fit() refuses both.
ComparedModel compared(std::string label, std::shared_ptr<const Model> model,
                       const std::vector<std::string>& free, const Likelihood& likelihood,
                       bool hold)
{
    ComparedModel row;
    row.label = std::move(label);
    if (!hold) {
        row.fit = fit(*model, free, likelihood);
        // The pointer is moved only after fit() has used *model; moved earlier, it would be null
        // when dereferenced.
        row.model = std::move(model);
        return row;
    }
    const std::vector<std::string> kept = constrained_names(*model, free, likelihood);
    for (const std::string& name : free)
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
            row.held.push_back(name);
    // Two kept names and one nuisance need at least four data: with three, 3 <= 2 + 1 holds and
    // the row is only evaluated. An empty `kept` is an evaluation already, so it is not flagged.
    row.too_few_data = !kept.empty() && likelihood.size() <= kept.size() + likelihood.nuisances();
    row.fit = fit(*model, row.too_few_data ? std::vector<std::string>{} : kept, likelihood);
    row.model = std::move(model);
    return row;
}

// The row of the full refit; a default set that these data cannot determine
// leaves the stored record, named undetermined.
ComparedModel refitted(const std::shared_ptr<const Model>& edition,
                       const std::vector<std::string>& set, bool given,
                       const Likelihood& likelihood, bool hold)
{
    const std::string label = edition->name() + ", refitted";
    ComparedModel row;
    try {
        row = compared(label, edition, set, likelihood, hold);
    } catch (const InputError& error) {
        // Only a default set falls back, and only for an error about the free names. A set the
        // user gave, or any other failure, goes on to the caller.
        if (given || error.kind() != InputError::Subject::free)
            throw;
        // compared() took its own copy of the shared pointer in the failed attempt, so `edition`
        // is still good here. The empty set evaluates the stored parameters.
        row = compared(label, edition, {}, likelihood, hold);
        row.undetermined = set;
    }
    row.kind = RowKind::refitted;
    return row;
}

std::string listed(const Model& model)
{
    std::string text;
    for (const std::string& n : model.parameter_names())
        text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace

// One edition having the name is enough, as a plain list is shared between both. own_names with a
// single name serves as the membership test.
void check_free_names(const std::vector<std::string>& free)
{
    const std::unique_ptr<Model> first = first_edition();
    const std::unique_ptr<Model> second = micro_tuned();
    for (const std::string& name : free)
        if (own_names(*first, {name}).empty() && own_names(*second, {name}).empty())
            throw InputError(InputError::Subject::free, {},
                             "no record has a parameter '" + name + "' (the " + first->name() +
                                 " has " + listed(*first) + "; the " + second->name() + " has " +
                                 listed(*second) + ")");
}

// Gives n_G = alpha + beta and n_c = alpha * gamma, with errors carried to first order from the
// fit's covariance. A model without gamma, such as one with neither exponent, gets NaN in all four
// places.
Exponents exponents_of(const ComparedModel& row)
{
    const std::vector<std::string>& names = row.model->parameter_names();
    const auto index = [&](const char* name) {
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) -
                                        names.begin());
    };
    // A missing name yields names.size(). Only gamma is tested for that below, so a model with
    // gamma must have alpha and beta too, or v would be read past its end.
    const std::size_t a = index("alpha");
    const std::size_t b = index("beta");
    const std::size_t g = index("gamma");
    if (g == names.size())
        return {std::nan(""), std::nan(""), std::nan(""), std::nan("")};
    const std::vector<double>& v = row.fit.values;
    Exponents e{v[a] + v[b], 0.0, v[a] * v[g], 0.0};
    // The gradients over the free parameters, then g^T C g.
    const std::size_t n = row.fit.free.size();
    // Entries stay 0 for free parameters that enter neither exponent, such as k or Om_m, so these
    // add nothing to the errors.
    std::vector<double> dG(n, 0.0);
    std::vector<double> dc(n, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
        const std::string& name = row.fit.free[j].name;
        if (name == "alpha") {
            dG[j] = 1.0;
            // The derivative of alpha * gamma by alpha is gamma, and by gamma it is alpha, both at
            // the fitted values.
            dc[j] = v[g];
        } else if (name == "beta") {
            dG[j] = 1.0;
        } else if (name == "gamma") {
            dc[j] = v[a];
        }
    }
    // A fit stopped at the edge of the model's domain has no covariance.
    if (row.fit.covariance.size() != n * n)
        return {e.n_G, std::nan(""), e.n_c, std::nan("")};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            // The covariance is stored row by row in the order of row.fit.free. The error fields
            // hold variances until the square roots below. With beta alone free and a variance of
            // 0.01, n_G_error ends as 0.1 and n_c_error as 0: a held parameter counts as exact.
            const double c = row.fit.covariance[i * n + j];
            e.n_G_error += (dG[i] * c) * dG[j];
            e.n_c_error += (dc[i] * c) * dc[j];
        }
    e.n_G_error = std::sqrt(e.n_G_error);
    e.n_c_error = std::sqrt(e.n_c_error);
    return e;
}

// Each set is beta and gamma plus one more, k or Om_m; the matter-held rows of compare_models
// refit without that one.
FreeSets default_free_sets() { return {{"beta", "gamma", "k"}, {"beta", "gamma", "Om_m"}, true}; }

namespace {

// The editions as --free names them.
struct EditionName {
    const char* key;
    // A pointer to member, so that one loop over the editions can read or write the matching set
    // of any FreeSets.
    std::vector<std::string> FreeSets::*set;
    std::unique_ptr<Model> (*make)();
};

// The order here is the order of the editions' rows in compare_models.
const EditionName edition_names[] = {
    {"first", &FreeSets::first, &first_edition},
    {"micro", &FreeSets::micro, &micro_tuned},
};

}  // namespace

// Takes either a plain list of names, shared out to both editions, or first:NAMES;micro:NAMES. In
// the second form an edition that is not named keeps its default set.
FreeSets parse_free_sets(const std::string& text)
{
    FreeSets sets = default_free_sets();
    // Marks the sets as the user's, so refitted() reports one that the data cannot determine
    // instead of falling back to the stored record.
    sets.given = true;
    if (text.find(':') == std::string::npos) {
        const std::vector<std::string> names = parse_free(text);
        check_free_names(names);
        for (const EditionName& e : edition_names)
            sets.*e.set = own_names(*e.make(), names);
        return sets;
    }
    std::vector<std::string> named;
    std::size_t start = 0;
    while (true) {
        // In "first:beta;micro:gamma" the first part ends at 10 and the next starts at 11. For the
        // last part `end` is npos, and substr clips the oversized count to the end of the text.
        const std::size_t end = text.find(';', start);
        const std::string part = text.substr(start, end - start);
        const std::size_t colon = part.find(':');
        const std::string key = part.substr(0, colon);
        const EditionName* edition = nullptr;
        for (const EditionName& e : edition_names)
            if (key == e.key)
                edition = &e;
        // Without a colon the key is the whole part, so a bare "first" would match an edition;
        // hence the second test. A trailing ';' leaves an empty part, which is refused here as
        // well.
        if (edition == nullptr || colon == std::string::npos)
            throw InputError(InputError::Subject::free, {},
                             "expected first:NAMES;micro:NAMES, not '" + part + "'");
        if (std::find(named.begin(), named.end(), key) != named.end())
            throw InputError(InputError::Subject::free, {}, "'" + key + "' named twice");
        named.push_back(key);
        const std::vector<std::string> names = parse_free(part.substr(colon + 1));
        // Stricter than the plain list: each name must belong to this very edition, not just to
        // one of the two.
        const std::unique_ptr<Model> model = edition->make();
        for (const std::string& name : names)
            parameter_index(*model, name);  // throws, naming the edition
        sets.*edition->set = names;
        if (end == std::string::npos)
            return sets;
        start = end + 1;
    }
}

std::vector<ComparedModel> compare_models(const Likelihood& likelihood, const FreeSets& free,
                                          bool hold)
{
    std::vector<ComparedModel> rows;
    const std::shared_ptr<const Model> lcdm = flat_lcdm();
    // This row must stay first, as the differences and readings below are taken against
    // rows.front().
    rows.push_back(compared("flat LCDM", lcdm, lcdm->default_free(), likelihood, hold));
    const std::vector<std::string> matter_held = {"beta", "gamma"};
    for (const EditionName& e : edition_names) {
        const std::shared_ptr<const Model> edition = e.make();
        const std::vector<std::string>& set = free.*e.set;
        rows.push_back(compared(edition->name() + ", stored", edition, {}, likelihood, hold));
        rows.back().kind = RowKind::stored;
        // With exactly this set the refitted row would repeat the matter-held one. The comparison
        // heeds order, so gamma before beta counts as a different set.
        if (free.matter_held_rows && set != matter_held) {
            rows.push_back(compared(edition->name() + ", matter held", edition, matter_held,
                                    likelihood, hold));
            rows.back().kind = RowKind::matter_held;
        }
        rows.push_back(refitted(edition, set, free.given, likelihood, hold));
    }
    // Taken only when every row is in place: a push_back may move the rows and leave the reference
    // dangling.
    const FitResult& reference = rows.front().fit;
    for (ComparedModel& row : rows) {
        // Negative values favour the row over flat LCDM: a BIC of 40 against 44 gives -4. The
        // reference row gets 0.
        row.delta_aic = row.fit.aic - reference.aic;
        row.delta_bic = row.fit.bic - reference.bic;
        row.reading = &row == &rows.front()
                          ? "reference"
                          : evidence_reading(row.delta_bic, rows.front().label, row.label);
    }
    return rows;
}

std::vector<ComparedModel> compare_models(const Likelihood& likelihood,
                                          const std::vector<std::string>& free, bool hold)
{
    check_free_names(free);
    FreeSets sets{{"beta", "gamma"}, {"beta", "gamma"}, false, true};
    if (!free.empty()) {
        // An edition that has none of the names ends with an empty set, and its refitted row is
        // then only an evaluation.
        sets.first = own_names(*first_edition(), free);
        sets.micro = own_names(*micro_tuned(), free);
    }
    return compare_models(likelihood, sets, hold);
}

std::vector<ComparedModel> compare_models(const Dataset& data, const std::vector<std::string>& free)
{
    return compare_models(Likelihood::of(data), free);
}

Confrontation confront(const Likelihood& likelihood, const FreeSets& free,
                       const Likelihood* alternative)
{
    Confrontation result;
    result.likelihood = likelihood;
    // With a single probe a joint comparison would only repeat its own, so result.joint is left as
    // it was made.
    const bool several = likelihood.probes().size() > 1;
    for (const auto& probe : likelihood.probes()) {
        // The supernovae alone refuse a free name they cannot determine, as
        // they always have; every other probe holds it and says so.
        result.single.push_back(
            compare_models(Likelihood({probe}), free, several || probe->holds_when_alone()));
    }
    if (several)
        result.joint = compare_models(likelihood, free);
    // Null means there is no alternative to compare; otherwise the likelihood is copied into the
    // result beside its rows.
    if (alternative != nullptr) {
        result.alternative = *alternative;
        result.alternative_joint = compare_models(*alternative, free);
    }
    return result;
}

}  // namespace dn_probes
