// The cosmological parameter record of the Krel framework and the redshift
// evolution of the scale Omega, the scale s, the gravitational coupling G,
// the speed of light c (km/s) and the Hubble rate H (km/s/Mpc).
//
// The functions are meant for z > -1; at z = -1 the scale factor divides by
// zero and the results are infinite or NaN.
#pragma once

namespace dn_model {

// Scale factor a = 1 / (z + 1).
double a_of_z(double z);

namespace first_edition {

struct KrelParams {
    double k;       // scale parameter; enters G squared
    double r0;      // scale parameter; enters G linearly
    double Omega0;  // Omega at z = 0
    double s0;      // s at z = 0
    double alpha;   // exponent of Omega in (1+z)
    double beta;    // exponent of s in (1+z), with a minus sign
    double gamma;   // coupling of c to Omega
    double c0;      // symbolic speed unit; 299792.458 / c0 = 90.75263928051153
    double H0;      // Hubble constant, km/s/Mpc
    double M;       // absolute magnitude, mag
};

// The framework's fitted values.
KrelParams generate_krel_params();

// Omega(z) = Omega0 / a^alpha
double Omega_z(double z, KrelParams p);
// s(z) = (z + 1)^-beta * s0
double s_z(double z, KrelParams p);
// G(z) = (((Omega * k) * k) * r0) / s
double G_z(double z, KrelParams p);
// c(z) = ((Omega/Omega0)^gamma * c0) * (299792.458 / c0), km/s
double c_z(double z, KrelParams p);
// H(z) = sqrt(((G * 0.3) * (z + 1)^3 + 0.7) * (H0 * H0)), km/s/Mpc: the
// matter density 0.3 and the dark-energy density 0.7 are fixed, where the
// micro-tuned record has Om_m and Om_de.  G enters unnormalised, so
// H(0) = 72.27209916691761, not H0.
double H_z(double z, KrelParams p);

}  // namespace first_edition

namespace micro_tuned {

struct KrelParams {
    double k;       // scale parameter; enters G squared
    double r0;      // scale parameter; enters G linearly
    double Omega0;  // Omega at z = 0
    double s0;      // s at z = 0
    double alpha;   // matter density exponent
    double beta;    // scale factor exponent
    double gamma;   // c-Omega coupling
    double c0;      // symbolic speed unit
    double H0;      // Hubble constant, km/s/Mpc
    double Om_m;    // matter density
    double Om_de;   // dark energy density
    double n_G;     // stored exponent of G(z); equals alpha + beta as doubles
    double n_c;     // stored exponent of c(z); equals gamma * alpha as doubles
    double n_H;     // stored exponent of H(z), found numerically
};

// The framework's fitted values.
KrelParams generate_krel_params();

// Omega(z) = Omega0 / a^alpha
double Omega_z(double z, KrelParams p);
// s(z) = a^beta * s0
double s_z(double z, KrelParams p);
// G(z) = (((Omega * k) * k) * r0) / s
double G_z(double z, KrelParams p);
// c(z) = ((Omega/Omega0)^gamma * c0) * (299792.458 / c0), km/s
double c_z(double z, KrelParams p);
// H(z) = sqrt(((z + 1)^3 * ((G / G0) * Om_m) + Om_de) * (H0 * H0)), km/s/Mpc,
// G0 = (((Omega0 * k) * k) * r0) / s0, so H(0) = H0.
double H_z(double z, KrelParams p);

}  // namespace micro_tuned

}  // namespace dn_model
