/*
 * Supplies the cosmologies to fit, each turning a vector of parameter values into c/H and H at
 * many redshifts. A value is known by its position: the names, the stored values and the vector
 * given to each call share one order, and parameter_index turns a name into that position. Callers
 * pass z and ln(1+z) side by side, because the flat model reads only the first and the editions
 * only the second; nodes_of makes the pair.
 */
#include "dn_probes/models.hpp"

#include "dn_probes/input_error.hpp"

#include "dn_model.hpp"
#include "dn_model/rates.hpp"
#include "portable_math.hpp"

#include <algorithm>
#include <cmath>

namespace dn_probes {

namespace {

constexpr double speed_of_light = 299792.458;  // km/s

// Radiation today, Omega_r h^2: photons at T = 2.7255 K, Omega_gamma h^2 =
// (4 sigma_SB T^4 / c^3) / (3 (100 km/s/Mpc)^2 / (8 pi G)) = 2.4729753e-5
// with the CODATA 2018 constants, and N_eff = 3.044 massless neutrino
// species of 7/8 (4/11)^(4/3) = 0.22710731766 times a photon's density each.
// The rounded 2.4728e-5 x (1 + 0.2271 x 3.044) = 4.1822e-5 lies 9e-5 lower,
// which moves H(z = 1090) by 1e-5 relative.
constexpr double photons_h2 = 2.4729753287140890e-5;
// About 0.6913, so photons and neutrinos together weigh 1.6913 times the photons alone.
constexpr double neutrinos_per_photon = 0.22710731766 * 3.044;

// E^2 = (Om (1+z)^3 + Or (1+z)^4) + (1 - Om - Or), the powers as products,
// so that every platform gives the same bits.
double expansion(double Om, double Or, double Ode, double z)
{
    const double x = z + 1.0;
    const double x2 = x * x;
    // At z = 0 the three terms add up to 1, so E is 1 there up to rounding and H equals H0. A
    // negative sum gives NaN, not an exception.
    return std::sqrt((Om * (x2 * x) + Or * (x2 * x2)) + Ode);
}

// Takes values as {Om, H0}. The constant term is no parameter but what matter and radiation leave:
// at the stored values 1 - 0.3 - 0.0000854 = 0.6999146.
class FlatLcdm final : public Model {
public:
    std::string name() const override { return "flat LCDM"; }
    const std::vector<std::string>& parameter_names() const override { return names_; }
    std::vector<double> stored_values() const override { return {0.3, 70.0}; }
    std::vector<std::string> default_free() const override { return {"Om"}; }

    // c / H = (c / H0) / E(z)
    void integrand(const std::vector<double>& values, const double* z, const double*, std::size_t n,
                   double* out) const override
    {
        // What does not depend on z is worked out once, ahead of the loop. H0 must not be 0, since
        // both the distance and the radiation density divide by it.
        const double Om = values[0];
        const double Or = radiation_density(values[1]);
        const double hubble_distance = speed_of_light / values[1];
        const double Ode = (1.0 - Om) - Or;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = hubble_distance / expansion(Om, Or, Ode, z[i]);
    }

    // H = H0 E(z)
    void hubble_rate(const std::vector<double>& values, const double* z, const double*,
                     std::size_t n, double* out) const override
    {
        const double Om = values[0];
        const double Or = radiation_density(values[1]);
        // Subtracted in the same order as in integrand, so both methods use the same bits for Ode.
        const double Ode = (1.0 - Om) - Or;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = values[1] * expansion(Om, Or, Ode, z[i]);
    }

    // Neither G nor c varies here: slopes of 0 agree with ratios of 1, as (1+z)^0 = 1.
    double log_G_slope(const std::vector<double>&) const override { return 0.0; }
    double log_c_slope(const std::vector<double>&) const override { return 0.0; }
    double c_ratio(const std::vector<double>&, double) const override { return 1.0; }
    double G_ratio(const std::vector<double>&, double) const override { return 1.0; }

private:
    std::vector<std::string> names_{"Om", "H0"};
};

// A dn_model edition: its record as a vector of doubles, field by field in
// the record's order, and c/H and H from the library's Rates.
template <class Params, class Rates>
class Edition final : public Model {
public:
    using Field = double Params::*;

