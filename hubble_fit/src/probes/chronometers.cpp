/*
 * Compares measured expansion rates with a model whose overall H scale is left free. The data come
 * from a text table, the shipped one unless --cc names another, and stay fixed inside the probe.
 * For a fit the probe first states the redshifts at which it needs the model's rates, then reads
 * those rates back by position, so demands() and evaluate_with must change together. The fit
 * yields H0, from which the panels recover the scale to draw model curves over unscaled data.
 */
#include "dn_probes/probes/chronometers.hpp"

#include "dn_probes/probe_outputs.hpp"

#include "../probe_files.hpp"

#include <algorithm>

namespace dn_probes {

ChronometerData read_chronometers(const std::string& path)
{
    ChronometerData data;
    data.source = path;
    detail::naming_format(
        "rows 'z H sigma [source]', whitespace- or comma-separated, a header row or not", [&] {
            for (const detail::Row& row : detail::data_rows(path, detail::Header::may_lead)) {
                // The count of 4 includes the optional source column, which is not kept.
                detail::require_columns(row, 4, path);
                // The three vectors grow together, so one index means the same measurement in
                // each; the fit and the panels rely on it.
                data.z.push_back(detail::redshift_at(row, path));
                data.H.push_back(detail::positive_at(row, 1, "H", path));
                data.sigma.push_back(detail::positive_at(row, 2, "sigma", path));
            }
        });
    return data;
}

ChronometerData shipped_chronometers()
{
    ChronometerData data = read_chronometers(detail::shipped_folder("cosmic_chronometers") + "/" +
                                             ChronometerProbe::shipped_file);
    // The flag makes data_line and add_json name the shipped file instead of the path in source.
    data.shipped = true;
    return data;
}

// H at each measurement, then H(0).
Demands ChronometerProbe::demands() const
{
    Demands d{{}, {}, data_.z, {}};
    // Zero goes last so that rate i still belongs to measurement i. With 3 measurements, H(0) is
    // at index 3, the data size.
    d.rate_z.push_back(0.0);
    return d;
}

ProbeChi2 ChronometerProbe::evaluate_with(const Model&, const std::vector<double>&,
                                          const ModelValues& at, double* w) const
{
    const auto n = static_cast<Eigen::Index>(data_.z.size());
    Eigen::VectorXd u(n);
    Eigen::VectorXd t(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto j = static_cast<std::size_t>(i);
        // Dividing data and model by sigma leaves a plain least-squares fit of one factor. A lone
        // row with H = 80, sigma = 8 and model rate 40 gives u = 10, t = 5 and a factor of 2.
        u[i] = data_.H[j] / data_.sigma[j];
        t[i] = at.rate[j] / data_.sigma[j];
    }
    const ProbeChi2 fit = detail::profile_scale(u, t, w);
    // A factor of 1.02 on a model with H(0) = 68 is reported as H0 = 69.36.
    return {fit.chi2, fit.nuisance * at.rate[data_.z.size()]};
}

std::string ChronometerProbe::data_line() const
{
    return data_.shipped
               ? formatted(
                     "  %-8s %zu cosmic-chronometer H(z) (the compilation of Moresco "
                     "et al. 2016; the shipped %s), diagonal errors\n",
                     "cc", data_.z.size(), shipped_file)
               : formatted("  %-8s %zu cosmic-chronometer H(z) from %s, diagonal errors\n", "cc",
                           data_.z.size(), data_.source.c_str());
}

std::string ChronometerProbe::heading() const
{
    return "Cosmic chronometers alone (the scale of H free, in closed form; H0 = scale x H(0))";
}

void ChronometerProbe::add_json(Json& entry) const
{
    entry["data"] = data_.shipped ? shipped_file : data_.source;
}

void ChronometerProbe::add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                                  std::vector<figure::Panel>& panels) const
{
    using namespace figures;
    figure::Panel panel =
        panel_at(0.0, "cosmic chronometers: H(z), each model's H scaled to its best fit");
    // Dereferencing the maximum requires at least one measurement.
    const double z_hi = *std::max_element(data_.z.begin(), data_.z.end());
    panel.x = figure::linear_axis("redshift z", 0.0, z_hi);
    // The curves run 5% past the last point: for z_hi = 2 the grid ends at 2.1.
    const std::vector<double> grid = linear_grid(0.0, z_hi * 1.05);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<double> H;
        rows[r].model->hubble_rate(rows[r].fit.values, grid, H);
        std::vector<double> H0;
        rows[r].model->hubble_rate(rows[r].fit.values, {0.0}, H0);
        // The stored nuisance is already scale x H(0), so dividing by the model's H(0) gives back
        // the scale: 69.36 / 68 = 1.02.
        const double scale = rows[r].fit.parts[p].nuisance / H0[0];
        for (double& h : H)
            h *= scale;
        panel.series.push_back(curve(rows[r], r, grid, H, false));
    }
    panel.series.push_back(points("chronometer data ± σ", data_.z, data_.H, data_.sigma));
    fit_y(panel, "H (km/s/Mpc)");
    std::vector<std::size_t> all(data_.z.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    // The axis is copied before the panel is moved away, because the pull panel below needs the
    // same one.
    const figure::Axis x = panel.x;
    panels.push_back(std::move(panel));
    panels.push_back(pull_panel(*this, p, rows, pull_data(pulls_of(*this, rows), all, data_.z),
                                "cosmic chronometers: pulls (H − scale × H_model)/σ against flat "
                                "LCDM",
                                x, true));
}

namespace {

void check(const ProbeArguments&) {}

std::shared_ptr<const Probe> make(const ProbeArguments& given)
{
    return std::make_shared<ChronometerProbe>(given.count("--cc") == 0
                                                  ? shipped_chronometers()
                                                  : read_chronometers(given_value(given, "--cc")));
}

}  // namespace

const ProbeKind& chronometer_kind()
{
    static const ProbeKind kind{
        "cc",
        {{"--cc", 1, false, "--cc FILE",
          "expansion rates, one a line as 'z H sigma [source]', km/s/Mpc"}},
        {},
        nullptr,
        check,
        make,
        "the scale of H (chronometers)",
        true,
        nullptr,
    };
    return kind;
}

}  // namespace dn_probes
