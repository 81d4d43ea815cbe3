#include "dn_model/cosmology.hpp"

#include <cmath>

namespace dn_model {

namespace {
constexpr double speed_of_light = 299792.458;  // km/s
constexpr double matter_power = 3.0;           // H^2 grows with (1+z)^3 in the matter term
}  // namespace

double a_of_z(double z)
{
    return 1.0 / (z + 1.0);
}

namespace first_edition {

KrelParams generate_krel_params()
{
    KrelParams p{};
    p.k = 1.049342;
    p.r0 = 1.049676;
    p.Omega0 = 1.049675;
    p.s0 = 0.994533;
    p.alpha = 0.340052;
    p.beta = 0.360942;
    p.gamma = 0.993975;
    p.c0 = 3303.402087;
    p.H0 = 70.0;
    p.M = -19.3;
    return p;
}

double Omega_z(double z, KrelParams p)
{
    const double a = a_of_z(z);
    return p.Omega0 / std::pow(a, p.alpha);
}

double s_z(double z, KrelParams p)
{
    return std::pow(z + 1.0, -p.beta) * p.s0;
}

double G_z(double z, KrelParams p)
{
    const double Omega = Omega_z(z, p);
    const double s = s_z(z, p);
    return (((Omega * p.k) * p.k) * p.r0) / s;
}

double c_z(double z, KrelParams p)
{
    const double Omega = Omega_z(z, p);
    return (std::pow(Omega / p.Omega0, p.gamma) * p.c0) * (speed_of_light / p.c0);
}

double H_z(double z, KrelParams p)
{
    const double G = G_z(z, p);
    const double R = ((G * 0.3) * std::pow(z + 1.0, matter_power) + 0.7) * (p.H0 * p.H0);
    return std::sqrt(R);
}

}  // namespace first_edition

namespace micro_tuned {

KrelParams generate_krel_params()
{
    KrelParams p{};
    p.k = 1.049342;
    p.r0 = 1.049676;
    p.Omega0 = 1.049675;
    p.s0 = 0.994533;
    p.alpha = 0.340052;
    p.beta = 0.360942;
    p.gamma = 0.993975;
    p.c0 = 3303.402087;
    p.H0 = 70.0;
    p.Om_m = 0.3;
    p.Om_de = 0.7;
    p.n_G = 0.700994;
    p.n_c = 0.3380031867;
    p.n_H = 1.291222;
    return p;
}

double Omega_z(double z, KrelParams p)
{
    const double a = a_of_z(z);
    return p.Omega0 / std::pow(a, p.alpha);
}

double s_z(double z, KrelParams p)
{
    const double a = a_of_z(z);
    return std::pow(a, p.beta) * p.s0;
}

double G_z(double z, KrelParams p)
{
    const double Omega = Omega_z(z, p);
    const double s = s_z(z, p);
    return (((Omega * p.k) * p.k) * p.r0) / s;
}

double c_z(double z, KrelParams p)
{
    const double Omega = Omega_z(z, p);
    return (std::pow(Omega / p.Omega0, p.gamma) * p.c0) * (speed_of_light / p.c0);
}

double H_z(double z, KrelParams p)
{
    const double G = G_z(z, p);
    const double G0 = (((p.Omega0 * p.k) * p.k) * p.r0) / p.s0;
    const double R = (std::pow(z + 1.0, matter_power) * ((G / G0) * p.Om_m) + p.Om_de) * (p.H0 * p.H0);
    return std::sqrt(R);
}

}  // namespace micro_tuned

}  // namespace dn_model
