/*
 * Fits BAO distances, with the CMB acoustic scale as optional last rows, to a model whose sound
 * horizon r_d is free. The constructor factors the covariance as L Lᵀ and whitens the data once.
 * evaluate_with() then whitens the model's distances with the same L and solves for the best 1/r_d
 * directly, handing back chi^2 and r_d. The text, JSON and panels use that r_d to scale the
 * curves. The CMB rows must stay at the end, since the code tells them from the BAO rows by their
 * count alone.
 */
#include "dn_probes/probes/bao.hpp"

#include "dn_probes/distance.hpp"
#include "dn_probes/probe_outputs.hpp"
#include "dn_probes/quadrature_grid.hpp"

#include "../probe_files.hpp"

#include "portable_math.hpp"

#include <Eigen/Cholesky>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace dn_probes {

namespace {

using detail::Row;
using detail::where;

// Handed to naming_format() while the means are read; it must describe what quantity_at() and
// read_bao() accept.
constexpr const char* means_format =
    "rows 'z value quantity', whitespace- or comma-separated, a header row or not";

// Serves both quantity_at() and bao_quantity_name(). A new entry needs a case in bao_distance()
// and a place in the panels as well.
constexpr std::array<std::pair<const char*, BaoQuantity>, 3> bao_quantities = {{
    {"DM_over_rs", BaoQuantity::DM},
    {"DH_over_rs", BaoQuantity::DH},
    {"DV_over_rs", BaoQuantity::DV},
}};

// Matches the third field exactly and so asks for three fields itself, before any number is read.
BaoQuantity quantity_at(const Row& row, const std::string& path)
{
    if (row.fields.size() < 3)
        throw InputError(where(path, row.line) + "too few columns (" +
                         std::to_string(row.fields.size()) + "), expected z value quantity");
    for (const auto& [name, quantity] : bao_quantities)
        if (row.fields[2] == name)
            return quantity;
    throw InputError(where(path, row.line) + "unknown quantity '" +
                     detail::printable(row.fields[2]) +
                     "' (expected DM_over_rs, DH_over_rs or DV_over_rs)");
}

// D_M, D_H or D_V at each measurement, from D_M and D_H = c/H there.
Eigen::VectorXd bao_distances(const BaoData& data, const ModelValues& at)
{
    // The comoving and ratio values must be given at data.z in its own order, as demands() asks
    // for them.
    Eigen::VectorXd D(static_cast<Eigen::Index>(data.z.size()));
    for (std::size_t i = 0; i < data.z.size(); ++i)
        D[static_cast<Eigen::Index>(i)] =
            bao_distance(data.quantity[i], data.z[i], at.comoving[i], at.ratio[i]);
    return D;
}

}  // namespace

// D_V is the cube root of z D_M² D_H: z = 0.5, D_M = 2000 and D_H = 4000 give the cube root of
// 8e9, which is 2000. All three are still in Mpc, with no r_d in them.
double bao_distance(BaoQuantity quantity, double z, double D_M, double D_H)
{
    switch (quantity) {
        case BaoQuantity::DM:
            return D_M;
        case BaoQuantity::DH:
            return D_H;
        case BaoQuantity::DV:
            // The brackets fix the order of the products and with it the rounding; a regrouping
            // could change the last digits of the results.
            return portable_math::pow_cr((z * (D_M * D_M)) * D_H, 1.0 / 3.0);
    }
    // Reached only by a value that is none of the enumerators.
    return 0.0;
}

const char* bao_quantity_name(BaoQuantity quantity)
{
    for (const auto& [name, q] : bao_quantities)
        if (q == quantity)
            return name;
    return "?";
}

BaoData read_bao(const std::string& means_path, const std::string& covariance_path)
{
    BaoData data;
    data.source = means_path;
    data.cov_source = covariance_path;
    // Only the means are read inside, as the layout text does not describe the covariance file.
    detail::naming_format(means_format, [&] {
        for (const Row& row : detail::data_rows(means_path, detail::Header::may_lead)) {
            const BaoQuantity quantity = quantity_at(row, means_path);
            detail::require_columns(row, 3, means_path);
            data.z.push_back(detail::redshift_at(row, means_path));
            data.value.push_back(detail::positive_at(row, 1, "value", means_path));
            data.quantity.push_back(quantity);
        }
    });
    // The size comes from the means just read, so this cannot move ahead of them; row i of the
    // matrix belongs to measurement i.
    data.covariance = detail::read_square(covariance_path, data.z.size());
    return data;
}

