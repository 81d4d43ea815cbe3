// chi^2 of a model against a data set with the absolute magnitude M
// marginalised analytically, and least-squares fits of free parameters.
//
// With r = m - mu(model) and C = L L^T:
//   A = r^T C^-1 r,  B = 1^T C^-1 r,  E = 1^T C^-1 1,
//   chi^2 = A - B^2 / E,  best M = B / E.
// Every product with C^-1 goes through the Cholesky factor (u = L^-1 r,
// e = L^-1 1), never an explicit inverse.  The whitened residuals
// w = u - (B/E) e have |w|^2 = chi^2 exactly, so a fit minimises |w|^2 by
// Levenberg-Marquardt (Eigen's MINPACK port) with M profiled out.
//
// M is degenerate with H0: only M - 5 log10(H0) is measured.  The M
// reported belongs to the model's H0 (70 km/s/Mpc in every stored record).
#pragma once

#include "dn_probes/dataset.hpp"
#include "dn_probes/likelihood.hpp"
#include "dn_probes/models.hpp"

#include <string>
#include <vector>

namespace dn_probes {

struct Chi2 {
    double chi2;  // A - B^2 / E
    double M;     // B / E
};

// chi^2 with M marginalised, for the values of every parameter.
Chi2 chi2(const Model& model, const std::vector<double>& values, const Dataset& data);

// chi^2 at a given M: (r - M 1)^T C^-1 (r - M 1).
double chi2_at_M(const Model& model, const std::vector<double>& values, const Dataset& data,
                 double M);

struct Estimate {
    std::string name;
    double value;
    double error;  // from the curvature at the minimum, (J^T J)^-1
    // One-parameter fits: where chi^2 rises by 1 on either side; NaN else.
    double lower = 0.0;
    double upper = 0.0;
};

struct FitResult {
    std::string model;           // the model's name
    std::string probes;          // the likelihood's keys, "sn+bao+cc+gdot"
    std::vector<Estimate> free;  // empty: evaluated at the given values
    // The free parameters' covariance (J^T J)^-1, row by row.
    std::vector<double> covariance;
    std::vector<double> values;    // every parameter, at the minimum
    double M = 0.0;                // best absolute magnitude, B / E (NaN without supernovae)
    std::vector<ProbeChi2> parts;  // each probe's chi^2 and best nuisance
    double chi2 = 0.0;             // their sum
    std::size_t n = 0;             // data points
    std::size_t k = 0;             // free parameters, the nuisances counted
    double chi2_per_dof = 0.0;     // chi2 / (n - k)
    double aic = 0.0;              // chi2 + 2 k
    double bic = 0.0;              // chi2 + k ln n
    int evaluations = 0;           // chi^2 evaluations of the minimiser
    // Empty, or why the minimum lies at the edge of the model's domain (the
    // model is undefined, H^2 <= 0 say, at a step from it where the data
    // need it): the values are where the fit stopped, and no error is
    // given (each error, lower and upper NaN).
    std::string domain_edge;
};

// chi^2 where the model is undefined at a redshift the data need (H^2 <= 0
// there, a NaN): +inf, so that a sampler or a minimiser turns away from it.
double defined_chi2(double chi2);

// Minimises chi^2 over the named parameters, starting from `start` (every
// parameter; empty: the stored values).  With no names the model is only
// evaluated (k = 1, for M).  Throws InputError for an unknown name, a name
// given twice, a start value that is not finite (naming the parameter),
// start values at which the model gives no finite distance modulus (naming
// the row), for a free set whose curvature matrix is singular (naming the parameters that
// the data cannot tell apart), and for a fit that does not converge within
// max_evaluations evaluations of chi^2 (each Jacobian counts 2 per free
// parameter).
FitResult fit(const Model& model, const std::vector<std::string>& free, const Dataset& data,
              std::vector<double> start = {}, int max_evaluations = 2000);

// The same over any probes together: chi^2 is the sum of the probes', each
// nuisance profiled out and counted in k.
FitResult fit(const Model& model, const std::vector<std::string>& free,
              const Likelihood& likelihood, std::vector<double> start = {},
              int max_evaluations = 2000);

// The names of `free` that change chi^2 at `start` (every parameter; empty:
// the stored values): those whose central-difference column of the
// whitened residuals is not zero.  A chronometer fit, say, drops gamma,
// which H(z) does not contain.
std::vector<std::string> constrained_names(const Model& model, const std::vector<std::string>& free,
                                           const Likelihood& likelihood,
                                           std::vector<double> start = {});

// The plain-words reading of Delta BIC = BIC(model) - BIC(reference) on the
// Kass-Raftery scale: "no preference" below 2 in size, then "positive",
// "strong", "very strong" evidence for the one with the lower BIC
// ("... for flat LCDM" or "... for the model" as `reference_name` and
// `model_name` say).
std::string evidence_reading(double delta_bic, const std::string& reference_name,
                             const std::string& model_name);

}  // namespace dn_probes
