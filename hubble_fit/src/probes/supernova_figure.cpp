// The supernovae's figures: the Hubble diagram, when they run alone, and
// their panel among the other probes'.
#include "dn_probes/probes/supernovae.hpp"

#include "dn_probes/distance.hpp"
#include "dn_probes/probe_outputs.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>

namespace dn_probes {

namespace {

using namespace figures;

constexpr double hubble_top = 70.0;
constexpr double hubble_height = 380.0;
constexpr double residual_gap = 70.0;
constexpr double residual_height = 200.0;
constexpr int curve_points = 200;

// z from lo to hi evenly in log10 z, each point from its index.
std::vector<double> curve_grid(double lo, double hi)
{
    const double a = portable_math::log10_cr(lo);
    const double b = portable_math::log10_cr(hi);
    std::vector<double> z;
    for (int i = 0; i <= curve_points; ++i)
        z.push_back(portable_math::pow_cr(10.0, a + (b - a) * i / curve_points));
    return z;
}

// m - M of each model, on the grid: its distance modulus.
std::vector<double> model_curve(const ComparedModel& row, const std::vector<double>& z)
{
    return distance_moduli(*row.model, row.fit.values, z);
}

// Tables of many rows are drawn in bins of log10 z: each bin's
// inverse-variance weighted mean with its error, so that the figure stays
// small and readable.
constexpr std::size_t most_points = 2000;
constexpr int bins = 60;

struct Points {
    std::vector<double> z, y, sigma;
};

Points binned(const Points& p)
{
    const auto [lo, hi] = std::minmax_element(p.z.begin(), p.z.end());
    const double a = portable_math::log10_cr(*lo);
    const double width = (portable_math::log10_cr(*hi) - a) / bins;
    std::vector<double> sw(bins, 0.0), swz(bins, 0.0), swy(bins, 0.0);
    for (std::size_t i = 0; i < p.z.size(); ++i) {
        int b = width > 0.0 ? static_cast<int>((portable_math::log10_cr(p.z[i]) - a) / width) : 0;
        b = std::min(std::max(b, 0), bins - 1);
        const double w = 1.0 / (p.sigma[i] * p.sigma[i]);
        sw[b] += w;
        swz[b] += w * p.z[i];
        swy[b] += w * p.y[i];
    }
    Points out;
    for (int b = 0; b < bins; ++b) {
        if (!(sw[b] > 0.0))
            continue;
        out.z.push_back(swz[b] / sw[b]);
        out.y.push_back(swy[b] / sw[b]);
        out.sigma.push_back(1.0 / std::sqrt(sw[b]));
    }
    return out;
}

std::pair<double, double> range_of(const std::vector<double>& a, const std::vector<double>& b)
{
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t i = 0; i < a.size(); ++i) {
        lo = std::min(lo, a[i] - b[i]);
        hi = std::max(hi, a[i] + b[i]);
    }
    return {lo, hi};
}

}  // namespace

