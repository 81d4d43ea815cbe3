// The figure of unification_report --plot: the Hubble diagram of the 14
// supernovae with the model's curve and the residual panel, the evolution of
// G, c and H, and the relative errors of the 15 stored constant fits.
#include "unification_forms.hpp"

#include "report_figures.hpp"
#include "unification_sections.hpp"

#include <cstddef>
#include <vector>

namespace unification {
namespace {

namespace model = dn_model::first_edition;

// The model's curves are drawn through this many intervals.
constexpr int curve_intervals = 150;

// z_i = from + (to - from) * i / intervals, each from its index.
std::vector<double> grid(double from, double to)
{
    std::vector<double> z;
    // The bound is inclusive, so 150 intervals give 151 points and both ends are present. For
    // grid(0.0, 2.0), i = 75 gives 2 * 75 / 150 = 1.0.
    for (int i = 0; i <= curve_intervals; ++i) {
        z.push_back(from + (to - from) * static_cast<double>(i) / curve_intervals);
    }
    return z;
}

// The points and residuals are copied from the record, while the curve is evaluated afresh from
// the model with the record's own parameters. That shared parameter set is what keeps the curve
// consistent with the plotted residuals.
report::HubbleData hubble_data(const SupernovaFit& fit)
{
    report::HubbleData d;
    for (const SupernovaComparison& r : fit.rows) {
        d.z.push_back(r.z);
        d.mu.push_back(r.mu_obs);
        d.sigma.push_back(r.sigma);
        d.residual.push_back(r.Delta_mu);
    }
    d.mu_label = "stored μ_obs ± σ";
    d.residual_label = "Δμ (mag)";
    // Spans the first to the last stored supernova. It must start above zero, because a distance
    // modulus is logarithmic in distance and diverges at z = 0. If the table's range changes,
    // these limits need to follow.
    d.curve_z = grid(0.01, 1.5);
    for (const double z : d.curve_z) {
        d.curve_mu.push_back(model::distance_modulus(z, fit.params));
    }
    d.curve_label = "model μ_C(z)";
    return d;
}

// G/G0, c/c0 and H/H0 as smooth curves from the model, each divided by its
// own value at z = 0, with the evolution table's rows marked on them.
figure::Panel evolution_panel(const SupernovaFit& fit, double top)
{
    const model::KrelParams& p = fit.params;
    const std::vector<double> z = grid(0.0, 2.0);
    const double G_at_0 = model::G_z(0.0, p);
    const double c_at_0 = model::c_z(0.0, p);
    const double H_at_0 = model::H_z(0.0, p);
    // Row 0 is at z = 0, so dividing c and H by this row turns the table's absolute values into
    // ratios. G_ratio is already one and is used as it stands.
    const EvolutionRow& first = fit.evolution[0];

    struct Quantity {
        const char* label;
        const char* color;
        figure::Marker marker;
    };
    const Quantity quantities[] = {
        {"G(z)/G0", "#0072B2", figure::Marker::circle},
        {"c(z)/c0", "#E69F00", figure::Marker::square},
        {"H(z)/H0", "#009E73", figure::Marker::triangle},
    };
    // Both vectors use the same index order, 0 for G, 1 for c and 2 for H, matching quantities;
    // the assignments below rely on it.
    std::vector<figure::Series> curves(3);
    std::vector<figure::Series> rows(3);
    for (std::size_t q = 0; q < 3; ++q) {
        curves[q].label = quantities[q].label;
        curves[q].color = rows[q].color = quantities[q].color;
        curves[q].line = true;
        curves[q].marker = rows[q].marker = quantities[q].marker;
        curves[q].x = z;
        for (const EvolutionRow& r : fit.evolution) {
            rows[q].x.push_back(r.z);
        }
    }
    // Undoes the marker the loop gave the curves, leaving them as plain lines while the table rows
    // keep their shapes. It has to come after the loop.
    curves[0].marker = curves[1].marker = curves[2].marker = figure::Marker::none;
    for (const double zi : z) {
        curves[0].y.push_back(model::G_z(zi, p) / G_at_0);
        curves[1].y.push_back(model::c_z(zi, p) / c_at_0);
        curves[2].y.push_back(model::H_z(zi, p) / H_at_0);
    }
    for (const EvolutionRow& r : fit.evolution) {
        rows[0].y.push_back(r.G_ratio);
        rows[1].y.push_back(r.c / first.c);
        rows[2].y.push_back(r.H / first.H);
    }

    // Starts at 1.0, the value of each ratio at z = 0, so the axis reaches at least that far.
    // Scanning the curves also covers the marks, because each table row falls on a grid point: row
    // 3, z = 0.6, is point 45 of 150.
    double hi = 1.0;
    for (const figure::Series& s : curves) {
        for (const double v : s.y) {
            hi = v > hi ? v : hi;
        }
    }
    figure::Panel panel;
    panel.title = "Evolution of G, c and H, each over its value at z = 0 (marks: table rows)";
    panel.left = 90.0;
    panel.top = top;
    panel.width = report::figure_width - 130.0;
    panel.height = 260.0;
    panel.x = figure::linear_axis("redshift z", 0.0, 2.0, 11);
    panel.y = figure::linear_axis("X(z) / X(0)", 0.0, hi);
    panel.legend = figure::Corner::top_left;
    panel.series = curves;
    panel.series.insert(panel.series.end(), rows.begin(), rows.end());
    return panel;
}

report::ConstantErrors constant_errors(const ConstantFits& constants)
{
    report::ConstantErrors d;
    for (const GradedConstant& r : constants.rows) {
        d.names.push_back(r.name);
        // Turns the stored fraction into percent, so 0.05 becomes 5. The grade bands below are
        // given the same factor of 100 to stay on the same scale.
        d.error_percent.push_back(r.rel_error * 100.0);
        // The number is the enumerator's position, from 0 for perfect to 4 for poor, so reordering
        // ConstantGrade would change what the panel receives.
        d.grade.push_back(static_cast<int>(r.grade));
    }
    d.grades = report::grade_bands(constant_grades, 100.0);
    return d;
}

}  // namespace

// Builds the figure from top to bottom. The Hubble panels must be added before next_panel_top(f)
// is asked where the evolution panel goes, and finish_figure() comes last, once all the panels are
// in place.
figure::Figure report_figure(const SupernovaFit& fit, const ConstantFits& constants)
{
    figure::Figure f = report::start_figure("unification_report: first edition");
    report::add_hubble_panels(
        f, "Krel supernova fit: 14 Type Ia supernovae; residuals Δμ = μ_obs − μ_C",
        hubble_data(fit));
    f.panels.push_back(evolution_panel(fit, report::next_panel_top(f)));
    report::add_constant_errors_panel(f, "Parvok7 constant fits: stored relative errors",
                                      constant_errors(constants));
    report::finish_figure(f);
    return f;
}

}  // namespace unification
