/*
 * Fits a Gaussian data vector that mixes distances, moduli, expansion rates and Gdot/G under one
 * covariance. Files are read and joined into one DataVector, which the DataVectorProbe constructor
 * validates, factorises and indexes. Distances share a free 1/r_d, mu rows a free offset and H
 * rows a free scale, while H_abs and Gdot_over_G rows stay absolute. These nuisances enter
 * linearly, so evaluate_with solves for them in closed form after whitening. The constructor,
 * demands() and evaluate_with share one indexing of the model values and must agree on its order.
 */
#include "dn_probes/probes/data_vector.hpp"

#include "dn_probes/dataset.hpp"
#include "dn_probes/distance.hpp"
#include "dn_probes/probe_outputs.hpp"
#include "dn_probes/probes/bao.hpp"
#include "dn_probes/probes/gdot.hpp"

#include "../probe_files.hpp"

#include <Eigen/Cholesky>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace dn_probes {

namespace {

using detail::where;

// The table serves both directions, name to quantity and back, and its order is the order of the
// counts in data_line. A new quantity also needs its place in quantity_list, the needs_ predicates
// and the switch in evaluate_with.
constexpr std::array<std::pair<const char*, DataQuantity>, 7> quantities = {{
    {"DM_over_rs", DataQuantity::DM_over_rs},
    {"DH_over_rs", DataQuantity::DH_over_rs},
    {"DV_over_rs", DataQuantity::DV_over_rs},
    {"mu", DataQuantity::mu},
    {"H", DataQuantity::H},
    {"H_abs", DataQuantity::H_abs},
    {"Gdot_over_G", DataQuantity::Gdot_over_G},
}};

constexpr const char* means_format =
    "rows 'z value quantity', whitespace- or comma-separated, a header row or not";

void read_rows(const std::string& means_path, DataVector& data);

constexpr const char* quantity_list =
    "DM_over_rs, DH_over_rs, DV_over_rs, mu, H, H_abs or Gdot_over_G";

bool is_distance(DataQuantity q)
{
    return q == DataQuantity::DM_over_rs || q == DataQuantity::DH_over_rs ||
           q == DataQuantity::DV_over_rs;
}

// Whatever is neither DM nor DH comes out as DV, so call this only where is_distance holds.
BaoQuantity bao_quantity(DataQuantity q)
{
    return q == DataQuantity::DM_over_rs   ? BaoQuantity::DM
           : q == DataQuantity::DH_over_rs ? BaoQuantity::DH
                                           : BaoQuantity::DV;
}

// DV is in this list and in needs_ratio, as it takes both model values. The constructor and
// demands() both go by these predicates, which keeps their counts in step.
bool needs_comoving(DataQuantity q)
{
    return q == DataQuantity::DM_over_rs || q == DataQuantity::DV_over_rs || q == DataQuantity::mu;
}

bool needs_ratio(DataQuantity q)
{
    return q == DataQuantity::DH_over_rs || q == DataQuantity::DV_over_rs;
}

// Gdot_over_G is left out although it needs H(0): that rate is requested once for the whole probe,
// not per row.
bool needs_rate(DataQuantity q) { return q == DataQuantity::H || q == DataQuantity::H_abs; }

// "at: reason" unless z lies in the quantity's range: today for Gdot/G,
// the distances' domain for every other.
void check_row_redshift(DataQuantity q, double z, const std::string& at)
{
    if (q == DataQuantity::Gdot_over_G) {
        if (z != 0.0)
            throw InputError(at + "Gdot_over_G is today's: z must be 0, not " +
                             detail::shortest(z));
        return;
    }
    if (!in_redshift_domain(z))
        throw InputError(at + "z must lie in (0, 1100], not " + detail::shortest(z));
}

}  // namespace

const char* data_quantity_name(DataQuantity quantity)
{
    for (const auto& [name, q] : quantities)
        if (q == quantity)
            return name;
    return "?";
}

std::optional<DataQuantity> data_quantity_named(const std::string& name)
{
    for (const auto& [text, q] : quantities)
        if (name == text)
            return q;
    return std::nullopt;
}

