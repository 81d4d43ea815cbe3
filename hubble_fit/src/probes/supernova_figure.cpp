// The supernovae's figures: the Hubble diagram, when they run alone, and
// their panels among the other probes'.  Both draw the residuals against
// flat LCDM in magnitudes and, under them, the pulls whose squares sum to
// the chi^2.  A large table (or any, with --bin N) is drawn in bins of
// log10 z, and the figure says so.
#include "dn_probes/probes/supernovae.hpp"

#include "dn_probes/distance.hpp"
#include "dn_probes/probe_outputs.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>

namespace dn_probes {

namespace {

using namespace figures;

// In the Hubble diagram the first residual panel starts at 70 + 340 + 70 = 480, measured from the
// figure's top.
constexpr double hubble_top = 70.0;
constexpr double hubble_height = 340.0;
constexpr double residual_gap = 70.0;
constexpr double residual_height = 200.0;
// Counts intervals, not points: curve_grid() returns 201 values, both ends included.
constexpr int curve_points = 200;

// z from lo to hi evenly in log10 z, each point from its index.
std::vector<double> curve_grid(double lo, double hi)
{
    // Both ends must be above zero for the logarithm. From 0.01 to 1, a = -2 and b = 0, so index
    // 100 of 200 gives 10^-1 = 0.1.
    const double a = portable_math::log10_cr(lo);
    const double b = portable_math::log10_cr(hi);
    std::vector<double> z;
    for (int i = 0; i <= curve_points; ++i)
        z.push_back(portable_math::pow_cr(10.0, a + (b - a) * i / curve_points));
    return z;
}

// The redshift axis over the table's range, a little beyond each end.
figure::Axis redshift_axis(const std::string& column, double lo, double hi)
{
    // The margin is a factor, not a difference, so it is equally wide at both ends of a log axis:
    // 0.01 to 1 becomes about 0.0087 to 1.15.
    return figure::log_axis_over("redshift (column " + column + ")", lo / 1.15, hi * 1.15);
}

// Which bin of `bins` equal widths in log10 z, over the table's range,
// each row falls in, and each bin's inverse-variance weighted mean z.
struct Binning {
    // Indexed by row, while z below is indexed by bin. A bin with no rows has z = 0, which is a
    // filler and not a redshift.
    std::vector<int> bin;
    std::vector<double> z;
};

Binning binning_of(const std::vector<double>& z, const std::vector<double>& sigma, int bins)
{
    // The iterators are dereferenced just below, so the table must have at least one row; its
    // redshifts must be positive for the logarithms.
    const auto [lo, hi] = std::minmax_element(z.begin(), z.end());
    const double a = portable_math::log10_cr(*lo);
    const double width = (portable_math::log10_cr(*hi) - a) / bins;
    Binning out;
    std::vector<double> sw(static_cast<std::size_t>(bins), 0.0);
    std::vector<double> swz(sw.size(), 0.0);
    for (std::size_t i = 0; i < z.size(); ++i) {
        // Rows that all share one z give width 0 and go to bin 0 instead of dividing by zero. With
        // z from 0.01 to 1 in 4 bins, width is 0.5 and z = 0.05 gives (-1.301 + 2) / 0.5 = 1.398,
        // so bin 1.
        int b = width > 0.0 ? static_cast<int>((portable_math::log10_cr(z[i]) - a) / width) : 0;
        // The largest z gives a quotient of about `bins`, one past the last index; the clamp puts
        // that row in the last bin and keeps the subscripts below in range.
        b = std::min(std::max(b, 0), bins - 1);
        out.bin.push_back(b);
        const double w = 1.0 / (sigma[i] * sigma[i]);
        sw[static_cast<std::size_t>(b)] += w;
        swz[static_cast<std::size_t>(b)] += w * z[i];
    }
    for (std::size_t b = 0; b < sw.size(); ++b)
        out.z.push_back(sw[b] > 0.0 ? swz[b] / sw[b] : 0.0);
    return out;
}

// Residuals in mag with their errors, each row's or each bin's
// inverse-variance weighted mean.
struct Points {
    std::vector<double> z, y, sigma;
};

// Weights each row by 1 / sigma^2. Two rows at 0.1 and 0.3 mag with sigma 0.2 have w = 25 each, so
// their mean is 0.2 and its error 1 / sqrt(50) = 0.141. The binning must come from the same rows
// in the same order.
Points binned(const Points& p, const Binning& binning)
{
    const std::size_t bins = binning.z.size();
    std::vector<double> sw(bins, 0.0);
    std::vector<double> swy(bins, 0.0);
    for (std::size_t i = 0; i < p.z.size(); ++i) {
        const auto b = static_cast<std::size_t>(binning.bin[i]);
        const double w = 1.0 / (p.sigma[i] * p.sigma[i]);
        sw[b] += w;
        swy[b] += w * p.y[i];
    }
    Points out;
    for (std::size_t b = 0; b < bins; ++b) {
        // Bins without rows are left out, so the result can be shorter than binning.z and its
        // indices are not bin numbers.
        if (!(sw[b] > 0.0))
            continue;
        out.z.push_back(binning.z[b]);
        out.y.push_back(swy[b] / sw[b]);
        out.sigma.push_back(1.0 / std::sqrt(sw[b]));
    }
    return out;
}

std::string row_count(std::size_t n) { return std::to_string(n) + " supernovae"; }

}  // namespace

// Zero means one point for each row. A count set in names_ wins whatever the table's size;
// otherwise a table of exactly binned_above rows is still drawn row by row.
int SupernovaProbe::figure_bins() const
{
    if (names_.figure_bins > 0)
        return names_.figure_bins;
    return data_->size() > binned_above ? default_bins : 0;
}

std::string SupernovaProbe::binning_text() const
{
    const int bins = figure_bins();
    if (bins == 0)
        return "each of the " + row_count(data_->size());
    return row_count(data_->size()) + " in " + std::to_string(bins) + " bins of log z";
}

namespace {

// Why the table is binned, in the points' legend entry.
std::string points_label(int bins, bool requested)
{
    if (bins == 0)
        return "data ± σ (diagonal of C)";
    return std::string("weighted mean of a bin ± σ (diagonal of C); ") +
           (requested ? "bins of --bin"
                      : "binned above " + std::to_string(SupernovaProbe::binned_above) +
                            " rows (--bin N sets the count)");
}

}  // namespace

// The residuals against flat LCDM (data less each model's offset, and
// each model's curve less flat LCDM's) in mag, and the pulls under them.
std::vector<figure::Panel> SupernovaProbe::residual_panels(const std::vector<ComparedModel>& rows,
                                                           std::size_t p,
                                                           const std::string& title) const
{
    const Dataset& data = *data_;
    const Table& t = data.table();
    // The first row is the reference for data and curves alike, so rows must not be empty; p picks
    // this probe's part in each fit.
    const ComparedModel& reference = rows.front();
    const double offset_ref = reference.fit.parts[p].nuisance;
    const std::vector<double> at_data =
        distance_moduli(*reference.model, reference.fit.values, data);
    const auto [lo, hi] = std::minmax_element(t.z.begin(), t.z.end());
    Points residual;
    for (std::size_t i = 0; i < t.z.size(); ++i) {
        residual.z.push_back(t.z[i]);
        residual.y.push_back(t.mu[i] - offset_ref - at_data[i]);
        // Uses the diagonal alone: correlations between rows enter the whitened pulls, not these
        // error bars.
        residual.sigma.push_back(std::sqrt(data.variance(i)));
    }
    const int bins = figure_bins();
    // Kept after the residuals are averaged, because the pulls further down go into the same bins.
    const Binning binning = bins == 0 ? Binning{} : binning_of(t.z, residual.sigma, bins);
    const Points drawn = bins == 0 ? residual : binned(residual, binning);

    figure::Panel panel = panel_at(0.0, title);
    panel.x = redshift_axis(names_.z_column, *lo, *hi);
    panel.guides.push_back({false, 0.0, "", "#555555"});
    panel.series.push_back(
        points(points_label(bins, names_.figure_bins > 0), drawn.z, drawn.y, drawn.sigma));
    const std::vector<double> grid = curve_grid(*lo, *hi);
    const std::vector<double> ref = distance_moduli(*reference.model, reference.fit.values, grid);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> mu = distance_moduli(*rows[r].model, rows[r].fit.values, grid);
        std::vector<double> y;
        // The data had only the reference's offset removed, so each curve carries its own offset's
        // difference. A model 0.05 mag above the reference in modulus, with an offset 0.03 lower,
        // is drawn at +0.02; the reference itself lies at zero.
        for (std::size_t i = 0; i < grid.size(); ++i)
            y.push_back(mu[i] + (rows[r].fit.parts[p].nuisance - offset_ref) - ref[i]);
        panel.series.push_back(curve(rows[r], r, grid, y, false));
    }
    fit_y(panel, "Δμ (mag)");

