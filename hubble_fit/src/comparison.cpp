#include "sn_fit/comparison.hpp"

#include <algorithm>

namespace sn_fit {

namespace {

ComparedModel compared(std::string label, std::shared_ptr<const Model> model,
                       const std::vector<std::string>& free, const Dataset& data)
{
    ComparedModel row;
    row.label = std::move(label);
    row.fit = fit(*model, free, data);
    row.model = std::move(model);
    return row;
}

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

std::string listed(const Model& model)
{
    std::string text;
    for (const std::string& n : model.parameter_names())
        text += (text.empty() ? "" : ", ") + n;
    return text;
}

// Every name must belong to one edition's record at least.
void check_names(const std::vector<std::string>& free, const Model& first, const Model& second)
{
    for (const std::string& name : free)
        if (own_names(first, {name}).empty() && own_names(second, {name}).empty())
            throw InputError("--free: no record has a parameter '" + name + "' (the " +
                             first.name() + " has " + listed(first) + "; the " + second.name() +
                             " has " + listed(second) + ")");
}

}  // namespace

std::vector<ComparedModel> compare_models(const Dataset& data, const std::vector<std::string>& free)
{
    std::vector<ComparedModel> rows;
    const std::shared_ptr<const Model> lcdm = flat_lcdm();
    rows.push_back(compared("flat LCDM", lcdm, lcdm->default_free(), data));
    const std::shared_ptr<const Model> editions[] = {first_edition(), micro_tuned()};
    check_names(free, *editions[0], *editions[1]);
    for (const auto& edition : editions) {
        rows.push_back(compared(edition->name() + ", stored", edition, {}, data));
        rows.push_back(compared(edition->name() + ", refitted", edition,
                                free.empty() ? edition->default_free() : own_names(*edition, free),
                                data));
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

}  // namespace sn_fit
