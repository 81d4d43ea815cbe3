// The figure of several probes: one panel each, with every model's curve at
// its fit to all probes together (each probe's nuisance at its best value).
#include "outputs.hpp"

#include "figure_styles.hpp"

#include "dn_probes/distance.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>

namespace hubble_fit {

namespace {

constexpr double panel_height = 260.0;
constexpr double panel_gap = 95.0;
constexpr int curve_points = 120;

// z from lo to hi evenly, each point from its index.
std::vector<double> linear_grid(double lo, double hi)
{
    std::vector<double> z;
    for (int i = 0; i <= curve_points; ++i)
        z.push_back(lo + (hi - lo) * i / curve_points);
    return z;
}

figure::Panel panel_at(double top, const std::string& title)
{
    figure::Panel panel;
    panel.title = title;
    panel.left = plot_left;
    panel.top = top;
    panel.width = figure_width - plot_left - plot_right;
    panel.height = panel_height;
    panel.legend = figure::Corner::below;
    return panel;
}

figure::Series curve(const dn_probes::ComparedModel& row, std::size_t r, std::vector<double> x,
                     std::vector<double> y, bool legend)
{
    figure::Series s;
    s.label = legend ? row.label : "";
    style_curve(s, r);
    s.line = true;
    s.x = std::move(x);
    s.y = std::move(y);
    return s;
}

figure::Series points(const std::string& label, std::vector<double> x, std::vector<double> y,
                      std::vector<double> error, figure::Marker marker = figure::Marker::circle)
{
    figure::Series s;
    s.label = label;
    s.color = "#444444";
    s.x = std::move(x);
    s.y = std::move(y);
    s.y_error = std::move(error);
    s.marker = marker;
    return s;
}

void fit_y(figure::Panel& panel, const std::string& label)
{
    double lo = INFINITY;
    double hi = -INFINITY;
    for (const figure::Series& s : panel.series)
        for (std::size_t i = 0; i < s.y.size(); ++i) {
            const double e = s.y_error.empty() ? 0.0 : s.y_error[i];
            if (std::isfinite(s.y[i])) {
                lo = std::min(lo, s.y[i] - e);
                hi = std::max(hi, s.y[i] + e);
            }
        }
    panel.y = figure::linear_axis(label, lo, hi);
}

// Supernovae: m - M - mu(flat LCDM) at the data, and each model's mu minus
// flat LCDM's, both with their own M.
figure::Panel supernova_panel(double top, const dn_probes::SupernovaProbe& probe, std::size_t p,
                              const std::vector<dn_probes::ComparedModel>& rows,
                              const DataNames& names)
{
    const dn_probes::Dataset& data = probe.data();
    const dn_probes::Table& t = data.table();
    figure::Panel panel = panel_at(top, "supernovae: Hubble-diagram residuals against flat LCDM");
    const dn_probes::ComparedModel& reference = rows.front();
    const double M_ref = reference.fit.parts[p].nuisance;
    const std::vector<double> at_data =
        dn_probes::distance_moduli(*reference.model, reference.fit.values, data);
    const auto [lo, hi] = std::minmax_element(t.z.begin(), t.z.end());
    std::vector<double> residual;
    std::vector<double> sigma;
    for (std::size_t i = 0; i < t.z.size(); ++i) {
        residual.push_back(t.mu[i] - M_ref - at_data[i]);
        sigma.push_back(std::sqrt(data.variance(i)));
    }
    panel.x = figure::linear_axis("redshift (column " + names.z_column + ")", 0.0, *hi);
    panel.guides.push_back({false, 0.0, "", "#555555"});
    panel.series.push_back(points("data ± σ", t.z, residual, sigma));
    const std::vector<double> grid = linear_grid(*lo, *hi);
    const std::vector<double> ref =
        dn_probes::distance_moduli(*reference.model, reference.fit.values, grid);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> mu =
            dn_probes::distance_moduli(*rows[r].model, rows[r].fit.values, grid);
        std::vector<double> y;
        for (std::size_t i = 0; i < grid.size(); ++i)
            y.push_back(mu[i] + (rows[r].fit.parts[p].nuisance - M_ref) - ref[i]);
        panel.series.push_back(curve(rows[r], r, grid, y, true));
    }
    fit_y(panel, "Δμ (mag)");
    panel.y =
        figure::linear_axis("Δμ (mag)", std::max(panel.y.from, -1.0), std::min(panel.y.to, 1.0));
    return panel;
}

// BAO: D/r_d of one kind (D_M and D_V, or D_H) against z; the CMB's
// acoustic scale at z = 1090, a row of the fit, lies beyond the axis.
figure::Panel bao_panel(double top, const dn_probes::BaoProbe& probe, std::size_t p,
                        const std::vector<dn_probes::ComparedModel>& rows, bool transverse)
{
    const dn_probes::BaoData& data = probe.data();
    figure::Panel panel = panel_at(
        top, transverse
                 ? (data.cmb_rows == 0 ? "BAO: D_M/r_d (circles) and D_V/r_d (squares) against z"
                                       : "BAO: D_M/r_d (circles) and D_V/r_d (squares) against z "
                                         "(the CMB point at z = 1090 is fitted, not drawn)")
                 : "BAO: D_H/r_d = c/(H r_d) against z");
    double z_hi = 0.0;
    figure::Series measured[2] = {points("DESI data ± σ", {}, {}, {}),
                                  points("", {}, {}, {}, figure::Marker::square)};
    for (std::size_t i = 0; i + data.cmb_rows < data.z.size(); ++i) {
        z_hi = std::max(z_hi, data.z[i]);
        const bool dv = data.quantity[i] == dn_probes::BaoQuantity::DV;
        if ((data.quantity[i] == dn_probes::BaoQuantity::DH) == transverse)
            continue;
        figure::Series& s = measured[dv ? 1 : 0];
        s.x.push_back(data.z[i]);
        s.y.push_back(data.value[i]);
        s.y_error.push_back(
            std::sqrt(data.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i))));
    }
    panel.x = figure::linear_axis("redshift z", 0.0, z_hi);
    const std::vector<double> grid = linear_grid(0.02, z_hi * 1.05);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double scale = 1.0 / rows[r].fit.parts[p].nuisance;
        std::vector<double> f;
        rows[r].model->integrand(rows[r].fit.values, grid, f);
        std::vector<double> y;
        if (transverse) {
            const std::vector<double> D_M =
                dn_probes::distance_moduli(*rows[r].model, rows[r].fit.values, grid);
            for (std::size_t i = 0; i < grid.size(); ++i)
                // mu = 5 log10((1+z) D_M) + 25, so D_M = 10^((mu - 25)/5) / (1+z).
                y.push_back(portable_math::pow_cr(10.0, (D_M[i] - 25.0) / 5.0) / (grid[i] + 1.0) *
                            scale);
        } else {
            for (std::size_t i = 0; i < grid.size(); ++i)
                y.push_back(f[i] * scale);
        }
        panel.series.push_back(curve(rows[r], r, grid, y, false));
    }
    for (figure::Series& s : measured)
        if (!s.x.empty())
            panel.series.push_back(s);
    fit_y(panel, transverse ? "D_M/r_d, D_V/r_d" : "D_H/r_d");
    return panel;
}