BaoData shipped_bao()
{
    const std::string folder = detail::shipped_folder("desi_dr2_bao");
    BaoData data = read_bao(folder + "/" + BaoProbe::shipped_means,
                            folder + "/" + BaoProbe::shipped_covariance);
    // Makes data_line() and add_json() give the shipped file names in place of full paths.
    data.shipped = true;
    return data;
}

// The members are set in the order they depend on each other: the checked data, then the factor,
// then the whitened values. Any failure throws, so no half-made probe exists.
BaoProbe::BaoProbe(BaoData data) : data_(std::move(data))
{
    detail::quadrature_grid(data_.z);  // the redshifts' checks, before anything is kept
    // Tested here as well as for files, because a BaoData can also be put together in memory.
    const Eigen::LLT<Eigen::MatrixXd> llt(data_.covariance);
    if (llt.info() != Eigen::Success)
        throw InputError(data_.cov_source + ": not positive definite");
    lower_ = llt.matrixL();
    // This part of the residual does not depend on the model, so it is worked out once. For a
    // single value of 10 with variance 0.25, L is 0.5 and the whitened value 20, so that residuals
    // are counted in σ.
    whitened_values_ = detail::forward_substituted(lower_, detail::vector_of(data_.value));
}

// Asks for D_M and for D_H at the same redshifts; the two lists left empty are not used by this
// probe.
Demands BaoProbe::demands() const { return {data_.z, data_.z, {}, {}}; }

std::vector<double> BaoProbe::distances(const Model& model, const std::vector<double>& values) const
{
    // The values of a pass of this probe alone, as evaluate() takes them.
    std::vector<double> D_M(data_.z.size());
    // D_M is the integral of the model's integrand up to each redshift; the callback fills f at
    // the nodes of the grid it is handed.
    dn_model::quadrature::integrals_at(
        data_.z.data(), data_.z.size(), D_M.data(),
        [&](const dn_model::quadrature::Grid& grid, double* f) {
            model.integrand(values, grid.nodes.data(), grid.log_nodes.data(), grid.nodes.size(), f);
        });
    std::vector<double> D_H;
    // The integrand itself, at the measured redshifts, is D_H = c/H. The two null pointers below
    // stand for values that bao_distances() does not read.
    model.integrand(values, data_.z, D_H);
    const Eigen::VectorXd D = bao_distances(data_, {D_M.data(), D_H.data(), nullptr, nullptr});
    return std::vector<double>(D.data(), D.data() + D.size());
}

ProbeChi2 BaoProbe::evaluate_with(const Model&, const std::vector<double>&, const ModelValues& at,
                                  double* w) const
{
    // The model has to be whitened with the same L as the data, or the differences between the two
    // would not be in units of σ.
    const Eigen::VectorXd t = detail::forward_substituted(lower_, bao_distances(data_, at));
    // The model enters as s t with s = 1/r_d, so chi^2 is a parabola in s with its minimum at s =
    // a·t / t·t, where a is the whitened data. For a = {2, 4} and t = {1, 2}, s is 10 / 5 = 2 and
    // chi^2 is 0.
    const ProbeChi2 fit = detail::profile_scale(whitened_values_, t, w);
    // What was solved for is 1/r_d, while the nuisance passed on is r_d: s = 2 becomes 0.5. The
    // panels below divide by it.
    return {fit.chi2, 1.0 / fit.nuisance};
}

std::string BaoProbe::data_line() const
{
    // The CMB rows are described on a line of their own, so they are taken off the count of BAO
    // distances.
    const std::size_t n = data_.z.size() - data_.cmb_rows;
    std::string text =
        data_.shipped
            ? formatted(
                  "  %-8s %zu DESI DR2 BAO distances (DESI Collaboration 2025; the shipped "
                  "%s, %s)\n",
                  key(), n, shipped_means, shipped_covariance)
            : formatted("  %-8s %zu BAO distances from %s with the covariance %s\n", key(), n,
                        data_.source.c_str(), data_.cov_source.c_str());
    if (data_.cmb_rows != 0) {
        // The rows count from 0, so the index right after the n BAO rows is n itself.
        const auto last = static_cast<Eigen::Index>(n);
        text += formatted(
            "           and the CMB acoustic scale, D_M(z_* = %.2f)/r_d = %.4f ± %.4f (Planck 2018 "
            "theta_*, the shipped theta_star.txt), sharing their 1/r_d\n",
            data_.z.back(), data_.value.back(), std::sqrt(data_.covariance(last, last)));
    }
    return text;
}