DataVector read_data_vector(const std::string& means_path, const std::string& covariance_path)
{
    DataVector data;
    data.sources = {means_path};
    data.cov_sources = {covariance_path};
    detail::naming_format(means_format, [&] { read_rows(means_path, data); });
    // The number of rows just read fixes the size expected of the matrix, so the means must be
    // read first.
    data.covariance = detail::read_square(covariance_path, data.z.size());
    return data;
}

namespace {

void read_rows(const std::string& means_path, DataVector& data)
{
    for (const detail::Row& row : detail::data_rows(means_path, detail::Header::may_lead)) {
        // This check comes before the lookup because fields[2] is read next.
        if (row.fields.size() < 3)
            throw InputError(where(means_path, row.line) + "too few columns (" +
                             std::to_string(row.fields.size()) + "), expected z value quantity");
        const std::optional<DataQuantity> quantity = data_quantity_named(row.fields[2]);
        if (!quantity)
            throw InputError(where(means_path, row.line) + "unknown quantity '" +
                             detail::printable(row.fields[2]) + "' (expected " + quantity_list +
                             ")");
        detail::require_columns(row, 3, means_path);
        const double z = detail::number_at(row, 0, "z", means_path);
        check_row_redshift(*quantity, z, where(means_path, row.line));
        data.z.push_back(z);
        data.value.push_back(detail::number_at(row, 1, "value", means_path));
        data.quantity.push_back(*quantity);
    }
}

}  // namespace

// Builds a block-diagonal covariance, so values from different files are taken as uncorrelated.
// Parts of 3 and 2 rows give a 5 x 5 matrix with the second block starting at (3, 3). The rows are
// appended in the same order as the blocks, which keeps row i of the vectors on row i of the
// matrix.
DataVector joined(const std::vector<DataVector>& parts)
{
    DataVector all;
    Eigen::Index n = 0;
    for (const DataVector& part : parts)
        n += part.covariance.rows();
    all.covariance = Eigen::MatrixXd::Zero(n, n);
    Eigen::Index at = 0;
    for (const DataVector& part : parts) {
        all.sources.insert(all.sources.end(), part.sources.begin(), part.sources.end());
        all.cov_sources.insert(all.cov_sources.end(), part.cov_sources.begin(),
                               part.cov_sources.end());
        all.z.insert(all.z.end(), part.z.begin(), part.z.end());
        all.value.insert(all.value.end(), part.value.begin(), part.value.end());
        all.quantity.insert(all.quantity.end(), part.quantity.begin(), part.quantity.end());
        const Eigen::Index size = part.covariance.rows();
        all.covariance.block(at, at, size, size) = part.covariance;
        at += size;
    }
    return all;
}