figure::Figure SupernovaProbe::hubble_diagram(const std::vector<ComparedModel>& rows) const
{
    const Dataset& data = *data_;
    const SupernovaNames& names = names_;
    const Table& t = data.table();
    const ComparedModel& reference = rows.front();
    const double M_ref = reference.fit.M;
    const auto [z_lo, z_hi] = std::minmax_element(t.z.begin(), t.z.end());
    const std::vector<double> grid = curve_grid(*z_lo, *z_hi);
    const std::vector<double> reference_curve = model_curve(reference, grid);
    const std::vector<double> reference_at_data =
        distance_moduli(*reference.model, reference.fit.values, data);

    Points modulus;
    Points residual_points;
    for (std::size_t i = 0; i < t.z.size(); ++i) {
        modulus.z.push_back(t.z[i]);
        modulus.y.push_back(t.mu[i] - M_ref);
        modulus.sigma.push_back(std::sqrt(data.variance(i)));
        residual_points.y.push_back(modulus.y.back() - reference_at_data[i]);
    }
    residual_points.z = modulus.z;
    residual_points.sigma = modulus.sigma;
    const bool bin = t.z.size() > most_points;
    if (bin) {
        modulus = binned(modulus);
        residual_points = binned(residual_points);
    }
    const std::vector<double>& mu = modulus.y;
    const std::vector<double>& sigma = modulus.sigma;
    const std::vector<double>& residual = residual_points.y;

    figure::Figure f;
    f.width = figure_width;
    f.title = "Hubble diagram: " + std::to_string(t.z.size()) +
              " supernovae, best fits with M marginalised";

    figure::Panel hubble;
    hubble.title = "distance modulus m - M (M of the flat LCDM fit)";
    hubble.left = plot_left;
    hubble.top = hubble_top;
    hubble.width = figure_width - plot_left - plot_right;
    hubble.height = hubble_height;
    hubble.x =
        figure::log_axis("redshift (column " + names.z_column + ")", grid.front(), grid.back());
    const auto [mu_lo, mu_hi] = range_of(mu, sigma);
    hubble.y = figure::linear_axis("μ (mag)", mu_lo, mu_hi);
    hubble.legend = figure::Corner::bottom_right;

    figure::Panel residuals;
    residuals.title = "residuals against the flat LCDM fit; curves: model - flat LCDM";
    residuals.left = plot_left;
    residuals.top = hubble.top + hubble.height + residual_gap;
    residuals.width = hubble.width;
    residuals.height = residual_height;
    residuals.x = hubble.x;
    const auto [r_lo, r_hi] = range_of(residual, residual_points.sigma);
    residuals.guides.push_back({false, 0.0, "", "#555555"});

    figure::Series points;
    points.label = bin ? "data in " + std::to_string(bins) +
                             " bins of log z: weighted mean ± σ (diagonal of C)"
                       : "data ± σ (diagonal of C)";
    points.color = "#444444";
    points.x = modulus.z;
    points.y = mu;
    points.y_error = sigma;
    points.marker = figure::Marker::circle;
    hubble.series.push_back(points);
    points.x = residual_points.z;
    points.y = residual;
    points.y_error = residual_points.sigma;
    points.label.clear();
    points.color = "#AAAAAA";  // light, so that the curves drawn over it show
    residuals.series.push_back(points);

    double d_lo = r_lo;
    double d_hi = r_hi;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> curve = model_curve(rows[r], grid);
        const double shift = rows[r].fit.M - M_ref;
        figure::Series s;
        s.label = rows[r].label;
        style_curve(s, r);
        s.line = true;
        s.x = grid;
        for (std::size_t i = 0; i < grid.size(); ++i)
            s.y.push_back(curve[i] + shift);
        hubble.series.push_back(s);
        for (std::size_t i = 0; i < grid.size(); ++i) {
            s.y[i] = s.y[i] - reference_curve[i];
            d_lo = std::min(d_lo, s.y[i]);
            d_hi = std::max(d_hi, s.y[i]);
        }
        s.label.clear();
        residuals.series.push_back(s);
    }
    residuals.y = figure::linear_axis("Δμ (mag)", std::max(d_lo, -2.0), std::min(d_hi, 2.0), 7);
    f.panels.push_back(hubble);
    f.panels.push_back(residuals);
    f.height =
        residuals.top + residuals.height + 70.0 + figure::legend_height_below(residuals) + 20.0;
    return f;
}

// m - M - mu(flat LCDM) at the data, and each model's mu minus flat LCDM's,
// both with their own M.
void SupernovaProbe::add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                                std::vector<figure::Panel>& panels) const
{
    const Dataset& data = *data_;
    const Table& t = data.table();
    figure::Panel panel = panel_at(0.0, "supernovae: Hubble-diagram residuals against flat LCDM");
    const ComparedModel& reference = rows.front();
    const double M_ref = reference.fit.parts[p].nuisance;
    const std::vector<double> at_data =
        distance_moduli(*reference.model, reference.fit.values, data);
    const auto [lo, hi] = std::minmax_element(t.z.begin(), t.z.end());
    std::vector<double> residual;
    std::vector<double> sigma;
    for (std::size_t i = 0; i < t.z.size(); ++i) {
        residual.push_back(t.mu[i] - M_ref - at_data[i]);
        sigma.push_back(std::sqrt(data.variance(i)));
    }
    panel.x = figure::linear_axis("redshift (column " + names_.z_column + ")", 0.0, *hi);
    panel.guides.push_back({false, 0.0, "", "#555555"});
    panel.series.push_back(points("data ± σ", t.z, residual, sigma));
    const std::vector<double> grid = linear_grid(*lo, *hi);
    const std::vector<double> ref = distance_moduli(*reference.model, reference.fit.values, grid);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> mu = distance_moduli(*rows[r].model, rows[r].fit.values, grid);
        std::vector<double> y;
        for (std::size_t i = 0; i < grid.size(); ++i)
            y.push_back(mu[i] + (rows[r].fit.parts[p].nuisance - M_ref) - ref[i]);
        panel.series.push_back(curve(rows[r], r, grid, y, true));
    }
    fit_y(panel, "Δμ (mag)");
    panel.y =
        figure::linear_axis("Δμ (mag)", std::max(panel.y.from, -1.0), std::min(panel.y.to, 1.0));
    panels.push_back(std::move(panel));
}

}  // namespace dn_probes
