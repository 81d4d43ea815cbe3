#include "dn_probes/fit.hpp"

#include "dn_probes/distance.hpp"
#include "dn_probes/row_chunks.hpp"

#include "portable_math.hpp"

#include <Eigen/SVD>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dn_probes {

namespace {

// u = L^-1 (m - mu): the whitened residuals before M is taken out.
Eigen::VectorXd whitened_residuals(const Model& model, const std::vector<double>& values,
                                   const Dataset& data)
{
    // mu as the supernova probe takes it (Dataset::modulus): the same bits.
    const detail::QuadratureGrid& grid = data.grid();
    std::vector<double> f(grid.nodes.size());
    model.integrand(values, grid.nodes.data(), grid.log_nodes.data(), f.size(), f.data());
    const dn_model::quadrature::Integrals integrals(grid, f.data());
    std::vector<double> comoving;
    std::vector<double> log_ratio;
    // One of the two vectors is filled and the other stays empty, following the same switch that
    // the Dataset uses. The first way interpolates from shared log points, the second takes one
    // integral per row.
    if (data.interpolates_moduli()) {
        log_ratio.resize(grid.log_points.size());
        detail::log_ratios(grid, integrals, log_ratio.data());
    } else {
        comoving.resize(grid.places.size());
        for (std::size_t i = 0; i < comoving.size(); ++i)
            comoving[i] = integrals.at(grid.places[i]);
    }
    const Table& table = data.table();
    Eigen::VectorXd r(static_cast<Eigen::Index>(table.z.size()));
    for (std::size_t i = 0; i < table.z.size(); ++i)
        r[static_cast<Eigen::Index>(i)] =
            table.mu[i] - data.modulus(i, comoving.data(), log_ratio.data());
    // Whitening acts on the full vector because a covariance with off-diagonal terms mixes the
    // rows.
    return data.whiten(r);
}

// The residuals Levenberg-Marquardt sees: every probe's whitened residuals
// with its nuisance profiled out (likelihood.hpp), for the free parameters
// x, the others held at their start values.  Where the model
// gives no finite distances (H^2 < 0, say), every residual is large, so
// that the step is refused.  Their Jacobian is by central differences
// (df).  Each evaluation costs a pass over every row, so the probes' chi^2
// at the last point evaluated is kept (last_parts), and a Jacobian made
// before the minimiser starts can be handed to its first step (keep).
struct ProfiledResiduals {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    // Neither pointer is owned; both objects must outlive the minimisation.
    const Model* model;
    const Likelihood* likelihood;
    std::vector<double> start;  // every parameter
    // Entry j is the position in `start` of the parameter that x[j] holds.
    std::vector<std::size_t> free;
    // Mutable because the call operator is const. It also counts the evaluations made for
    // numerical derivatives.
    mutable int evaluations = 0;

    int inputs() const { return static_cast<int>(free.size()); }
    int values() const { return static_cast<int>(likelihood->size()); }

    // With start {0.3, 70}, free {1} and x = {68} the result is {0.3, 68}.
    std::vector<double> all_values(const Eigen::VectorXd& x) const
    {
        std::vector<double> all = start;
        for (std::size_t j = 0; j < free.size(); ++j)
            all[free[j]] = x[static_cast<Eigen::Index>(j)];
        return all;
    }

    // Whether an evaluation since the last reset found the model undefined.
    mutable bool undefined = false;

    // The point of the last evaluation and its probes' chi^2.
    mutable Eigen::VectorXd last_x;
    mutable std::vector<ProbeChi2> last_parts;

    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& w) const
    {
        w.resize(values());
        evaluate(x, w.data());
        return 0;
    }

