#include "dn_model/cosmology.hpp"

#include "cosmology_integrand.hpp"
#include "portable_math.hpp"

#include <cmath>

namespace dn_model {

// Correctly rounded, so every C runtime gives the same bits.
using portable_math::pow_cr;

namespace {

constexpr double speed_of_light = 299792.458;  // km/s
constexpr double matter_power = 3.0;           // the matter term of H^2 grows as (1+z)^3

// The formulas that both editions share; their records have the same names
// for the fields these read.

// The nine fitted values common to both records.
template <typename Params>
void set_fitted_values(Params& p)
{
    p.k = 1.049342;
    p.r0 = 1.049676;
    p.Omega0 = 1.049675;
    p.s0 = 0.994533;
    p.alpha = 0.340052;
    p.beta = 0.360942;
    p.gamma = 0.993975;
    p.c0 = 3303.402087;
    p.H0 = 70.0;
}

// Omega = Omega0 / a^alpha
template <typename Params>
double scale_Omega(double z, const Params& p)
{
    const double a = a_of_z(z);
    return p.Omega0 / pow_cr(a, p.alpha);
}

// G = (((Omega * k) * k) * r0) / s
template <typename Params>
double coupling_G(double Omega, double s, const Params& p)
{
    return (((Omega * p.k) * p.k) * p.r0) / s;
}

// c = ((Omega / Omega0)^gamma * c0) * (299792.458 / c0), km/s
template <typename Params>
double light_speed_c(double Omega, const Params& p)
{
    return (pow_cr(Omega / p.Omega0, p.gamma) * p.c0) * (speed_of_light / p.c0);
}

// c / H at z with Omega computed once for both, s and H by the edition's
// formulas: the same operations as c_z(z, p) / H_z(z, p).  s(z), which
// does not need Omega, comes between the power that gives Omega and the one
// that takes it, so that the processor can work on it while the first
// power's chain of dependent operations runs.
template <typename Params, typename Scale, typename Hubble>
double light_over_hubble(double z, const Params& p, Scale s, Hubble hubble)
{
    const double Omega = scale_Omega(z, p);
    const double scale = s(z, p);
    const double c = light_speed_c(Omega, p);
    return c / hubble(z, coupling_G(Omega, scale, p), p);
}

}  // namespace

// a = 1 / (z + 1)
double a_of_z(double z) { return 1.0 / (z + 1.0); }

namespace first_edition {

namespace {
// The density split of H^2, fixed in this edition (the micro-tuned record
// carries it as Om_m and Om_de).
constexpr double matter_density = 0.3;
constexpr double dark_energy_density = 0.7;
}  // namespace

KrelParams generate_krel_params()
{
    KrelParams p{};
    set_fitted_values(p);
    p.M = -19.3;
    return p;
}

double Omega_z(double z, KrelParams p) { return scale_Omega(z, p); }

// s = (z + 1)^-beta * s0
double s_z(double z, KrelParams p) { return pow_cr(z + 1.0, -p.beta) * p.s0; }

double G_z(double z, KrelParams p) { return coupling_G(Omega_z(z, p), s_z(z, p), p); }

double c_z(double z, KrelParams p) { return light_speed_c(Omega_z(z, p), p); }

namespace {
// H = sqrt(((G * matter_density) * (z + 1)^3 + dark_energy_density) * (H0 * H0))
double hubble_rate(double z, double G, const KrelParams& p)
{
    const double R = ((G * matter_density) * pow_cr(z + 1.0, matter_power) + dark_energy_density) *
                     (p.H0 * p.H0);
    return std::sqrt(R);
}
}  // namespace

double H_z(double z, KrelParams p) { return hubble_rate(z, G_z(z, p), p); }

double c_over_H(double z, const KrelParams& p) { return light_over_hubble(z, p, s_z, hubble_rate); }

}  // namespace first_edition

namespace micro_tuned {

KrelParams generate_krel_params()
{
    KrelParams p{};
    set_fitted_values(p);
    p.Om_m = 0.3;
    p.Om_de = 0.7;
    p.n_G = 0.700994;
    p.n_c = 0.3380031867;
    p.n_H = 1.291222;
    return p;
}

double Omega_z(double z, KrelParams p) { return scale_Omega(z, p); }

// s = a^beta * s0
double s_z(double z, KrelParams p)
{
    const double a = a_of_z(z);
    return pow_cr(a, p.beta) * p.s0;
}

double G_z(double z, KrelParams p) { return coupling_G(Omega_z(z, p), s_z(z, p), p); }

double c_z(double z, KrelParams p) { return light_speed_c(Omega_z(z, p), p); }

namespace {
// H = sqrt(((z + 1)^3 * ((G / G0) * Om_m) + Om_de) * (H0 * H0)), G0 = G at z = 0
double hubble_rate(double z, double G, const KrelParams& p)
{
    const double G0 = coupling_G(p.Omega0, p.s0, p);
    const double R =
        (pow_cr(z + 1.0, matter_power) * ((G / G0) * p.Om_m) + p.Om_de) * (p.H0 * p.H0);
    return std::sqrt(R);
}
}  // namespace

double H_z(double z, KrelParams p) { return hubble_rate(z, G_z(z, p), p); }

double c_over_H(double z, const KrelParams& p) { return light_over_hubble(z, p, s_z, hubble_rate); }

}  // namespace micro_tuned

}  // namespace dn_model