figure::Panel chronometer_panel(double top, const dn_probes::ChronometerProbe& probe, std::size_t p,
                                const std::vector<dn_probes::ComparedModel>& rows)
{
    const dn_probes::ChronometerData& data = probe.data();
    figure::Panel panel =
        panel_at(top, "cosmic chronometers: H(z), each model's H scaled to its best fit");
    const double z_hi = *std::max_element(data.z.begin(), data.z.end());
    panel.x = figure::linear_axis("redshift z", 0.0, z_hi);
    const std::vector<double> grid = linear_grid(0.0, z_hi * 1.05);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<double> H;
        rows[r].model->hubble_rate(rows[r].fit.values, grid, H);
        std::vector<double> H0;
        rows[r].model->hubble_rate(rows[r].fit.values, {0.0}, H0);
        const double scale = rows[r].fit.parts[p].nuisance / H0[0];
        for (double& h : H)
            h *= scale;
        panel.series.push_back(curve(rows[r], r, grid, H, false));
    }
    panel.series.push_back(points("chronometer data ± σ", data.z, data.H, data.sigma));
    fit_y(panel, "H (km/s/Mpc)");
    return panel;
}

// |Gdot/G| of each model on a log axis beside the measurement's 1-sigma
// upper end; flat LCDM's 0 has no place on it and is named in the title.
figure::Panel gdot_panel(double top, const dn_probes::GdotProbe& probe,
                         const std::vector<dn_probes::ComparedModel>& rows)
{
    const dn_probes::GdotMeasurement& m = probe.data();
    std::vector<std::string> labels;
    std::vector<double> values;
    for (const dn_probes::ComparedModel& row : rows) {
        const double v = std::fabs(dn_probes::GdotProbe::prediction(*row.model, row.fit.values));
        if (v > 0.0) {
            labels.push_back(row.label);
            values.push_back(v);
        }
    }
    figure::Panel panel =
        panel_at(top, "Gdot/G today against the measurement (flat LCDM: 0, off a log axis)");
    const double bound = std::fabs(m.value) + m.sigma;
    double lo = bound;
    double hi = bound;
    for (double v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Room on the left for the models' names.
    panel.left = 250.0;
    panel.width = figure_width - panel.left - plot_right;
    panel.height = 40.0 * static_cast<double>(values.size()) + 40.0;
    panel.x = figure::log_axis("|Gdot/G| (per year)", lo / 3.0, hi * 3.0);
    panel.y = figure::category_axis("", labels, 0.5);
    panel.guides.push_back({true, bound, "|value| + σ", "#D55E00"});
    panel.guides.push_back({true, std::fabs(m.value), "|value|", "#555555"});
    for (std::size_t i = 0; i < values.size(); ++i) {
        figure::Series s = points("", {values[i]}, {static_cast<double>(i)}, {});
        s.color = "#0072B2";
        panel.series.push_back(s);
    }
    panel.legend = figure::Corner::top_left;
    return panel;
}

}  // namespace