    // The residuals at x into w[0..values()-1].
    void evaluate(const Eigen::VectorXd& x, double* w) const
    {
        ++evaluations;
        last_parts = likelihood->evaluate(*model, all_values(x), w);
        last_x = x;
        // Every probe's chi^2 is |w|^2 of its part of w, or A - B^2/E of
        // the u and B that make it: finite only if each of its residuals
        // is.  Only where one is not are the residuals looked through.
        const bool finite =
            std::all_of(last_parts.begin(), last_parts.end(),
                        [](const ProbeChi2& part) { return std::isfinite(part.chi2); });
        Eigen::Map<Eigen::VectorXd> residuals(w, values());
        if (!finite && !residuals.allFinite()) {
            undefined = true;
            residuals.setConstant(1e3);
        }
    }

    // The probes' chi^2 at x, from the last evaluation when it was there.
    std::vector<ProbeChi2> parts_at(const Eigen::VectorXd& x) const
    {
        if (last_x.size() == x.size() && last_x == x)
            return last_parts;
        return likelihood->evaluate(*model, all_values(x));
    }

    // The central differences of MINPACK's fdjac2 as Eigen's NumericalDiff
    // takes them (the same steps and operations, so the same bits), into
    // J (values() x inputs()), one column of residuals beside it instead
    // of two.  The minimiser counts the evaluations returned, 2 a column,
    // a kept Jacobian's included.
    int df(const Eigen::VectorXd& x, Eigen::MatrixXd& J) const
    {
        const int count = 2 * inputs();
        if (kept_x.size() == x.size() && kept_x == x && kept.cols() == inputs()) {
            J.swap(kept);
            kept.resize(0, 0);
            kept_x.resize(0);
            return count;
        }
        const double eps = std::sqrt(std::numeric_limits<double>::epsilon());
        J.resize(values(), inputs());
        Eigen::VectorXd below(values());
        Eigen::VectorXd moved = x;
        for (Eigen::Index j = 0; j < x.size(); ++j) {
            double h = eps * std::fabs(x[j]);
            if (h == 0.0)
                h = eps;
            moved[j] += h;
            evaluate(moved, J.col(j).data());
            moved[j] -= 2 * h;
            evaluate(moved, below.data());
            moved[j] = x[j];
            double* column = J.col(j).data();
            for_each_chunk(
                static_cast<std::size_t>(values()), [&](std::size_t begin, std::size_t end) {
                    for (std::size_t i = begin; i < end; ++i)
                        column[i] = (column[i] - below[static_cast<Eigen::Index>(i)]) / (2 * h);
                });
        }
        return count;
    }

    // J at x, for the first df at x (the minimiser's first step).
    void keep(const Eigen::VectorXd& x, const Eigen::MatrixXd& J)
    {
        kept_x = x;
        kept = J;
    }

private:
    mutable Eigen::VectorXd kept_x;
    mutable Eigen::MatrixXd kept;
};

// For messages: a, b and c become "a, b and c", and two names become "a and b".
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// Throws when J, its columns scaled to relative changes of the parameters'
// start values (the best values may lie near 0 where the start did not),
// has a singular value below 1e-3 of the largest (or of 1): the parameters
// with a large share in such a direction cannot be told apart (or, alone,
// do not change chi^2 at all once M is free).  The central differences'
// rounding leaves such directions near 1e-4; determined ones lie above 0.1
// on the shipped tables.
// The singular values and right vectors are those of R in J P = Q R, as the
// SVD itself reduces a tall matrix first: the QR is made in J's own
// storage (J is consumed), so that no other rows x parameters matrix is
// formed.
void require_identifiable(Eigen::MatrixXd J, const Eigen::VectorXd& scale,
                          const std::vector<std::string>& names, const Model& model)
{
    for (Eigen::Index j = 0; j < J.cols(); ++j)
        J.col(j) *= scale[j] != 0.0 ? std::fabs(scale[j]) : 1.0;
    const Eigen::Index k = J.cols();
    Eigen::MatrixXd R = Eigen::MatrixXd::Zero(k, k);
    Eigen::MatrixXd V;
    {
        const Eigen::ColPivHouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(J);
        const Eigen::Index top = std::min(k, J.rows());
        R.topRows(top) = qr.matrixQR().topRows(top).triangularView<Eigen::Upper>();
        V = qr.colsPermutation();
    }
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(R, Eigen::ComputeThinV);
    V = V * svd.matrixV();
    const Eigen::VectorXd& s = svd.singularValues();
    const double floor = 1e-3 * std::max(s[0], 1.0);
    std::vector<std::string> involved;
    for (Eigen::Index d = 0; d < s.size(); ++d) {
        if (s[d] >= floor && std::isfinite(s[d]))
            continue;
        for (Eigen::Index j = 0; j < J.cols(); ++j) {
            const std::string& name = names[static_cast<std::size_t>(j)];
            if (std::fabs(V(j, d)) > 0.1 &&
                std::find(involved.begin(), involved.end(), name) == involved.end())
                involved.push_back(name);
        }
    }
    if (involved.empty())
        return;
    const std::string head = "the " + model.name() + "'s ";
    if (involved.size() == 1)
        throw InputError(InputError::Subject::free, joined(names),
                         head + involved[0] +
                             " does not change chi^2 once M is free (singular curvature matrix)");
    throw InputError(
        InputError::Subject::free, joined(names),
        head + listed(involved) + " cannot be told apart by the data (singular curvature matrix)");
}

