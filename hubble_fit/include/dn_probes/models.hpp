// The models the fits compare: flat LambdaCDM and both editions of the
// dn_model cosmology.  Each gives the integrand c(z)/H(z) in Mpc of the
// luminosity distance d_L = (1 + zhel) * integral_0^z c/H dz (distance.hpp),
// the expansion rate H(z) and today's logarithmic slope of G, which the
// probes of likelihood.hpp compare with data.
//
// Parameters are named as the model's record names them and held as one
// vector of doubles in that order; a fit frees some of them.
//
// The editions take c/H and H from dn_model's Rates (dn_model/rates.hpp):
// one ln(z + 1) per node, computed once with the node (Nodes), and one
// correctly rounded exp per power, where the literal c_z() / H_z() take five
// correctly rounded powers.  The bits differ from c_z() / H_z() (and are the
// same on every platform).  Largest distance from the literal c_z() / H_z()
// and H_z(), in units in the last place, over the 348 quadrature nodes and
// redshifts of the shipped data (the grids of the 40 bins, of the 1048 rows,
// of the BAO and of the BAO with the bins, which share their nodes; the BAO
// and chronometer redshifts), measured by tests/hubble_fit/probes_test.cpp
// (it prints them):
//
//                                              c/H    H
//   both editions, stored records                5    3
//   beta, gamma drawn from [-3, 3], 100 draws    9    5
//
// The test holds them to 8 and 6 ulps, and 36 and 18 ulps (the bounds
// dn_model's tests hold Rates to over 0 <= z <= 2.5).  9 ulps are 2e-15
// relative, the size of the quadrature's own error.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace dn_probes {

// Redshifts at which a model is evaluated many times, each with
// L = ln(z + 1) (log_cr), which the editions' c/H and H start from.
struct Nodes {
    std::vector<double> z;
    std::vector<double> log_z1;  // log_cr(z + 1)
};
Nodes nodes_of(std::vector<double> z);

class Model {
public:
    virtual ~Model() = default;

    // "flat LCDM", "first edition", "micro-tuned edition".
    virtual std::string name() const = 0;
    virtual const std::vector<std::string>& parameter_names() const = 0;
    // The record's values (flat LCDM: Om = 0.3, H0 = 70).
    virtual std::vector<double> stored_values() const = 0;
    // The free set a refit takes by default: one that the distance moduli
    // can tell apart (Om; for both editions beta and gamma, which fix the
    // exponents n_G = alpha + beta and n_c = gamma * alpha).
    virtual std::vector<std::string> default_free() const = 0;
    // c(z)/H(z) in Mpc at n redshifts z, L[i] = log_cr(z[i] + 1), for the
    // values of every parameter; written to out[0..n-1].
    virtual void integrand(const std::vector<double>& values, const double* z, const double* L,
                           std::size_t n, double* out) const = 0;
    // H(z) in km/s/Mpc at n redshifts, as integrand takes them.
    virtual void hubble_rate(const std::vector<double>& values, const double* z, const double* L,
                             std::size_t n, double* out) const = 0;
    // (d ln G / dz) at z = 0, analytically: 0 where G does not vary.
    virtual double log_G_slope(const std::vector<double>& values) const = 0;
    // (d ln c / dz) at z = 0, analytically: 0 where c does not vary.
    virtual double log_c_slope(const std::vector<double>& values) const = 0;
    // c(z) / c(0) and G(z) / G(0), in closed form, for any z > -1 (no
    // quadrature: they hold beyond the distances' domain).
    virtual double c_ratio(const std::vector<double>& values, double z) const = 0;
    virtual double G_ratio(const std::vector<double>& values, double z) const = 0;

    // The same at each z of a vector, out resized to it.
    void integrand(const std::vector<double>& values, const std::vector<double>& z,
                   std::vector<double>& out) const;
    void hubble_rate(const std::vector<double>& values, const std::vector<double>& z,
                     std::vector<double>& out) const;
};

// Flat LambdaCDM with radiation: H = H0 sqrt(Om (1+z)^3 + Or (1+z)^4 +
// (1 - Om - Or)), Or = 4.1826e-5 / h^2 (photons at 2.7255 K and N_eff = 3.044
// massless neutrinos; h = H0 / 100 = 0.7 as stored), c = 299792.458 km/s;
// parameters Om, H0.  At z = 1090 radiation is a third of the matter
// density.  The editions are their own formulas: they hold no radiation.
std::unique_ptr<Model> flat_lcdm();
// Omega_r = Omega_r h^2 / h^2 of flat LCDM, h = H0 / 100.
double radiation_density(double H0);
// dn_model's first edition; G(z) = G(0) (1+z)^(alpha + beta), so
// d ln G / dz (0) = alpha + beta; parameters k, r0, Omega0, s0, alpha,
// beta, gamma, c0, H0, M.
std::unique_ptr<Model> first_edition();
// dn_model's micro-tuned edition; G(z) as in the first edition; parameters k, r0, Omega0, s0,
// alpha, beta, gamma, c0, H0, Om_m, Om_de, n_G, n_c, n_H.
std::unique_ptr<Model> micro_tuned();

// The index of `name` among the model's parameters; throws InputError
// ("--free: the first edition has no parameter 'x' (it has k, r0, ...)").
std::size_t parameter_index(const Model& model, const std::string& name);

// "a,b,c" split at the commas; throws InputError for an empty name.
std::vector<std::string> parse_free(const std::string& text);

}  // namespace dn_probes
