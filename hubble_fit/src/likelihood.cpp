#include "sn_fit/likelihood.hpp"

#include "sn_fit/distance.hpp"

#include "portable_math.hpp"

#include <cmath>
#include <limits>

namespace sn_fit {

namespace {

constexpr double km_per_Mpc = 3.0856775814913673e19;
constexpr double seconds_per_year = 3.15576e7;

// The best scale a of |u - a t|^2 and the chi^2 at it (likelihood.hpp);
// with w, also w = u - a t.
ProbeChi2 profile_scale(const Eigen::VectorXd& u, const Eigen::VectorXd& t, double* w)
{
    const double A = u.dot(u);
    const double B = t.dot(u);
    const double E = t.dot(t);
    const double a = B / E;
    if (w != nullptr)
        Eigen::Map<Eigen::VectorXd>(w, u.size()) = u - a * t;
    return {A - (B * B) / E, a};
}

Eigen::VectorXd vector_of(const std::vector<double>& v)
{
    return Eigen::Map<const Eigen::VectorXd>(v.data(), static_cast<Eigen::Index>(v.size()));
}

}  // namespace

double per_year(double hubble_rate) { return hubble_rate / km_per_Mpc * seconds_per_year; }

ProbeChi2 SupernovaProbe::evaluate(const Model& model, const std::vector<double>& values,
                                   double* w) const
{
    const std::vector<double> mu = distance_moduli(model, values, *data_);
    const Table& table = data_->table();
    Eigen::VectorXd r(static_cast<Eigen::Index>(mu.size()));
    for (std::size_t i = 0; i < mu.size(); ++i)
        r[static_cast<Eigen::Index>(i)] = table.mu[i] - mu[i];
    const Eigen::VectorXd u = data_->whiten(r);
    const Eigen::VectorXd& e = data_->whitened_ones();
    // E = 1^T C^-1 1 is the data set's own, computed once.
    const double A = u.dot(u);
    const double B = e.dot(u);
    const double E = data_->ones_weight();
    const double M = B / E;
    if (w != nullptr)
        Eigen::Map<Eigen::VectorXd>(w, u.size()) = u - M * e;
    return {A - (B * B) / E, M};
}

BaoProbe::BaoProbe(BaoData data) : data_(std::move(data)), grid_(detail::quadrature_grid(data_.z))
{
    const Eigen::LLT<Eigen::MatrixXd> llt(data_.covariance);
    if (llt.info() != Eigen::Success)
        throw InputError(data_.cov_source + ": not positive definite");
    lower_ = llt.matrixL();
    whitened_values_ = lower_.triangularView<Eigen::Lower>().solve(vector_of(data_.value));
}

std::vector<double> BaoProbe::distances(const Model& model, const std::vector<double>& values) const
{
    std::vector<double> f;
    model.integrand(values, grid_.nodes, f);
    const std::vector<double> D_M = detail::cumulative_integrals(grid_, f);
    std::vector<double> D_H;
    model.integrand(values, data_.z, D_H);
    std::vector<double> D(data_.z.size());
    for (std::size_t i = 0; i < D.size(); ++i) {
        switch (data_.quantity[i]) {
            case BaoQuantity::DM:
                D[i] = D_M[i];
                break;
            case BaoQuantity::DH:
                D[i] = D_H[i];
                break;
            case BaoQuantity::DV:
                D[i] = portable_math::pow_cr((data_.z[i] * (D_M[i] * D_M[i])) * D_H[i], 1.0 / 3.0);
                break;
        }
    }
    return D;
}

ProbeChi2 BaoProbe::evaluate(const Model& model, const std::vector<double>& values, double* w) const
{
    const Eigen::VectorXd t =
        lower_.triangularView<Eigen::Lower>().solve(vector_of(distances(model, values)));
    const ProbeChi2 fit = profile_scale(whitened_values_, t, w);
    return {fit.chi2, 1.0 / fit.nuisance};
}

ProbeChi2 ChronometerProbe::evaluate(const Model& model, const std::vector<double>& values,
                                     double* w) const
{
    std::vector<double> H;
    model.hubble_rate(values, data_.z, H);
    const auto n = static_cast<Eigen::Index>(H.size());
    Eigen::VectorXd u(n);
    Eigen::VectorXd t(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto j = static_cast<std::size_t>(i);
        u[i] = data_.H[j] / data_.sigma[j];
        t[i] = H[j] / data_.sigma[j];
    }
    const ProbeChi2 fit = profile_scale(u, t, w);
    std::vector<double> H0;
    model.hubble_rate(values, {0.0}, H0);
    return {fit.chi2, fit.nuisance * H0[0]};
}

double GdotProbe::prediction(const Model& model, const std::vector<double>& values)
{
    std::vector<double> H0;
    model.hubble_rate(values, {0.0}, H0);
    return 0.0 - per_year(H0[0]) * model.log_G_slope(values);
}

ProbeChi2 GdotProbe::evaluate(const Model& model, const std::vector<double>& values,
                              double* w) const
{
    const double pull = (prediction(model, values) - data_.value) / data_.sigma;
    if (w != nullptr)
        w[0] = pull;
    return {pull * pull, std::numeric_limits<double>::quiet_NaN()};
}

Likelihood::Likelihood(std::vector<std::shared_ptr<const Probe>> probes)
    : probes_(std::move(probes))
{
    for (const auto& probe : probes_)
        size_ += probe->size();
}

Likelihood Likelihood::of(const Dataset& data)
{
    // Borrowed: an owner-less shared_ptr that only points.
    return Likelihood({std::make_shared<SupernovaProbe>(
        std::shared_ptr<const Dataset>(std::shared_ptr<const Dataset>(), &data))});
}

std::size_t Likelihood::nuisances() const
{
    std::size_t n = 0;
    for (const auto& probe : probes_)
        n += probe->has_nuisance() ? 1 : 0;
    return n;
}

std::string Likelihood::keys() const
{
    std::string text;
    for (const auto& probe : probes_)
        text += (text.empty() ? "" : "+") + std::string(probe->key());
    return text;
}

std::vector<ProbeChi2> Likelihood::evaluate(const Model& model, const std::vector<double>& values,
                                            double* w) const
{
    std::vector<ProbeChi2> parts;
    std::size_t offset = 0;
    for (const auto& probe : probes_) {
        parts.push_back(probe->evaluate(model, values, w == nullptr ? nullptr : w + offset));
        offset += probe->size();
    }
    return parts;
}

double Likelihood::chi2(const Model& model, const std::vector<double>& values) const
{
    double sum = 0.0;
    for (const ProbeChi2& part : evaluate(model, values))
        sum += part.chi2;
    return sum;
}

}  // namespace sn_fit