Eigen::MatrixXd jacobian(const ProfiledResiduals& residuals, const Eigen::VectorXd& x)
{
    Eigen::MatrixXd J;
    residuals.df(x, J);
    return J;
}

// chi^2 at the points asked for in one fit: a point asked for again (an
// end of the error bar, by at_domain_edge and then by crossing) is not
// evaluated again.
class Chi2Memo {
public:
    Chi2Memo(const Model& model, const Likelihood& likelihood)
        : model_(model), likelihood_(likelihood)
    {
    }

    double at(const std::vector<double>& values)
    {
        for (const auto& [point, chi2] : known_)
            if (point == values)
                return chi2;
        known_.emplace_back(values, likelihood_.chi2(model_, values));
        return known_.back().second;
    }

private:
    const Model& model_;
    const Likelihood& likelihood_;
    std::vector<std::pair<std::vector<double>, double>> known_;
};

// Levenberg-Marquardt from x, which it leaves at the minimum; whether it
// converged.  Its rows x parameters matrices are freed on return.
bool minimised(ProfiledResiduals& residuals, Eigen::VectorXd& x, int max_evaluations)
{
    Eigen::LevenbergMarquardt<ProfiledResiduals> minimiser(residuals);
    minimiser.parameters.maxfev = max_evaluations;
    const auto status = minimiser.minimize(x);
    using namespace Eigen::LevenbergMarquardtSpace;
    return status == RelativeReductionTooSmall || status == RelativeErrorTooSmall ||
           status == RelativeErrorAndReductionTooSmall || status == CosinusTooSmall ||
           status == FtolTooSmall || status == XtolTooSmall || status == GtolTooSmall;
}

