// The probes a model is confronted with, each with its own nuisance scale
// profiled out in closed form, and the joint chi^2 as their sum.
//
// Every probe whitens its data through the Cholesky factor of its
// covariance, C = L L^T.  A probe with a nuisance a that enters linearly,
// data = a * template (+ the model's part), has with u = L^-1 (data part)
// and t = L^-1 template
//
//   chi^2(a) = |u - a t|^2,  best a = (t.u) / (t.t),
//   chi^2 at it = u.u - (t.u)^2 / (t.t),  whitened residuals w = u - a t,
//
// and |w|^2 equals that chi^2 (detail::profile_scale, probe.hpp).  Each
// probe's own file (dn_probes/probes/) gives its terms.
//
// A fit (fit.hpp) minimises |w|^2 of the probes together, every nuisance
// profiled out: the joint chi^2 is the sum of the probes' chi^2, each at its
// own best nuisance.
//
// One pass of the model per chi^2: a Likelihood gathers, once, what its
// probes ask of the model (Demands): integrals of c/H up to the supernovae's
// and the BAO's redshifts (for a table with more rows than the grid has
// nodes, log10(D / z) at the supernovae's instead: Dataset::modulus), c/H
// at the BAO's, H at the chronometers' and at z = 0.  The integrals come from one cumulative
// quadrature over the union of those redshifts (quadrature_grid.hpp); c/H at the grid's nodes and
// the points asked for is evaluated in one call of the model, and H at its distinct points in
// another, each node's ln(z + 1) computed once with the Likelihood.  The quadrature's panels do not
// depend on the redshifts (quadrature_grid.hpp), so a probe gives the same bits alone (a Likelihood
// of it, or Probe::evaluate; for the supernovae, the fit's chi2 of fit.hpp)
// and together with any others.
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/models.hpp"
#include "dn_probes/probe.hpp"
#include "dn_probes/quadrature_grid.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dn_probes {

// Probes confronted together.
class Likelihood {
public:
    Likelihood() = default;
    explicit Likelihood(std::vector<std::shared_ptr<const Probe>> probes);
    // The supernovae alone, the data set borrowed (it must outlive this).
    static Likelihood of(const Dataset& data);

    const std::vector<std::shared_ptr<const Probe>>& probes() const { return probes_; }
    std::size_t size() const { return size_; }
    std::size_t nuisances() const;
    // "sn+bao+cc+gdot"
    std::string keys() const;
    // Each probe's chi^2 and nuisance, in the probes' order; with w, the
    // whitened residuals of all of them, one after another (size()).
    std::vector<ProbeChi2> evaluate(const Model& model, const std::vector<double>& values,
                                    double* w = nullptr) const;
    double chi2(const Model& model, const std::vector<double>& values) const;
    // The model's evaluations per chi^2: c/H at the grid's nodes and the
    // points asked for, and H at its points.
    std::size_t ratio_nodes() const { return ratio_points_.z.size(); }
    std::size_t rate_nodes() const { return rate_points_.z.size(); }

private:
    std::vector<std::shared_ptr<const Probe>> probes_;
    std::size_t size_ = 0;
    // The shared pass: the grid over every probe's comoving_z (concatenated
    // in the probes' order), c/H at its nodes followed by the distinct
    // ratio_z, H at the distinct rate_z; for each probe, where its values
    // start, and for each ratio_z and rate_z asked for, the point's index.
    // Shared between the copies of a Likelihood, and with a probe alone
    // that holds it already (Probe::own_grid).
    std::shared_ptr<const detail::QuadratureGrid> grid_ =
        std::make_shared<const detail::QuadratureGrid>();
    // Where each probe's log_ratio_z start among the grid's log points.
    std::vector<std::size_t> log_offset_;
    Nodes ratio_points_;
    Nodes rate_points_;
    std::vector<std::size_t> comoving_offset_;
    std::vector<std::vector<std::size_t>> ratio_index_;
    std::vector<std::vector<std::size_t>> rate_index_;
};

// work(begin, end) over 0 <= begin < end <= count in `threads` contiguous
// blocks, each on a std::thread of its own (threads <= 1: all here, in one
// call).  The first exception a block throws is rethrown once all have
// ended.  A likelihood is evaluated from many threads at once safely: its
// functions are const and keep no state between calls.
void run_in_blocks(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t, std::size_t)>& work);

// The threads a batch of `count` chi^2 evaluations is worth: every core
// (std::thread::hardware_concurrency(), at least 1) when the batch holds at
// least min_rows_per_thread rows a core, fewer otherwise, 1 for small ones.
// Measured on two shared cores (bench/python_likelihood.py): a thread costs
// some 50 us to start, and the second core is often busy, so that a batch of
// 16 rows (emcee's half of 32 walkers) ran 2 to 10 times slower split in
// two, and batches of 1000 rows from 1.0 to 1.5 times faster.
unsigned batch_threads(std::size_t count);
inline constexpr std::size_t min_rows_per_thread = 64;

}  // namespace dn_probes