figure::Figure figure_of(const DataNames& names, const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    const auto& probes = likelihood.probes();
    if (probes.size() == 1 && std::string(probes[0]->key()) == "sn")
        return hubble_diagram(names,
                              static_cast<const dn_probes::SupernovaProbe&>(*probes[0]).data(),
                              result.single[0]);
    const std::vector<dn_probes::ComparedModel>& rows =
        result.joint.empty() ? result.single[0] : result.joint;
    figure::Figure f;
    f.width = figure_width;
    f.title = result.joint.empty() ? "Each model's fit to " + likelihood.keys()
                                   : "Each model's joint fit to " + likelihood.keys();
    double top = 70.0;
    const auto add = [&](figure::Panel panel) {
        top += panel.height + panel_gap + figure::legend_height_below(panel);
        f.panels.push_back(std::move(panel));
    };
    for (std::size_t p = 0; p < probes.size(); ++p) {
        const std::string key = probes[p]->key();
        if (key == "sn" || key == "union3")
            add(supernova_panel(top, static_cast<const dn_probes::SupernovaProbe&>(*probes[p]), p,
                                rows, names));
        else if (key == "bao" || key == "bao+cmb") {
            add(bao_panel(top, static_cast<const dn_probes::BaoProbe&>(*probes[p]), p, rows, true));
            add(bao_panel(top, static_cast<const dn_probes::BaoProbe&>(*probes[p]), p, rows,
                          false));
        } else if (key == "cc")
            add(chronometer_panel(top, static_cast<const dn_probes::ChronometerProbe&>(*probes[p]),
                                  p, rows));
        else
            add(gdot_panel(top, static_cast<const dn_probes::GdotProbe&>(*probes[p]), rows));
    }
    f.height = top - panel_gap + 80.0;
    return f;
}

}  // namespace hubble_fit