// Checks the data first, then factorises the covariance, then plans where each row finds its model
// values and its nuisance. The later methods rely on these checks and do not repeat them.
DataVectorProbe::DataVectorProbe(DataVector data) : data_(std::move(data))
{
    if (data_.sources.empty())
        data_.sources = {"arrays"};
    if (data_.cov_sources.empty())
        data_.cov_sources = {"arrays"};
    const std::string at = data_.sources.front() + ": ";
    const std::size_t n = data_.z.size();
    if (n == 0 || data_.value.size() != n || data_.quantity.size() != n)
        throw InputError(at + "z, values and quantities must be of one length, at least 1 (" +
                         std::to_string(n) + ", " + std::to_string(data_.value.size()) + ", " +
                         std::to_string(data_.quantity.size()) + ")");
    const auto size = static_cast<Eigen::Index>(n);
    if (data_.covariance.rows() != size || data_.covariance.cols() != size)
        throw InputError(data_.cov_sources.front() + ": the covariance must be " +
                         std::to_string(n) + " x " + std::to_string(n));
    for (std::size_t i = 0; i < n; ++i) {
        check_row_redshift(data_.quantity[i], data_.z[i],
                           at + "row " + std::to_string(i + 1) + ": ");
        if (!std::isfinite(data_.value[i]))
            throw InputError(at + "row " + std::to_string(i + 1) + ": the value is not finite");
    }
    if (!data_.covariance.allFinite())
        throw InputError(data_.cov_sources.front() +
                         ": the covariance holds a value that is "
                         "not finite");
    // Symmetry is checked first because the Cholesky factorisation reads only the lower triangle
    // and would not notice a differing upper one.
    detail::check_symmetric(data_.covariance, data_.cov_sources.front());
    const Eigen::LLT<Eigen::MatrixXd> llt(data_.covariance);
    if (llt.info() != Eigen::Success)
        throw InputError(data_.cov_sources.front() + ": not positive definite");
    // The tolerance of 0 means that a single nonzero off-diagonal entry selects the full factor.
    // Only one of sigma_ and lower_ is filled, and whiten tells the cases apart by whether sigma_
    // is empty.
    const bool diagonal = data_.covariance.isDiagonal(0.0);
    if (diagonal)
        for (Eigen::Index i = 0; i < size; ++i)
            sigma_.push_back(std::sqrt(data_.covariance(i, i)));
    else
        lower_ = llt.matrixL();

    // Each counter numbers the requests of one kind. Rows DM_over_rs, DV_over_rs, H get comoving
    // indices 0 and 1, ratio index 0 for the second row and rate index 0 for the third. A row that
    // needs no such value stores 0, which evaluate_with does not use.
    std::size_t comoving = 0, ratio = 0, rate = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const DataQuantity q = data_.quantity[i];
        comoving_.push_back(needs_comoving(q) ? comoving++ : 0);
        ratio_.push_back(needs_ratio(q) ? ratio++ : 0);
        rate_.push_back(needs_rate(q) ? rate++ : 0);
        // H_abs does not set the flag: it is compared with the model's rate as it stands, while H
        // needs H(0) to report H0 and Gdot_over_G needs it for its prediction.
        needs_rate_today_ =
            needs_rate_today_ || q == DataQuantity::H || q == DataQuantity::Gdot_over_G;
        const std::optional<Group> group =
            is_distance(q)          ? std::optional<Group>(Group::distance)
            : q == DataQuantity::mu ? std::optional<Group>(Group::offset)
            : q == DataQuantity::H  ? std::optional<Group>(Group::rate)
                                    : std::nullopt;
        // Groups are numbered by first appearance, and -1 marks a row with no nuisance. Rows mu,
        // DM_over_rs, mu, H_abs give 0, 1, 0, -1 with the groups offset, distance. The number is
        // also the row's column in the template matrix.
        int index = -1;
        if (group) {
            for (std::size_t g = 0; g < groups_.size(); ++g)
                if (groups_[g] == *group)
                    index = static_cast<int>(g);
            if (index < 0) {
                index = static_cast<int>(groups_.size());
                groups_.push_back(*group);
            }
        }
        group_of_.push_back(index);
    }
    // H(0) follows the per-row rates, so their count is its index; with two H rows it is 2. It is
    // used only when needs_rate_today_ is set.
    today_ = rate;
}

// Only the first group's nuisance is described, matching the one evaluate_with returns. The row
// order therefore decides which is reported: a vector starting with mu reports the offset even if
// distances follow.
Nuisance DataVectorProbe::nuisance() const
{
    if (groups_.empty())
        return {};
    switch (groups_.front()) {
        case Group::distance:
            return {"r_d", "Mpc", "r_d [Mpc]", "%9.2f"};
        case Group::offset:
            return {"offset", "mag", "offset", "%9.4f"};
        case Group::rate:
            break;
    }
    return {"H0", "km/s/Mpc", "H0", "%9.2f"};
}

// Walks the rows in the constructor's order with the same predicates, so the k-th value pushed
// here is the one the constructor numbered k. Skipping or merging equal redshifts here alone would
// shift the later indices.
Demands DataVectorProbe::demands() const
{
    Demands d;
    for (std::size_t i = 0; i < data_.z.size(); ++i) {
        const DataQuantity q = data_.quantity[i];
        if (needs_comoving(q))
            d.comoving_z.push_back(data_.z[i]);
        if (needs_ratio(q))
            d.ratio_z.push_back(data_.z[i]);
        if (needs_rate(q))
            d.rate_z.push_back(data_.z[i]);
    }
    if (needs_rate_today_)
        d.rate_z.push_back(0.0);
    return d;
}

// Applies the inverse of the covariance's Cholesky factor, after which the errors are independent
// with unit variance. For a diagonal covariance that factor is just the sigmas: a variance of 9
// turns a residual of 6 into 2.
Eigen::VectorXd DataVectorProbe::whiten(const Eigen::VectorXd& v) const
{
    if (sigma_.empty())
        return detail::forward_substituted(lower_, v);
    Eigen::VectorXd u(v.size());
    for (Eigen::Index i = 0; i < v.size(); ++i)
        u[i] = v[i] / sigma_[static_cast<std::size_t>(i)];
    return u;
}

