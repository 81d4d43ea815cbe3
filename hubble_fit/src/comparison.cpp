#include "dn_probes/comparison.hpp"

#include <algorithm>

namespace dn_probes {

namespace {

// The names of `free` that the model's record has.
std::vector<std::string> own_names(const Model& model, const std::vector<std::string>& free)
{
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
        row.model = std::move(model);
        return row;
    }
    const std::vector<std::string> kept = constrained_names(*model, free, likelihood);
    for (const std::string& name : free)
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
            row.held.push_back(name);
    row.too_few_data = !kept.empty() && likelihood.size() <= kept.size() + likelihood.nuisances();
    row.fit = fit(*model, row.too_few_data ? std::vector<std::string>{} : kept, likelihood);
    row.model = std::move(model);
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

std::vector<ComparedModel> compare_models(const Likelihood& likelihood,
                                          const std::vector<std::string>& free, bool hold)
{
    check_free_names(free);
    std::vector<ComparedModel> rows;
    const std::shared_ptr<const Model> lcdm = flat_lcdm();
    rows.push_back(compared("flat LCDM", lcdm, lcdm->default_free(), likelihood, hold));
    const std::shared_ptr<const Model> editions[] = {first_edition(), micro_tuned()};
    for (const auto& edition : editions) {
        rows.push_back(compared(edition->name() + ", stored", edition, {}, likelihood, hold));
        rows.push_back(compared(edition->name() + ", refitted", edition,
                                free.empty() ? edition->default_free() : own_names(*edition, free),
                                likelihood, hold));
    }
    const FitResult& reference = rows.front().fit;
    for (ComparedModel& row : rows) {
        row.delta_aic = row.fit.aic - reference.aic;
        row.delta_bic = row.fit.bic - reference.bic;
        row.reading = &row == &rows.front()
                          ? "reference"
                          : evidence_reading(row.delta_bic, rows.front().label, row.label);
    }
    return rows;
}

std::vector<ComparedModel> compare_models(const Dataset& data, const std::vector<std::string>& free)
{
    return compare_models(Likelihood::of(data), free);
}

Confrontation confront(const Likelihood& likelihood, const std::vector<std::string>& free)
{
    check_free_names(free);
    Confrontation result;
    result.likelihood = likelihood;
    const bool several = likelihood.probes().size() > 1;
    for (const auto& probe : likelihood.probes())
        // The supernovae alone refuse a free name they cannot determine, as
        // they always have; every other probe holds it and says so.
        result.single.push_back(
            compare_models(Likelihood({probe}), free, several || probe->holds_when_alone()));
    if (several)
        result.joint = compare_models(likelihood, free);
    return result;
}

}  // namespace dn_probes