// The root of f between a and b, where f(a) <= 0 < f(b) (fa and fb), to
// within `tolerance`: Brent's method (inverse quadratic and secant steps,
// bisection where they would not shrink the bracket fast enough), which
// ends, as bisection would, once the root is bracketed within tolerance;
// at most 200 evaluations of f.  Our own: Eigen, the project's numerical
// library, has no root finder, and this one takes the bracket and its two
// values that the search for it has already computed.
template <typename F>
double brent_root(F&& f, double a, double fa, double b, double fb, double tolerance)
{
    double c = a;
    double fc = fa;
    double d = b - a;
    double e = d;
    const double least = 0.5 * tolerance;
    for (int i = 0; i < 200; ++i) {
        if ((fb > 0.0) == (fc > 0.0)) {
            c = a;
            fc = fa;
            d = b - a;
            e = d;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double half = 0.5 * (c - b);
        if (std::fabs(half) <= least || fb == 0.0)
            return b;
        if (std::fabs(e) >= least && std::fabs(fa) > std::fabs(fb)) {
            // p / q: the secant step from a and b, or the inverse
            // quadratic one through a, b and c.
            const double s = fb / fa;
            double p = 0.0;
            double q = 0.0;
            if (a == c) {
                p = 2.0 * half * s;
                q = 1.0 - s;
            } else {
                const double r = fb / fc;
                const double t = fa / fc;
                p = s * (2.0 * half * t * (t - r) - (b - a) * (r - 1.0));
                q = (t - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < std::min(3.0 * half * q - std::fabs(least * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = half;
                e = d;
            }
        } else {
            d = half;
            e = d;
        }
        a = b;
        fa = fb;
        const double next = b + (std::fabs(d) > least ? d : std::copysign(least, half));
        if (next == b)
            return b;  // the bracket is as narrow as the numbers allow
        b = next;
        fb = f(b);
    }
    return b;
}

// Where chi^2 - chi2_min crosses 1 on the side of `direction` (+1 or -1) of
// the one free parameter, by doubling steps of sigma, then brent_root to
// 1e-12 sigma; NaN when no crossing lies within 2^20 sigma.
double crossing(std::vector<double> values, std::size_t index, Chi2Memo& memo, double chi2_min,
                double sigma, double direction)
{
    const double best = values[index];
    auto rise = [&](double at) {
        values[index] = at;
        return memo.at(values) - chi2_min - 1.0;
    };
    double inside = best;
    double inside_rise = -1.0;  // chi^2 is chi2_min at the minimum
    double step = sigma;
    double outside = best + direction * step;
    double outside_rise = rise(outside);
    for (int i = 0; !(outside_rise > 0.0); ++i) {
        if (i == 20)
            return std::numeric_limits<double>::quiet_NaN();
        inside = outside;
        inside_rise = outside_rise;
        step *= 2.0;
        outside = best + direction * step;
        outside_rise = rise(outside);
    }
    return brent_root(rise, inside, inside_rise, outside, outside_rise, 1e-12 * sigma);
}

// The probes' chi^2 and nuisances, their sum, and M where the supernovae
// are the first probe.
void set_chi2(FitResult& result, std::vector<ProbeChi2> parts)
{
    // result.probes must be set before this call, because the choice of M below reads it.
    result.parts = std::move(parts);
    result.chi2 = 0.0;
    for (const ProbeChi2& part : result.parts)
        result.chi2 += part.chi2;
    result.M = result.probes.compare(0, 2, "sn") == 0 ? result.parts.front().nuisance
                                                      : std::numeric_limits<double>::quiet_NaN();
}

// Needs chi2, n and k in place, with n above k. For chi2 = 40, n = 40 and k = 2 it gives about
// 1.05 per degree of freedom, AIC 44 and BIC about 47.4.
void fill_scores(FitResult& result)
{
    const auto n = static_cast<double>(result.n);
    const auto k = static_cast<double>(result.k);
    result.chi2_per_dof = result.chi2 / (n - k);
    result.aic = result.chi2 + 2.0 * k;
    result.bic = result.chi2 + k * portable_math::log_cr(n);
}

// The causes a fit cannot start from, named before any evaluation: a name
// given twice, a start of the wrong length or holding a value that is not
// finite, and start values at which the model gives no finite distance.
void check_start(const Model& model, const std::vector<std::string>& free,
                 const std::vector<double>& start, const Likelihood& likelihood)
{
    for (std::size_t j = 0; j < free.size(); ++j)
        for (std::size_t k = 0; k < j; ++k)
            if (free[j] == free[k])
                throw InputError(InputError::Subject::free, joined(free),
                                 free[j] + " is named twice");
    const std::vector<std::string>& names = model.parameter_names();
    if (start.size() != names.size())
        throw InputError("the start values hold " + std::to_string(start.size()) +
                         " values for the " + std::to_string(names.size()) + " parameters of the " +
                         model.name());
    for (std::size_t i = 0; i < start.size(); ++i)
        if (!std::isfinite(start[i]))
            throw InputError("the " + model.name() + "'s start value of " + names[i] +
                             " is not a finite number (" + std::to_string(start[i]) + ")");
    for (const auto& probe : likelihood.probes())
        probe->check_start(model, start);
}

// Whether the model is undefined (chi^2 not finite) one error bar to either
// side of the minimum along any free parameter, or the error bar itself is
// not finite.
bool at_domain_edge(Chi2Memo& memo, const std::vector<double>& best,
                    const std::vector<std::size_t>& free, const Eigen::VectorXd& sigma)
{
    for (std::size_t j = 0; j < free.size(); ++j) {
        const double step = sigma[static_cast<Eigen::Index>(j)];
        if (!std::isfinite(step))
            return true;
        for (const double side : {-1.0, 1.0}) {
            std::vector<double> values = best;
            values[free[j]] += side * step;
            if (!std::isfinite(memo.at(values)))
                return true;
        }
    }
    return false;
}

}  // namespace

double defined_chi2(double chi2)
{
    return std::isnan(chi2) ? std::numeric_limits<double>::infinity() : chi2;
}

Chi2 chi2(const Model& model, const std::vector<double>& values, const Dataset& data)
{
    const Eigen::VectorXd u = whitened_residuals(model, values, data);
    const Eigen::VectorXd& e = data.whitened_ones();
    const double A = u.dot(u);
    const double B = e.dot(u);
    const double E = data.ones_weight();
    return {defined_chi2(A - (B * B) / E), B / E};
}

// Holds M fixed instead of solving for it. At M = B / E it agrees with chi2 up to rounding, and
// elsewhere it is larger.
double chi2_at_M(const Model& model, const std::vector<double>& values, const Dataset& data,
                 double M)
{
    const Eigen::VectorXd u = whitened_residuals(model, values, data);
    const Eigen::VectorXd w = u - M * data.whitened_ones();
    return w.dot(w);
}

FitResult fit(const Model& model, const std::vector<std::string>& free, const Dataset& data,
              std::vector<double> start, int max_evaluations)
{
    // The temporary Likelihood lives until the inner fit has returned, which covers the pointer to
    // it kept in the residuals.
    return fit(model, free, Likelihood::of(data), std::move(start), max_evaluations);
}

FitResult fit(const Model& model, const std::vector<std::string>& free,
              const Likelihood& likelihood, std::vector<double> start, int max_evaluations)
{
    if (start.empty())
        start = model.stored_values();
    check_start(model, free, start, likelihood);
    FitResult result;
    result.model = model.name();
    result.probes = likelihood.keys();
    result.n = likelihood.size();
    result.k = free.size() + likelihood.nuisances();
    if (result.n <= result.k)
        throw InputError((likelihood.probes().size() == 1 ? likelihood.probes()[0]->source()
                                                          : likelihood.keys()) +
                         ": too few rows (" + std::to_string(result.n) + ") to fit " +
                         std::to_string(result.k) + " parameters");
    if (free.empty()) {
        result.values = start;
        set_chi2(result, likelihood.evaluate(model, start));
        result.evaluations = 1;
        fill_scores(result);
        return result;
    }

    ProfiledResiduals residuals;
    residuals.model = &model;
    residuals.likelihood = &likelihood;
    residuals.start = start;
    Eigen::VectorXd x(static_cast<Eigen::Index>(free.size()));
    for (std::size_t j = 0; j < free.size(); ++j) {
        residuals.free.push_back(parameter_index(model, free[j]));
        x[static_cast<Eigen::Index>(j)] = start[residuals.free.back()];
    }
    const Eigen::VectorXd scale = x;
    {
        Eigen::MatrixXd J = jacobian(residuals, x);
        residuals.keep(x, J);
        require_identifiable(std::move(J), scale, free, model);
    }

    const bool converged = minimised(residuals, x, max_evaluations);
    result.values = residuals.all_values(x);
    set_chi2(result, residuals.parts_at(x));
    if (!converged || !std::isfinite(result.chi2) || !x.allFinite())
        throw InputError("the fit of the " + model.name() + " with --free " + joined(free) +
                         " did not converge (" + std::to_string(residuals.evaluations) +
                         " evaluations)");
    // The curvature's differences step to either side of the minimum.
    residuals.undefined = false;
    Eigen::MatrixXd J = jacobian(residuals, x);
    const Eigen::MatrixXd curvature = J.transpose() * J;
    const Eigen::MatrixXd covariance =
        curvature.ldlt().solve(Eigen::MatrixXd::Identity(curvature.rows(), curvature.cols()));
    result.evaluations = residuals.evaluations;
    Chi2Memo memo(model, likelihood);
    if (residuals.undefined ||
        at_domain_edge(memo, result.values, residuals.free, covariance.diagonal().cwiseSqrt())) {
        // A minimum where the model ends: the curvature there is no error bar.
        result.domain_edge = "the " + model.name() +
                             " is undefined (H^2 <= 0 at a redshift the data need) within an "
                             "error bar of " +
                             listed(free) + ": the fit stopped at the edge of its domain";
        const double none = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t j = 0; j < free.size(); ++j)
            result.free.push_back({free[j], x[static_cast<Eigen::Index>(j)], none, none, none});
        fill_scores(result);
        return result;
    }
    require_identifiable(std::move(J), scale, free, model);

    for (Eigen::Index i = 0; i < covariance.rows(); ++i)
        for (Eigen::Index j = 0; j < covariance.cols(); ++j)
            result.covariance.push_back(covariance(i, j));
    for (std::size_t j = 0; j < free.size(); ++j) {
        const auto jj = static_cast<Eigen::Index>(j);
        Estimate estimate{free[j], x[jj], std::sqrt(covariance(jj, jj)),
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::quiet_NaN()};
        if (free.size() == 1) {
            const std::size_t index = residuals.free[0];
            estimate.lower =
                crossing(result.values, index, memo, result.chi2, estimate.error, -1.0);
            estimate.upper = crossing(result.values, index, memo, result.chi2, estimate.error, 1.0);
        }
        result.free.push_back(estimate);
    }
    fill_scores(result);
    return result;
}

std::vector<std::string> constrained_names(const Model& model, const std::vector<std::string>& free,
                                           const Likelihood& likelihood, std::vector<double> start)
{
    if (free.empty())
        return {};
    if (start.empty())
        start = model.stored_values();
    ProfiledResiduals residuals;
    residuals.model = &model;
    residuals.likelihood = &likelihood;
    residuals.start = start;
    Eigen::VectorXd x(static_cast<Eigen::Index>(free.size()));
    for (std::size_t j = 0; j < free.size(); ++j) {
        residuals.free.push_back(parameter_index(model, free[j]));
        x[static_cast<Eigen::Index>(j)] = start[residuals.free.back()];
    }
    const Eigen::MatrixXd J = jacobian(residuals, x);
    std::vector<std::string> kept;
    for (std::size_t j = 0; j < free.size(); ++j)
        if (!J.col(static_cast<Eigen::Index>(j)).isZero(0.0))
            kept.push_back(free[j]);
    return kept;
}

// A positive difference favours the reference and a negative one the model: 7.5 reads as strong
// evidence for the reference, -12 as very strong for the model. The limits 2, 6 and 10 belong to
// the stronger class.
std::string evidence_reading(double delta_bic, const std::string& reference_name,
                             const std::string& model_name)
{
    const double size = std::fabs(delta_bic);
    // Negated so that NaN lands here as well and gets its own wording.
    if (!(size >= 2.0))
        return std::isnan(delta_bic) ? "no reading" : "no preference worth more than a mention";
    const std::string favoured = delta_bic > 0.0 ? reference_name : model_name;
    const char* strength = size < 6.0 ? "positive" : size < 10.0 ? "strong" : "very strong";
    return std::string(strength) + " evidence for " + favoured;
}

}  // namespace dn_probes
