#include "sn_fit/comparison.hpp"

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

}  // namespace

std::vector<ComparedModel> compare_models(const Dataset& data, const std::vector<std::string>& free)
{
    std::vector<ComparedModel> rows;
    const std::shared_ptr<const Model> lcdm = flat_lcdm();
    rows.push_back(compared("flat LCDM", lcdm, lcdm->default_free(), data));
    const std::shared_ptr<const Model> editions[] = {first_edition(), micro_tuned()};
    for (const auto& edition : editions) {
        rows.push_back(compared(edition->name() + ", stored", edition, {}, data));
        rows.push_back(compared(edition->name() + ", refitted", edition,
                                free.empty() ? edition->default_free() : free, data));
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
