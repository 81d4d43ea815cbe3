// Type tags that let one typed test suite run the behaviour that both
// editions of dn_model share.
#pragma once

#include "dn_model.hpp"

#include <cstddef>
#include <vector>

namespace dn_model_test {

// Forwards each call unchanged to the first edition's free functions, so a typed test can write
// TypeParam::c_z and reach either namespace. The struct holds no state and is used only as a
// template argument. Its member names and signatures must match those of MicroTuned, because a
// typed suite compiles the same body against both.
struct FirstEdition {
    using Params = dn_model::first_edition::KrelParams;
    // Returned by value, so a test may change fields such as gamma without affecting later calls.
    static Params params() { return dn_model::first_edition::generate_krel_params(); }
    static double Omega_z(double z, Params p) { return dn_model::first_edition::Omega_z(z, p); }
    static double s_z(double z, Params p) { return dn_model::first_edition::s_z(z, p); }
    static double G_z(double z, Params p) { return dn_model::first_edition::G_z(z, p); }
    static double c_z(double z, Params p) { return dn_model::first_edition::c_z(z, p); }
    static double H_z(double z, Params p) { return dn_model::first_edition::H_z(z, p); }
    static double luminosity_distance(double z, Params p)
    {
        return dn_model::first_edition::luminosity_distance(z, p);
    }
    // Five times log10 of luminosity_distance in Mpc, plus 25: at z = 0.01, 41.8328 Mpc gives
    // 33.1076. Zero distance gives minus infinity, and a negative redshift NaN.
    static double distance_modulus(double z, Params p)
    {
        return dn_model::first_edition::distance_modulus(z, p);
    }
    static dn_model::RegressionResult linear_regression(const double* x, const double* y, int n)
    {
        return dn_model::first_edition::linear_regression(x, y, n);
    }
    // The radicand is held at 1e-15 or above, so Omega = 0, a negative Omega or NaN gives r^k *
    // sqrt(1e-15) rather than zero or NaN.
    static double D_n(double n, double beta, double r, double k, double Omega, double base)
    {
        return dn_model::first_edition::D_n(n, beta, r, k, Omega, base);
    }
    using Rates = dn_model::first_edition::Rates;
    // Takes redshifts in any order, repeats included. A null array in out is skipped; one z
    // outside 0 < z <= 1100 throws std::domain_error with nothing written.
    static void distances(const double* z, std::size_t n, const Params& p,
                          const dn_model::DistanceArrays& out)
    {
        dn_model::first_edition::distances(z, n, p, out);
    }
    static std::vector<double> distance_moduli(const std::vector<double>& z, const Params& p)
    {
        return dn_model::first_edition::distance_moduli(z, p);
    }
};

// Same interface over the micro-tuned edition. Its Params also carries Om_m and Om_de, so code
// that sets the densities has to branch on the edition.
struct MicroTuned {
    using Params = dn_model::micro_tuned::KrelParams;
    static Params params() { return dn_model::micro_tuned::generate_krel_params(); }
    static double Omega_z(double z, Params p) { return dn_model::micro_tuned::Omega_z(z, p); }
    static double s_z(double z, Params p) { return dn_model::micro_tuned::s_z(z, p); }
    static double G_z(double z, Params p) { return dn_model::micro_tuned::G_z(z, p); }
    static double c_z(double z, Params p) { return dn_model::micro_tuned::c_z(z, p); }
    // Matter enters as Om_m * G / G0, so with the stored record H(0) is H0, 70; the first
    // edition's H(0) differs from its H0.
    static double H_z(double z, Params p) { return dn_model::micro_tuned::H_z(z, p); }
    static double luminosity_distance(double z, Params p)
    {
        return dn_model::micro_tuned::luminosity_distance(z, p);
    }
    static double distance_modulus(double z, Params p)
    {
        return dn_model::micro_tuned::distance_modulus(z, p);
    }
    static dn_model::RegressionResult linear_regression(const double* x, const double* y, int n)
    {
        return dn_model::micro_tuned::linear_regression(x, y, n);
    }
    // Has no lower bound on the radicand: Omega = 0 gives 0, and a negative Omega gives NaN.
    static double D_n(double n, double beta, double r, double k, double Omega, double base)
    {
        return dn_model::micro_tuned::D_n(n, beta, r, k, Omega, base);
    }
    using Rates = dn_model::micro_tuned::Rates;
    static void distances(const double* z, std::size_t n, const Params& p,
                          const dn_model::DistanceArrays& out)
    {
        dn_model::micro_tuned::distances(z, n, p, out);
    }
    // An empty input returns an empty vector.
    static std::vector<double> distance_moduli(const std::vector<double>& z, const Params& p)
    {
        return dn_model::micro_tuned::distance_moduli(z, p);
    }
};

}  // namespace dn_model_test
