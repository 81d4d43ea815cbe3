// The figure of derived_exponent_report --plot: the Hubble diagram of the 14
// supernovae with the model's curve and the residual panel, and the relative
// errors of the 15 stored predictions.
#include "derived_exponent_forms.hpp"

#include "derived_exponent_sections.hpp"
#include "report_figures.hpp"

#include <vector>

namespace derived_exponent {
namespace {

namespace model = dn_model::micro_tuned;

// The model's curve is drawn through this many intervals of z.
constexpr int curve_intervals = 150;
constexpr double curve_from = 0.01;
constexpr double curve_to = 1.5;

report::HubbleData hubble_data(const SupernovaFit& fit)
{
    report::HubbleData d;
    for (const SupernovaComparison& r : fit.rows) {
        d.z.push_back(r.z);
        d.mu.push_back(r.mu_expected);
        d.residual.push_back(r.Delta_mu);
    }
    d.mu_label = "stored μ_expected";
    d.residual_label = "Δμ (mag)";
    for (int i = 0; i <= curve_intervals; ++i) {
        // Each z from its index, never a running sum.
        const double z =
            curve_from + (curve_to - curve_from) * static_cast<double>(i) / curve_intervals;
        d.curve_z.push_back(z);
        d.curve_mu.push_back(model::distance_modulus(z, fit.params));
    }
    d.curve_label = "model μ_theory(z)";
    return d;
}

report::ConstantErrors constant_errors(const ConstantFits& constants)
{
    report::ConstantErrors d;
    for (const CheckedConstant& r : constants.rows) {
        d.names.push_back(r.name);
        d.error_percent.push_back(r.error_percent);
        d.grade.push_back(static_cast<int>(r.grade));
    }
    d.grades = report::grade_bands(constant_grades, 1.0);
    return d;
}

}  // namespace

figure::Figure report_figure(const SupernovaFit& fit, const ConstantFits& constants)
{
    figure::Figure f = report::start_figure("derived_exponent_report: micro-tuned edition");
    report::add_hubble_panels(
        f, "Pan-STARRS1 supernovae: 14 distance moduli; residuals Δμ = μ_theory − μ_expected",
        hubble_data(fit));
    report::add_constant_errors_panel(
        f, "CODATA 2018 constants: relative errors of the D_n predictions",
        constant_errors(constants));
    report::finish_figure(f);
    return f;
}

}  // namespace derived_exponent
