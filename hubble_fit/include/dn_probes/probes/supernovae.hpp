// The supernova probe: distance moduli of a table of supernovae (the shipped
// one Pantheon's 40 bins with their systematic covariance), its offset M
// profiled out in closed form:
//
//   m = mu(z) + M: u = L^-1 (m - mu), t = L^-1 1, a = M
//
// Its data set and readers are dataset.hpp's, load.hpp's and
// row_selection.hpp's.  Run by itself it has its own report (one table) and
// its own figure (the Hubble diagram).
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/probe.hpp"

#include <memory>
#include <string>
#include <vector>

namespace dn_probes {

// How the outputs name the data: the files as given, or the shipped files
// by their names alone (so that the output does not depend on where the
// program is installed), and what was done to the table.
struct SupernovaNames {
    // The compilation: its key, title and measurement by source (Pantheon's
    // by default; Union3's, probes/union3.hpp).
    const char* key = "sn";
    const char* title = "supernovae";
    const char* measurement = "Type Ia supernovae, the Pantheon compilation of Scolnic et al. 2018";
    const char* heading = "Supernovae alone (M marginalised)";
    std::string table;
    std::string covariance;  // empty: none
    bool covariance_total = false;
    std::string z_column = "zcmb";
    std::string mu_column = "mb";
    std::string selection;  // selection_text(), or empty
    int figure_bins = 0;    // --bin N: the figure's bins of log z; 0: by the table's size
};

// What the table's mu column holds, by its name: a peak magnitude (m...,
// the nuisance is M), a distance modulus (mu..., the nuisance is an offset
// of the moduli, not M), or neither known (an offset).
enum class MuColumn { magnitude, distance_modulus, unknown };
MuColumn mu_column_kind(const std::string& name);

class SupernovaProbe final : public Probe {
public:
    // The figure draws a table of more rows than this in default_bins bins
    // of log10 z, unless --bin sets their count (for any table).
    static constexpr std::size_t binned_above = 200;
    static constexpr int default_bins = 30;
    static constexpr int most_bins = 10000;
    // Without names: the table's and the covariance's sources as given.
    explicit SupernovaProbe(std::shared_ptr<const Dataset> data);
    SupernovaProbe(std::shared_ptr<const Dataset> data, SupernovaNames names)
        : data_(std::move(data)), names_(std::move(names))
    {
    }
    const char* key() const override { return names_.key; }
    const char* title() const override { return names_.title; }
    const char* measurement() const override { return names_.measurement; }
    Nuisance nuisance() const override;
    std::size_t size() const override { return data_->size(); }
    const std::string& source() const override { return data_->table().source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    // A distance modulus that is not finite at some row.
    void check_start(const Model& model, const std::vector<double>& start) const override;
    // By itself it refuses a free name it cannot determine.
    bool holds_when_alone() const override { return false; }
    const Dataset& data() const { return *data_; }
    const SupernovaNames& names() const { return names_; }

    std::string data_line() const override;
    std::string heading() const override;
    void add_json(Json& entry) const override;
    void add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                    std::vector<figure::Panel>& panels) const override;
    std::string sole_text(const Confrontation& result) const override;
    bool sole_figure(const Confrontation& result, figure::Figure& f) const override;
    void add_lead_json(Json& document) const override;

    // Its one table and notes, and the Hubble diagram with the best-fit
    // curves and the residuals against the flat LCDM fit.
    std::string table_text(const std::vector<ComparedModel>& rows) const;
    figure::Figure hubble_diagram(const std::vector<ComparedModel>& rows) const;
    // The figure's bins (0: each row drawn), and what the figure says of them.
    int figure_bins() const;
    std::string binning_text() const;

private:
    // The residuals in mag and the pulls, the curves at `rows` (p: the
    // probe's index among the fit's parts).
    std::vector<figure::Panel> residual_panels(const std::vector<ComparedModel>& rows,
                                               std::size_t p, const std::string& title) const;

    std::shared_ptr<const Dataset> data_;
    SupernovaNames names_;
};

// DATA [COVARIANCE], --sn, --sn-cov, --sn-cov-total, --columns, --where,
// --zmin, --bin (which alone does not select the probe).
const ProbeKind& supernova_kind();

}  // namespace dn_probes
