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
// and |w|^2 equals that chi^2.  The probes:
//
//   supernovae  m = mu(z) + M: u = L^-1 (m - mu), t = L^-1 1, a = M
//   BAO         D/r_d = (1/r_d) D(z): u = L^-1 (D/r_d), t = L^-1 D, a = 1/r_d,
//               with D_M = integral_0^z c/H dz' (the model's own c(z)),
//               D_H = c(z)/H(z), D_V = (z D_M^2 D_H)^(1/3)
//   chronometers  H = a H_model(z): u = H/sigma, t = H_model/sigma; a is the
//               scale of the model's H, reported as a H_model(0)
//   Gdot/G      no nuisance: w = (prediction - value) / sigma with the
//               prediction -H(0) (d ln G/dz)(0), H(0) the model's own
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
#include "dn_probes/probes.hpp"
#include "dn_probes/quadrature_grid.hpp"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dn_probes {

// km/s/Mpc to 1/year: 1 Mpc = 3.0856775814913673e19 km, 1 year = 365.25 d.
double per_year(double hubble_rate);

// A probe's chi^2 at its best nuisance, and that nuisance in the units the
// outputs give it (M in mag, r_d in Mpc, H0 in km/s/Mpc); NaN for none.
struct ProbeChi2 {
    double chi2 = 0.0;
    double nuisance = 0.0;
};

// What a probe asks of the model at each parameter point.
struct Demands {
    std::vector<double> comoving_z;   // integral_0^z c/H dz' at each z
    std::vector<double> ratio_z;      // c/H at each z
    std::vector<double> rate_z;       // H at each z (0 <= z)
    std::vector<double> log_ratio_z;  // log10(D(z) / z), D = integral_0^z c/H dz'
};

// The model's values for a probe, in the order of its Demands.
struct ModelValues {
    const double* comoving;   // Mpc
    const double* ratio;      // Mpc
    const double* rate;       // km/s/Mpc
    const double* log_ratio;  // log10 of Mpc
};

class Probe {
public:
    virtual ~Probe() = default;
    // "sn", "bao", "cc", "gdot": the names --probes takes.
    virtual const char* key() const = 0;
    // "supernovae", "BAO", "cosmic chronometers", "Gdot/G".
    virtual const char* title() const = 0;
    // The nuisance's name in the outputs ("M", "r_d", "H0"), or "" for none.
    virtual const char* nuisance_name() const = 0;
    virtual std::size_t size() const = 0;
    // The data's file as given (for the means, with BAO).
    virtual const std::string& source() const = 0;
    bool has_nuisance() const { return *nuisance_name() != '\0'; }
    virtual Demands demands() const = 0;
    // chi^2 at the best nuisance from the model's values at these
    // parameters; with w, also the whitened residuals (size() of them,
    // |w|^2 = chi^2) from w[0] on.
    virtual ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                                    const ModelValues& at, double* w) const = 0;
    // The same alone: one pass over this probe's own redshifts.
    ProbeChi2 evaluate(const Model& model, const std::vector<double>& values,
                       double* w = nullptr) const;
};

class SupernovaProbe final : public Probe {
public:
    // key and title: "sn", "supernovae" (Pantheon, or a table of one's own);
    // "union3", "Union3 supernovae".
    explicit SupernovaProbe(std::shared_ptr<const Dataset> data, const char* key = "sn",
                            const char* title = "supernovae")
        : data_(std::move(data)), key_(key), title_(title)
    {
    }
    const char* key() const override { return key_; }
    const char* title() const override { return title_; }
    const char* nuisance_name() const override { return "M"; }
    std::size_t size() const override { return data_->size(); }
    const std::string& source() const override { return data_->table().source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const Dataset& data() const { return *data_; }

private:
    std::shared_ptr<const Dataset> data_;
    const char* key_;
    const char* title_;
};

class BaoProbe final : public Probe {
public:
    // Throws InputError when the covariance cannot be factored.
    explicit BaoProbe(BaoData data);
    // "bao", or "bao+cmb" with the CMB's acoustic scale among the rows.
    const char* key() const override { return data_.cmb_rows == 0 ? "bao" : "bao+cmb"; }
    const char* title() const override
    {
        return data_.cmb_rows == 0 ? "BAO" : "BAO with the CMB acoustic scale";
    }
    const char* nuisance_name() const override { return "r_d"; }
    std::size_t size() const override { return data_.z.size(); }
    const std::string& source() const override { return data_.source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const BaoData& data() const { return data_; }
    // D_M, D_H or D_V in Mpc at each measurement's z and of its quantity.
    std::vector<double> distances(const Model& model, const std::vector<double>& values) const;

private:
    BaoData data_;
    Eigen::MatrixXd lower_;  // L of C = L L^T
    Eigen::VectorXd whitened_values_;
};

class ChronometerProbe final : public Probe {
public:
    explicit ChronometerProbe(ChronometerData data) : data_(std::move(data)) {}
    const char* key() const override { return "cc"; }
    const char* title() const override { return "cosmic chronometers"; }
    const char* nuisance_name() const override { return "H0"; }
    std::size_t size() const override { return data_.z.size(); }
    const std::string& source() const override { return data_.source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const ChronometerData& data() const { return data_; }

private:
    ChronometerData data_;
};

class GdotProbe final : public Probe {
public:
    explicit GdotProbe(GdotMeasurement data) : data_(std::move(data)) {}
    const char* key() const override { return "gdot"; }
    const char* title() const override { return "Gdot/G"; }
    const char* nuisance_name() const override { return ""; }
    std::size_t size() const override { return 1; }
    const std::string& source() const override { return data_.source; }
    Demands demands() const override;
    ProbeChi2 evaluate_with(const Model& model, const std::vector<double>& values,
                            const ModelValues& at, double* w) const override;
    const GdotMeasurement& data() const { return data_; }
    // -H(0) (d ln G/dz)(0), per year.
    static double prediction(const Model& model, const std::vector<double>& values);

private:
    GdotMeasurement data_;
};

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
    detail::QuadratureGrid grid_;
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