    // The two lists run in parallel: names[i] labels the member that fields[i] points to. A
    // swapped pair would report one parameter under another's name.
    Edition(std::string name, std::vector<std::string> names, std::vector<Field> fields,
            Params stored)
        : name_(std::move(name)),
          names_(std::move(names)),
          fields_(std::move(fields)),
          stored_(stored)
    {
    }

    std::string name() const override { return name_; }
    const std::vector<std::string>& parameter_names() const override { return names_; }
    std::vector<double> stored_values() const override
    {
        // Same order as record() reads, so feeding these values back to it restores the listed
        // fields of stored_.
        std::vector<double> values;
        for (const Field field : fields_)
            values.push_back(stored_.*field);
        return values;
    }
    std::vector<std::string> default_free() const override { return {"beta", "gamma"}; }

    void integrand(const std::vector<double>& values, const double*, const double* L, std::size_t n,
                   double* out) const override
    {
        // The Rates object is built once per call, not per redshift, so one call with many nodes
        // costs less than many calls with one.
        Rates(record(values)).c_over_H_of_logs(L, n, out);
    }

    void hubble_rate(const std::vector<double>& values, const double*, const double* L,
                     std::size_t n, double* out) const override
    {
        Rates(record(values)).H_of_logs(L, n, out);
    }

    // G = ((Omega k^2) r0) / s with Omega = Omega0 (1+z)^alpha and
    // s = s0 (1+z)^-beta in both editions: ln G = const + (alpha + beta) ln(1+z).
    double log_G_slope(const std::vector<double>& values) const override
    {
        const Params p = record(values);
        return p.alpha + p.beta;
    }

    // c = ((Omega / Omega0)^gamma c0) (299792.458 / c0): ln c = const +
    // (alpha gamma) ln(1+z) in both editions.
    double log_c_slope(const std::vector<double>& values) const override
    {
        const Params p = record(values);
        return p.alpha * p.gamma;
    }

    // (1+z)^(alpha gamma) and (1+z)^(alpha + beta), one correctly rounded
    // exp and log each.
    double c_ratio(const std::vector<double>& values, double z) const override
    {
        // At z = 0 the logarithm is 0 and the ratio exactly 1. With a slope of 0.5 and z = 3 it is
        // 4^0.5 = 2.
        return portable_math::exp_cr(log_c_slope(values) * portable_math::log_cr(z + 1.0));
    }
    double G_ratio(const std::vector<double>& values, double z) const override
    {
        return portable_math::exp_cr(log_G_slope(values) * portable_math::log_cr(z + 1.0));
    }

private:
    // Needs at least one value per entry of fields_. Starting from stored_ leaves any member that
    // fields_ does not list at its stored value.
    Params record(const std::vector<double>& values) const
    {
        Params p = stored_;
        for (std::size_t i = 0; i < fields_.size(); ++i)
            p.*fields_[i] = values[i];
        return p;
    }