// Writes the data as a fixed model part plus T times the nuisances, whitens both sides and
// minimises the squared residual. If w is given, it receives the whitened residuals, data minus
// model, one per row.
ProbeChi2 DataVectorProbe::evaluate_with(const Model& model, const std::vector<double>& values,
                                         const ModelValues& at, double* w) const
{
    const std::size_t n = data_.z.size();
    const double rate_today = needs_rate_today_ ? at.rate[today_] : 0.0;
    // r: the data less the model's part no nuisance scales; T: each
    // nuisance's template.
    Eigen::VectorXd r(static_cast<Eigen::Index>(n));
    // Starting from zero matters: a row has at most one nonzero entry, in its own group's column,
    // and H_abs and Gdot_over_G rows have none.
    Eigen::MatrixXd T = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(n),
                                              static_cast<Eigen::Index>(groups_.size()));
    for (std::size_t i = 0; i < n; ++i) {
        const auto row = static_cast<Eigen::Index>(i);
        const double y = data_.value[i];
        const DataQuantity q = data_.quantity[i];
        double scaled = 0.0;
        switch (q) {
            case DataQuantity::DM_over_rs:
            case DataQuantity::DH_over_rs:
            case DataQuantity::DV_over_rs:
                r[row] = y;
                // The template is the bare distance, so the coefficient fitted to it is 1/r_d. A
                // zero is passed for a model value that the quantity does not demand.
                scaled = bao_distance(bao_quantity(q), data_.z[i],
                                      needs_comoving(q) ? at.comoving[comoving_[i]] : 0.0,
                                      needs_ratio(q) ? at.ratio[ratio_[i]] : 0.0);
                break;
            case DataQuantity::mu:
                // The modulus is known up to an additive constant, so it is subtracted here and
                // the template of the offset is 1.
                r[row] = y - modulus_of(at.comoving[comoving_[i]], data_.z[i]);
                scaled = 1.0;
                break;
            case DataQuantity::H:
                r[row] = y;
                scaled = at.rate[rate_[i]];
                break;
            case DataQuantity::H_abs:
                r[row] = y - at.rate[rate_[i]];
                break;
            case DataQuantity::Gdot_over_G:
                // Uses the H(0) already computed for this evaluation instead of asking the model
                // for it again.
                r[row] = y - GdotProbe::prediction(model, values, rate_today);
                break;
        }
        if (group_of_[i] >= 0)
            T(row, group_of_[i]) = scaled;
    }
    const Eigen::VectorXd u = whiten(r);
    if (groups_.empty()) {
        if (w != nullptr)
            Eigen::Map<Eigen::VectorXd>(w, u.size()) = u;
        // With nothing to fit, chi2 is the plain sum of squares, and NaN marks the absent
        // nuisance.
        return {u.dot(u), std::numeric_limits<double>::quiet_NaN()};
    }
    double chi2 = 0.0;
    double first = 0.0;
    if (groups_.size() == 1) {
        const ProbeChi2 fit = detail::profile_scale(u, whiten(T.col(0)), w);
        chi2 = fit.chi2;
        first = fit.nuisance;
    } else {
        Eigen::MatrixXd t(T.rows(), T.cols());
        // The templates must be whitened like the data. With a full covariance this mixes rows of
        // different groups, so the nuisances have to be solved together, not group by group.
        for (Eigen::Index k = 0; k < T.cols(); ++k)
            t.col(k) = whiten(T.col(k));
        // Solves the normal equations (tᵀt) a = tᵀu, which gives one coefficient per group in the
        // order of groups_.
        const Eigen::VectorXd a = (t.transpose() * t).ldlt().solve(t.transpose() * u);
        const Eigen::VectorXd residual = u - t * a;
        if (w != nullptr)
            Eigen::Map<Eigen::VectorXd>(w, u.size()) = residual;
        chi2 = residual.dot(residual);
        first = a[0];
    }
    switch (groups_.front()) {
        case Group::distance:
            // The fitted coefficient is 1/r_d, so it is inverted for the report: 0.0068 per Mpc
            // becomes 147.1 Mpc.
            return {chi2, 1.0 / first};
        case Group::offset:
            return {chi2, first};
        case Group::rate:
            break;
    }
    // The rate group's coefficient is a scale on the model's H, turned into H0 by the model's own
    // H(0). The group has at least one H row, so rate_today was filled above.
    return {chi2, first * rate_today};
}