std::string BaoProbe::heading() const
{
    return data_.cmb_rows == 0
               ? "BAO alone (1/r_d free, in closed form; r_d in Mpc for the model's own H(0))"
               : "BAO with the CMB acoustic scale (one 1/r_d free for both, in closed form; r_d "
                 "in Mpc for the model's own H(0))";
}

// Shipped data are named by file alone, which keeps the installation's path out of the record. The
// CMB entry appears only when such a row takes part in the fit.
void BaoProbe::add_json(Json& entry) const
{
    entry["data"] = data_.shipped ? shipped_means : data_.source;
    entry["covariance"] = data_.shipped ? shipped_covariance : data_.cov_source;
    if (data_.cmb_rows != 0) {
        const auto last = static_cast<Eigen::Index>(data_.z.size() - 1);
        entry["cmb_acoustic_scale"] = {
            {"data", "theta_star.txt"},
            {"quantity", "DM_over_rs"},
            {"z_star", data_.z.back()},
            {"value", data_.value.back()},
            {"sigma", std::sqrt(data_.covariance(last, last))},
            {"assumption", "standard physics before recombination, so that r_d / r_* = 1.018417"}};
    }
}

namespace {

// D/r_d of one kind (D_M and D_V, or D_H) against z; the CMB's acoustic
// scale at z = 1090, a row of the fit, lies beyond the axis and has a
// panel of its own.
figure::Panel bao_panel(const BaoData& data, std::size_t p, const std::vector<ComparedModel>& rows,
                        bool transverse)
{
    using namespace figures;
    figure::Panel panel = panel_at(
        0.0, transverse ? (data.cmb_rows == 0
                               ? "BAO: D_M/r_d (circles) and D_V/r_d (squares) against z"
                               : "BAO: D_M/r_d (circles) and D_V/r_d (squares) against z; the "
                                 "CMB point (z = 1090) below")
                        : "BAO: D_H/r_d = c/(H r_d) against z");
    // Grows over both kinds of distance, before the other kind is skipped, so that the two panels
    // get the same z range.
    double z_hi = 0.0;
    // The first series takes D_M in one panel and D_H in the other, the second takes D_V. Only the
    // first has a label, so the legend does not name the data twice.
    figure::Series measured[2] = {points("DESI data ± σ", {}, {}, {}),
                                  points("", {}, {}, {}, figure::Marker::square)};
    // Written as a sum because the sizes are unsigned: a subtraction would wrap round if there
    // were fewer rows than cmb_rows.
    for (std::size_t i = 0; i + data.cmb_rows < data.z.size(); ++i) {
        z_hi = std::max(z_hi, data.z[i]);
        const bool dv = data.quantity[i] == BaoQuantity::DV;
        // Skips the kind that the other panel shows: a D_H row when transverse is true, a D_M or
        // D_V row when it is false.
        if ((data.quantity[i] == BaoQuantity::DH) == transverse)
            continue;
        figure::Series& s = measured[dv ? 1 : 0];
        s.x.push_back(data.z[i]);
        s.y.push_back(data.value[i]);
        s.y_error.push_back(
            std::sqrt(data.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i))));
    }
    panel.x = figure::linear_axis("redshift z", 0.0, z_hi);
    // Starts above zero, where D_M would vanish and its distance modulus have no finite logarithm,
    // and runs 5% past the last point.
    const std::vector<double> grid = linear_grid(0.02, z_hi * 1.05);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The fitted nuisance is r_d, so this factor turns Mpc into the D/r_d that was measured;
        // each model has its own.
        const double scale = 1.0 / rows[r].fit.parts[p].nuisance;
        std::vector<double> f;
        rows[r].model->integrand(rows[r].fit.values, grid, f);
        std::vector<double> y;
        if (transverse) {
            // Holds distance moduli until the loop below turns them back into Mpc: mu = 40 at z =
            // 1 gives 10^3 / 2 = 500. The curve is D_M alone, also where D_V points share the
            // panel.
            const std::vector<double> D_M =
                distance_moduli(*rows[r].model, rows[r].fit.values, grid);
            for (std::size_t i = 0; i < grid.size(); ++i)
                // mu = 5 log10((1+z) D_M) + 25, so D_M = 10^((mu - 25)/5) / (1+z).
                y.push_back(portable_math::pow_cr(10.0, (D_M[i] - 25.0) / 5.0) / (grid[i] + 1.0) *
                            scale);
        } else {
            for (std::size_t i = 0; i < grid.size(); ++i)
                y.push_back(f[i] * scale);
        }
        // Drawn without a label, as the names of the models are in the legend of the D_H pull
        // panel.
        panel.series.push_back(curve(rows[r], r, grid, y, false));
    }
    // A kind without any measurement, such as D_V in the D_H panel, adds no series.
    for (figure::Series& s : measured)
        if (!s.x.empty())
            panel.series.push_back(s);
    // Comes last, so that the range takes in the curves and the error bars.
    fit_y(panel, transverse ? "D_M/r_d, D_V/r_d" : "D_H/r_d");
    return panel;
}

