#include "dn_probes/likelihood.hpp"

#include "dn_probes/fit.hpp"

#include "dn_probes/probes/supernovae.hpp"

#include "portable_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <thread>

namespace dn_probes {

namespace {

constexpr double km_per_Mpc = 3.0856775814913673e19;
constexpr double seconds_per_year = 3.15576e7;

}  // namespace

namespace detail {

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

namespace {

// x_i = (x_i - first_i x_j) - second_i x_k for i in [begin, n), four rows at
// a time where the processor has room for them: each row's operations and
// their order are those of the plain loop, so the bits are too.
using Lanes = double __attribute__((vector_size(32)));

inline __attribute__((always_inline)) void take_two_columns(double* x, const double* first,
                                                            const double* second, double x_j,
                                                            double x_k, std::size_t begin,
                                                            std::size_t n)
{
    std::size_t i = begin;
    for (; i + 4 <= n; i += 4) {
        Lanes row;
        Lanes a;
        Lanes b;
        std::memcpy(&row, x + i, sizeof row);
        std::memcpy(&a, first + i, sizeof a);
        std::memcpy(&b, second + i, sizeof b);
        row = (row - a * x_j) - b * x_k;
        std::memcpy(x + i, &row, sizeof row);
    }
    for (; i < n; ++i)
        x[i] = (x[i] - first[i] * x_j) - second[i] * x_k;
}

void take_two_columns_plain(double* x, const double* first, const double* second, double x_j,
                            double x_k, std::size_t begin, std::size_t n)
{
    take_two_columns(x, first, second, x_j, x_k, begin, n);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void take_two_columns_avx2(double* x, const double* first,
                                                           const double* second, double x_j,
                                                           double x_k, std::size_t begin,
                                                           std::size_t n)
{
    take_two_columns(x, first, second, x_j, x_k, begin, n);
}
#endif

}  // namespace

Eigen::VectorXd forward_substituted(const Eigen::MatrixXd& L, Eigen::VectorXd v)
{
    // Two columns a pass: each x_i still takes column j's term, then column
    // j + 1's, as one column at a time would, with half the loads and
    // stores of x.
    const std::size_t n = static_cast<std::size_t>(v.size());
    const double* L_data = L.data();
    double* x = v.data();
#if defined(__x86_64__)
    const auto take =
        portable_math::processor_has_avx2() ? take_two_columns_avx2 : take_two_columns_plain;
#else
    const auto take = take_two_columns_plain;
#endif
    std::size_t j = 0;
    for (; j + 1 < n; j += 2) {
        const double* first = L_data + j * n;
        const double* second = first + n;
        const double x_j = x[j] / first[j];
        x[j] = x_j;
        const double x_k = (x[j + 1] - first[j + 1] * x_j) / second[j + 1];
        x[j + 1] = x_k;
        take(x, first, second, x_j, x_k, j + 2, n);
    }
    if (j < n)
        x[j] = x[j] / L_data[j * n + j];
    return v;
}

}  // namespace detail

double per_year(double hubble_rate) { return hubble_rate / km_per_Mpc * seconds_per_year; }

ProbeChi2 Probe::evaluate(const Model& model, const std::vector<double>& values, double* w) const
{
    // Borrowed: an owner-less shared_ptr that only points.
    const Likelihood alone({std::shared_ptr<const Probe>(std::shared_ptr<const Probe>(), this)});
    return alone.evaluate(model, values, w)[0];
}

namespace {

// The index of each z among the distinct ones, which are appended to
// `points` as they first come.
std::vector<std::size_t> point_indices(const std::vector<double>& z, std::vector<double>& points,
                                       std::map<double, std::size_t>& known)
{
    std::vector<std::size_t> indices;
    for (const double x : z) {
        const auto found = known.find(x);
        if (found != known.end()) {
            indices.push_back(found->second);
        } else {
            known.emplace(x, points.size());
            indices.push_back(points.size());
            points.push_back(x);
        }
    }
    return indices;
}

}  // namespace

Likelihood::Likelihood(std::vector<std::shared_ptr<const Probe>> probes)
    : probes_(std::move(probes))
{
    std::vector<double> comoving_z;
    std::vector<double> log_z;
    std::vector<double> ratio_z;
    std::vector<double> rate_z;
    std::map<double, std::size_t> ratio_known;
    std::map<double, std::size_t> rate_known;
    for (const auto& probe : probes_) {
        size_ += probe->size();
        const Demands d = probe->demands();
        comoving_offset_.push_back(comoving_z.size());
        comoving_z.insert(comoving_z.end(), d.comoving_z.begin(), d.comoving_z.end());
        log_offset_.push_back(log_z.size());
        log_z.insert(log_z.end(), d.log_ratio_z.begin(), d.log_ratio_z.end());
        ratio_index_.push_back(point_indices(d.ratio_z, ratio_z, ratio_known));
        rate_index_.push_back(point_indices(d.rate_z, rate_z, rate_known));
    }
    // One grid up to the largest redshift of either kind; places for the
    // integrals asked for, points for the logarithms, and the places of
    // the nodes, where the logarithms are taken.
    std::shared_ptr<const detail::QuadratureGrid> own =
        probes_.size() == 1 ? probes_[0]->own_grid() : nullptr;
    if (own != nullptr) {
        grid_ = std::move(own);
    } else {
        std::vector<double> grid_z = comoving_z;
        grid_z.insert(grid_z.end(), log_z.begin(), log_z.end());
        detail::QuadratureGrid grid;
        if (!grid_z.empty())
            grid = detail::quadrature_grid(grid_z, comoving_z.size());
        detail::add_log_points(grid, log_z);
        grid_ = std::make_shared<const detail::QuadratureGrid>(std::move(grid));
    }
    // c/H at the grid's nodes, then at the points asked for.
    ratio_points_.z = grid_->nodes;
    ratio_points_.log_z1 = grid_->log_nodes;
    const Nodes extra = nodes_of(ratio_z);
    ratio_points_.z.insert(ratio_points_.z.end(), extra.z.begin(), extra.z.end());
    ratio_points_.log_z1.insert(ratio_points_.log_z1.end(), extra.log_z1.begin(),
                                extra.log_z1.end());
    rate_points_ = nodes_of(rate_z);
}

bool any_given(const ProbeKind& kind, const ProbeArguments& given)
{
    for (const ProbeOption& option : kind.options)
        if (option.selects && given.count(option.name) != 0)
            return true;
    return false;
}

std::string given_value(const ProbeArguments& given, const char* option, std::size_t k)
{
    const auto found = given.find(option);
    return found == given.end() || k >= found->second.size() ? std::string() : found->second[k];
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
        n += probe->nuisance_count();
    return n;
}

std::string Likelihood::keys() const
{
    std::string text;
    for (const auto& probe : probes_)
        text += (text.empty() ? "" : "+") + std::string(probe->key());
    return text;
}

namespace {

struct EvaluationBuffers {
    std::vector<double> ratio, rate, comoving, log_ratio, ratio_of, rate_of;
};

// The calling thread's buffers, through a call of their own: inside a shared
// module (the Python package) each use of a thread_local is a call of
// __tls_get_addr, and the compiler repeated it in every loop of evaluate
// (0.15 us of a joint chi^2 of 2.65 us from Python); a reference returned
// from here is computed once.
[[gnu::noinline]] EvaluationBuffers& evaluation_buffers()
{
    thread_local EvaluationBuffers buffers;
    return buffers;
}

}  // namespace

std::vector<ProbeChi2> Likelihood::evaluate(const Model& model, const std::vector<double>& values,
                                            double* w) const
{
    // The one pass: c/H at every node and point, H at every point, into
    // buffers each thread keeps from call to call (a likelihood is shared
    // between threads; the buffers are not).
    EvaluationBuffers& buffers = evaluation_buffers();
    std::vector<double>& ratio = buffers.ratio;
    std::vector<double>& rate = buffers.rate;
    std::vector<double>& comoving = buffers.comoving;
    std::vector<double>& log_ratio = buffers.log_ratio;
    std::vector<double>& ratio_of = buffers.ratio_of;
    std::vector<double>& rate_of = buffers.rate_of;
    const std::size_t nodes = grid_->nodes.size();
    ratio.resize(ratio_points_.z.size());
    model.integrand(values, ratio_points_.z.data(), ratio_points_.log_z1.data(), ratio.size(),
                    ratio.data());
    rate.resize(rate_points_.z.size());
    model.hubble_rate(values, rate_points_.z.data(), rate_points_.log_z1.data(), rate.size(),
                      rate.data());
    comoving.resize(grid_->places.size());
    log_ratio.resize(grid_->log_points.size());
    if (!comoving.empty() || !log_ratio.empty()) {
        const dn_model::quadrature::Integrals integrals(*grid_, ratio.data());
        for (std::size_t i = 0; i < comoving.size(); ++i)
            comoving[i] = integrals.at(grid_->places[i]);
        if (!log_ratio.empty())
            detail::log_ratios(*grid_, integrals, log_ratio.data());
    }

    std::vector<ProbeChi2> parts;
    parts.reserve(probes_.size());
    std::size_t offset = 0;
    for (std::size_t p = 0; p < probes_.size(); ++p) {
        ratio_of.clear();
        for (const std::size_t i : ratio_index_[p])
            ratio_of.push_back(ratio[nodes + i]);
        rate_of.clear();
        for (const std::size_t i : rate_index_[p])
            rate_of.push_back(rate[i]);
        const ModelValues at{comoving.data() + comoving_offset_[p], ratio_of.data(), rate_of.data(),
                             log_ratio.data() + log_offset_[p]};
        parts.push_back(
            probes_[p]->evaluate_with(model, values, at, w == nullptr ? nullptr : w + offset));
        parts.back().chi2 = defined_chi2(parts.back().chi2);
        offset += probes_[p]->size();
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

void run_in_blocks(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t, std::size_t)>& work)
{
    if (threads <= 1 || count <= 1) {
        if (count > 0)
            work(0, count);
        return;
    }
    const std::size_t blocks = std::min<std::size_t>(threads, count);
    std::vector<std::exception_ptr> errors(blocks);
    std::vector<std::thread> pool;
    pool.reserve(blocks - 1);
    const auto block = [&](std::size_t b) {
        try {
            work(count * b / blocks, count * (b + 1) / blocks);
        } catch (...) {
            errors[b] = std::current_exception();
        }
    };
    for (std::size_t b = 1; b < blocks; ++b)
        pool.emplace_back(block, b);
    block(0);
    for (std::thread& t : pool)
        t.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

unsigned batch_threads(std::size_t count)
{
    const std::size_t worth = count / min_rows_per_thread;
    if (worth <= 1)
        return 1;
    // Asked once: glibc reads /sys for it on every call, some 5 us, which
    // was most of what a batch of 16 rows cost beyond its rows.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(cores, worth)));
}

}  // namespace dn_probes