    std::string name_;
    std::vector<std::string> names_;
    std::vector<Field> fields_;
    Params stored_;
};

}  // namespace

// Omega_r today, from the fixed Omega_r h^2, so it falls as 1/H0^2. For H0 = 70, h^2 is 0.49 and
// the result 4.1826e-5 / 0.49 = 8.536e-5.
double radiation_density(double H0)
{
    const double h = H0 / 100.0;
    return (photons_h2 * (1.0 + neutrinos_per_photon)) / (h * h);
}

Nodes nodes_of(std::vector<double> z)
{
    // z is moved from here, so the loop has to read nodes.z. Each z must exceed -1 for its
    // logarithm to be finite.
    Nodes nodes{std::move(z), {}};
    nodes.log_z1.reserve(nodes.z.size());
    for (const double x : nodes.z)
        nodes.log_z1.push_back(portable_math::log_cr(x + 1.0));
    return nodes;
}

// Takes the logarithms afresh on each call. For repeated evaluation at fixed redshifts, keep the
// result of nodes_of and use the pointer overload.
void Model::integrand(const std::vector<double>& values, const std::vector<double>& z,
                      std::vector<double>& out) const
{
    const Nodes nodes = nodes_of(z);
    out.resize(z.size());
    integrand(values, nodes.z.data(), nodes.log_z1.data(), z.size(), out.data());
}

void Model::hubble_rate(const std::vector<double>& values, const std::vector<double>& z,
                        std::vector<double>& out) const
{
    const Nodes nodes = nodes_of(z);
    out.resize(z.size());
    hubble_rate(values, nodes.z.data(), nodes.log_z1.data(), z.size(), out.data());
}

std::unique_ptr<Model> flat_lcdm() { return std::make_unique<FlatLcdm>(); }

std::unique_ptr<Model> first_edition()
{
    namespace e = dn_model::first_edition;
    using P = e::KrelParams;
    // Names and member pointers must stay in step when a parameter is added or moved.
    return std::make_unique<Edition<P, e::Rates>>(
        "first edition",
        std::vector<std::string>{"k", "r0", "Omega0", "s0", "alpha", "beta", "gamma", "c0", "H0",
                                 "M"},
        std::vector<double P::*>{&P::k, &P::r0, &P::Omega0, &P::s0, &P::alpha, &P::beta, &P::gamma,
                                 &P::c0, &P::H0, &P::M},
        e::generate_krel_params());
}

std::unique_ptr<Model> micro_tuned()
{
    namespace e = dn_model::micro_tuned;
    using P = e::KrelParams;
    // The first nine parameters sit where first_edition has them, but index 9 is Om_m here and M
    // there, so an index found for one model must not be used with another.
    return std::make_unique<Edition<P, e::Rates>>(
        "micro-tuned edition",
        std::vector<std::string>{"k", "r0", "Omega0", "s0", "alpha", "beta", "gamma", "c0", "H0",
                                 "Om_m", "Om_de", "n_G", "n_c", "n_H"},
        std::vector<double P::*>{&P::k, &P::r0, &P::Omega0, &P::s0, &P::alpha, &P::beta, &P::gamma,
                                 &P::c0, &P::H0, &P::Om_m, &P::Om_de, &P::n_G, &P::n_c, &P::n_H},
        e::generate_krel_params());
}

// Position of the name in the values vector: for the flat model "Om" gives 0 and "H0" gives 1. The
// match is exact, case included, and a refusal lists the names the model has.
std::size_t parameter_index(const Model& model, const std::string& name)
{
    const std::vector<std::string>& names = model.parameter_names();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end())
        return static_cast<std::size_t>(it - names.begin());
    std::string known;
    for (const std::string& n : names)
        known += (known.empty() ? "" : ", ") + n;
    throw InputError(
        InputError::Subject::free, {},
        "the " + model.name() + " has no parameter '" + name + "' (it has " + known + ")");
}

// Splits at commas and keeps the order given. Blanks are not trimmed, and whether a model has the
// names is left to parameter_index.
std::vector<std::string> parse_free(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For "beta,gamma" the first pass takes 4 characters from 0, the second starts at 5. There
        // comma is npos, and the huge count makes substr take the rest.
        const std::string name = text.substr(start, comma - start);
        // Catches an empty text as well as a leading, doubled or trailing comma.
        if (name.empty())
            throw InputError(InputError::Subject::free, {},
                             "empty parameter name in '" + text + "'");
        if (std::find(names.begin(), names.end(), name) != names.end())
            throw InputError(InputError::Subject::free, {}, "'" + name + "' named twice");
        names.push_back(name);
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

}  // namespace dn_probes