    std::vector<std::size_t> all(t.z.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    PullData pulls = pull_data(pulls_of(*this, rows), all, t.z);
    if (bins != 0) {
        // One bin number for each entry of pulls.rows, in that order; bin_x then sets a bin's pull
        // at the same mean z as its residual above.
        for (const std::size_t i : pulls.rows)
            pulls.bin.push_back(binning.bin[i]);
        pulls.bin_x = binning.z;
    }
    // Dividing by √n keeps the scale of a single pull: the sum of n independent pulls of unit
    // variance has variance n. Four pulls of 0.5 give 2 / 2 = 1.
    const std::string pull_title = std::string(this->title()) +
                                   ": pulls, the whitened residuals L⁻¹(data − model)" +
                                   (bins == 0 ? "" : "; a bin's: Σ pull / √n");
    // Takes the residual panel's x axis so that the two line up, which is why panel is moved from
    // only afterwards.
    figure::Panel pull = pull_panel(*this, p, rows, pulls, pull_title, panel.x, true);
    return {std::move(panel), std::move(pull)};
}

figure::Figure SupernovaProbe::hubble_diagram(const std::vector<ComparedModel>& rows) const
{
    const Dataset& data = *data_;
    const Table& t = data.table();
    const ComparedModel& reference = rows.front();
    // The probe's own offset (fit.M is the shipped Pantheon's alone).
    const double offset_ref = reference.fit.parts[0].nuisance;
    // Changes only the wording of titles and labels; the numbers drawn are the same for either
    // kind of column.
    const bool magnitudes = mu_column_kind(names_.mu_column) == MuColumn::magnitude;
    const std::string word = magnitudes ? "M" : "the offset";
    const auto [z_lo, z_hi] = std::minmax_element(t.z.begin(), t.z.end());
    const std::vector<double> grid = curve_grid(*z_lo, *z_hi);

    Points modulus;
    for (std::size_t i = 0; i < t.z.size(); ++i) {
        modulus.z.push_back(t.z[i]);
        modulus.y.push_back(t.mu[i] - offset_ref);
        modulus.sigma.push_back(std::sqrt(data.variance(i)));
    }
    const int bins = figure_bins();
    // The right-hand side is finished before the assignment, so modulus.sigma still holds one
    // error per row when binning_of() reads it.
    if (bins != 0)
        modulus = binned(modulus, binning_of(t.z, modulus.sigma, bins));

    figure::Figure f;
    f.width = figure_width;
    f.title = "Hubble diagram: " + binning_text() + ", " + word + " marginalised";

    figure::Panel hubble;
    hubble.title = magnitudes ? "distance modulus m − M (M of the flat LCDM fit)"
                              : "distance modulus: column " + names_.mu_column +
                                    " less the flat LCDM fit's offset";
    hubble.left = plot_left;
    hubble.top = hubble_top;
    hubble.width = figure_width - plot_left - plot_right;
    hubble.height = hubble_height;
    hubble.x = redshift_axis(names_.z_column, *z_lo, *z_hi);
    hubble.legend = figure::Corner::bottom_right;
    hubble.series.push_back(points(
        bins == 0 ? "data ± σ (diagonal of C)" : "weighted mean of a bin ± σ (diagonal of C)",
        modulus.z, modulus.y, modulus.sigma));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<double> mu = distance_moduli(*rows[r].model, rows[r].fit.values, grid);
        std::vector<double> y;
        for (std::size_t i = 0; i < grid.size(); ++i)
            y.push_back(mu[i] + (rows[r].fit.parts[0].nuisance - offset_ref));
        hubble.series.push_back(curve(rows[r], r, grid, y, true));
    }
    fit_y(hubble, magnitudes ? "m − M (mag)" : "μ − offset (mag)");
    f.panels.push_back(hubble);

    double top = hubble.top + hubble.height + residual_gap;
    for (figure::Panel& panel : residual_panels(
             rows, 0,
             "residuals against the flat LCDM fit, each model's own " +
                 std::string(magnitudes ? "M" : "offset") + "; curves: model − flat LCDM")) {
        panel.top = top;
        // Only panels still at the standard height are resized; one with a height of its own keeps
        // it. This must come before top is advanced by the height.
        if (panel.height == panel_height)
            panel.height = residual_height;
        top += panel.height + residual_gap + figure::legend_height_below(panel);
        f.panels.push_back(std::move(panel));
    }
    // Takes back the gap added after the last panel and leaves 40 as the bottom margin: a last
    // panel ending at 1000 leaves top at 1070 and gives a height of 1040.
    f.height = top - residual_gap + 40.0;
    return f;
}

// Appends the panels with the position and height residual_panels() gave them; unlike
// hubble_diagram(), it does not stack them.
void SupernovaProbe::add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                                std::vector<figure::Panel>& panels) const
{
    for (figure::Panel& panel : residual_panels(
             rows, p, std::string(title()) + ": residuals against flat LCDM, " + binning_text()))
        panels.push_back(std::move(panel));
}

}  // namespace dn_probes