std::string DataVectorProbe::data_line() const
{
    std::string counts;
    for (const auto& [name, q] : quantities) {
        std::size_t count = 0;
        for (const DataQuantity row : data_.quantity)
            count += row == q ? 1 : 0;
        // Quantities with no rows are left out, giving for example "2 DM_over_rs, 1 mu".
        if (count > 0)
            counts += (counts.empty() ? "" : ", ") + std::to_string(count) + " " + name;
    }
    std::string files;
    for (std::size_t f = 0; f < data_.sources.size(); ++f)
        files += (f == 0 ? "" : "; ") + data_.sources[f] + " with the covariance " +
                 data_.cov_sources[f];
    return formatted("  data  %zu values (%s) from %s\n", data_.z.size(), counts.c_str(),
                     files.c_str());
}

std::string DataVectorProbe::heading() const
{
    // Indexed by the integer value of Group, so the names must stay in the enumerators' order:
    // distance, offset, rate.
    static constexpr const char* names[] = {"1/r_d", "the offset of mu", "the scale of H"};
    std::string nuisances;
    for (const Group g : groups_)
        nuisances += (nuisances.empty() ? "" : ", ") + std::string(names[static_cast<int>(g)]);
    return "Data vector alone (" +
           (nuisances.empty() ? std::string("no nuisance") : nuisances + " free, in closed form") +
           ")";
}

void DataVectorProbe::add_json(Json& entry) const
{
    entry["data"] = data_.sources;
    entry["covariance"] = data_.cov_sources;
    Json rows = Json::array();
    for (std::size_t i = 0; i < data_.z.size(); ++i)
        rows.push_back({{"z", data_.z[i]},
                        {"value", data_.value[i]},
                        {"quantity", data_quantity_name(data_.quantity[i])}});
    entry["rows"] = rows;
}

// The pulls, the whitened residuals row by row, against flat LCDM (each
// model at its best nuisances).
void DataVectorProbe::add_panels(const std::vector<ComparedModel>& rows, std::size_t p,
                                 std::vector<figure::Panel>& panels) const
{
    using namespace figures;
    const std::size_t n = data_.z.size();
    std::vector<std::size_t> all(n);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        all[i] = i;
        // Rows are numbered from 1, as in the constructor's messages. The axis from 0 to n + 1
        // leaves one step free at either end.
        x[i] = static_cast<double>(i + 1);
    }
    panels.push_back(pull_panel(
        *this, p, rows, pull_data(pulls_of(*this, rows), all, x),
        "data vector: whitened residuals L⁻¹(data − model), row by row, against flat LCDM",
        figure::linear_axis("row", 0.0, static_cast<double>(n + 1)), true));
}

namespace {

void check(const ProbeArguments&) {}

std::shared_ptr<const Probe> make(const ProbeArguments& given)
{
    const auto files = given.find("--data");
    if (files == given.end())
        throw InputError("--probes data needs --data MEANS COV");
    std::vector<DataVector> parts;
    // The values of repeated --data options are taken in pairs, means then covariance: four values
    // give two parts, joined in that order.
    for (std::size_t k = 0; k + 1 < files->second.size(); k += 2)
        parts.push_back(read_data_vector(files->second[k], files->second[k + 1]));
    return std::make_shared<DataVectorProbe>(joined(parts));
}

}  // namespace

const ProbeKind& data_vector_kind()
{
    static const ProbeKind kind{
        "data",
        {{"--data", 2, true, "--data MEANS COV",
          "a Gaussian data vector, one value a line as 'z value\n"
          "quantity' (DM_over_rs, DH_over_rs, DV_over_rs: D/r_d, one\n"
          "1/r_d free; mu: an offset free; H: its scale free; H_abs,\n"
          "Gdot_over_G at z = 0: absolute), and its N x N covariance;\n"
          "repeatable, the files joined into one probe"}},
        {},
        nullptr,
        check,
        make,
        nullptr,
        true,
        nullptr,
        false,
    };
    return kind;
}

}  // namespace dn_probes