// There is nothing to test in the arguments themselves; the files are checked when make() reads
// them.
void check(const ProbeArguments&) {}

std::shared_ptr<const Probe> make(const ProbeArguments& given)
{
    // Without the option the shipped data are used. With it, value 0 is the means file and value 1
    // the covariance, the two that bao_kind() declares.
    if (given.count("--bao") == 0)
        return std::make_shared<BaoProbe>(shipped_bao());
    return std::make_shared<BaoProbe>(
        read_bao(given_value(given, "--bao", 0), given_value(given, "--bao", 1)));
}

}  // namespace

void BaoProbe::add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                          std::vector<figure::Panel>& panels) const
{
    // The whitened residuals of every row, split as the data panels split
    // them: the squares of both pull panels sum to the chi^2.
    const std::vector<std::vector<double>> w = figures::pulls_of(*this, rows);
    // Gives four panels in a fixed order: the data and pulls of D_M and D_V, then those of D_H.
    for (const bool transverse : {true, false}) {
        figure::Panel data_panel = bao_panel(data_, p, rows, transverse);
        std::vector<std::size_t> kept;
        std::vector<double> z;
        for (std::size_t i = 0; i + data_.cmb_rows < data_.z.size(); ++i)
            if ((data_.quantity[i] == BaoQuantity::DH) != transverse) {
                // Keeps the index in the full data set, which pull_data() needs to pick from the
                // whole vectors in w. The test is the same split as in bao_panel().
                kept.push_back(i);
                z.push_back(data_.z[i]);
            }
        // Copied before the panel is moved away, so that the pulls stand under the data on the
        // same z axis.
        const figure::Axis x = data_panel.x;
        panels.push_back(std::move(data_panel));
        // The legend goes with the second pull panel only. Since L mixes correlated rows, a pull
        // is not simply the residual of one point over its σ.
        panels.push_back(figures::pull_panel(
            *this, p, rows, figures::pull_data(w, kept, z),
            transverse
                ? "BAO D_M, D_V: pulls L⁻¹(data − model) against flat LCDM (C = L Lᵀ)"
                : "BAO D_H: pulls, the same whitened residuals (Σ pull² over both panels = χ²)",
            x, !transverse));
    }
    // The CMB point, far beyond the BAO's redshifts: its pull alone.
    for (std::size_t i = data_.z.size() - data_.cmb_rows; i < data_.z.size(); ++i) {
        std::vector<std::string> names;
        std::vector<double> pulls;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Worked out anew for each model, because w holds only residuals; divided by the
            // model's r_d it becomes the D_M/r_d shown beside the name.
            const double D = distances(*rows[r].model, rows[r].fit.values)[i];
            names.push_back(
                formatted("%s: %.2f", rows[r].label.c_str(), D / rows[r].fit.parts[p].nuisance));
            // The whitened residual is data - model: its sign turned, the
            // pull of the model against the measurement, as the axis says.
            pulls.push_back(0.0 - w[r][i]);
        }
        panels.push_back(figures::single_pull_panel(
            key(),
            formatted("CMB acoustic scale: each model's pull against D_M(z = %.0f)/r_d = %.2f "
                      "± %.2f",
                      data_.z[i], data_.value[i],
                      std::sqrt(data_.covariance(static_cast<Eigen::Index>(i),
                                                 static_cast<Eigen::Index>(i)))),
            "beside each name its D_M/r_d, at its best r_d (the BAO's); its pull² is in the BAO's "
            "χ²",
            rows, names, pulls, i));
    }
}

// Ties the command-line option to check() and make(), which have no other way out of this
// namespace. The fields are filled by position, so their order must follow ProbeKind.
const ProbeKind& bao_kind()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ProbeKind kind{
        "bao",
        {{"--bao", 2, false, "--bao MEANS COV",
          "BAO measurements, one a line as 'z value quantity'\n"
          "(DM_over_rs, DH_over_rs, DV_over_rs), and their N x N\n"
          "covariance"}},
        {},
        nullptr,
        check,
        make,
        "1/r_d (BAO, the CMB point's too)",
        true,
        nullptr,
    };
    return kind;
}

}  // namespace dn_probes
