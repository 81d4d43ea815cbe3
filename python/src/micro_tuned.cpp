// dn_model.micro_tuned: the edition behind derived_exponent_report.
#include "editions.hpp"

namespace dn_python {

namespace {

namespace mt = dn_model::micro_tuned;
using Params = mt::KrelParams;

// As in the first edition, the order is the pickle format and the table must outlive the bindings
// that refer to it. The first nine fields stand in the same order as there, but a state of ten
// values is refused here, because from_state wants fourteen.
constexpr std::array<Field<Params>, 14> krel_fields = {{
    {"k", &Params::k, "Scale parameter; enters G squared (dimensionless)."},
    {"r0", &Params::r0, "Scale parameter; enters G linearly (dimensionless)."},
    {"Omega0", &Params::Omega0, "Omega at z = 0 (dimensionless)."},
    {"s0", &Params::s0, "s at z = 0 (dimensionless)."},
    {"alpha", &Params::alpha, "Matter density exponent."},
    {"beta", &Params::beta, "Scale factor exponent."},
    {"gamma", &Params::gamma, "c-Omega coupling."},
    {"c0", &Params::c0, "Symbolic speed unit; cancels in c(z)."},
    {"H0", &Params::H0, "Hubble constant, km/s/Mpc."},
    {"Om_m", &Params::Om_m, "Matter density (dimensionless)."},
    {"Om_de", &Params::Om_de, "Dark energy density (dimensionless)."},
    {"n_G", &Params::n_G, "Stored exponent of G(z); alpha + beta in the fitted record."},
    {"n_c", &Params::n_c, "Stored exponent of c(z); gamma * alpha in the fitted record."},
    {"n_H", &Params::n_H, "Stored exponent of H(z), found numerically."},
}};

// s(z) and the distance follow the first edition's formulas with other groupings (a^beta against
// (z + 1)^-beta, h applied once against h in each term), so the last bits can differ and the two
// sets of functions are not interchangeable. At z = 0, G / G0 is 1 and H is sqrt(Om_m + Om_de) *
// H0, so H(0) = H0 holds when the densities add up to 1, as 0.3 and 0.7 do.
constexpr std::array<ZFunction<Params>, 8> z_functions = {{
    {"Omega_z", &mt::Omega_z,
     "Omega(z) = Omega0 / a^alpha, a = 1 / (z + 1); dimensionless.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"s_z", &mt::s_z,
     "s(z) = a^beta * s0, a = 1 / (z + 1); dimensionless.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"G_z", &mt::G_z,
     "G(z) = (((Omega(z) * k) * k) * r0) / s(z); dimensionless, G(0) = 1.2199022571379416.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"c_z", &mt::c_z,
     "c(z) = ((Omega(z) / Omega0)^gamma * c0) * (299792.458 / c0), km/s.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"H_z", &mt::H_z,
     "H(z) = sqrt(((z + 1)^3 * ((G(z) / G0) * Om_m) + Om_de) * (H0 * H0)), km/s/Mpc,\n"
     "G0 = (((Omega0 * k) * k) * r0) / s0, so H(0) = H0.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"integrand", &mt::integrand,
     "c(z) / H(z), Mpc: the integrand of the luminosity distance.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"luminosity_distance", &mt::luminosity_distance,
     "d_L(z) = ((z + 1) * sum_i w_i * c(z_i) / H(z_i)) * h, Mpc.\n\n"
     "Trapezoid rule over exactly 1000 intervals of [0, z]: h = z / 1000, z_i = i * h,\n"
     "weights 1/2 at the ends and 1 inside; h applied once, at the end.\n"
     "The bits of the C++ library and of the reports; for many redshifts\n"
     "luminosity_distances is some 1000 times as fast (one pass, not these bits).\n"
     "d_L(0) = 0; for -1 < z < 0 the distance is negative.\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"distance_modulus", &mt::distance_modulus, distance_modulus_doc},
}};

}  // namespace

// Both editions bind a class named KrelParams. They can, because the C++ types differ and each is
// registered in the scope of its own submodule.
void bind_micro_tuned(py::module_& m)
{
    RecordBinding<Params, 14>("KrelParams", krel_fields, &mt::generate_krel_params)
        .bind(m,
              "The micro-tuned edition's parameter record: fourteen floats, k, r0, Omega0,\n"
              "s0, alpha, beta, gamma, c0, H0 (km/s/Mpc), Om_m, Om_de, n_G, n_c and n_H.\n\n"
              "KrelParams(**fields) starts from the fitted record (generate_krel_params())\n"
              "and sets the fields named; an unknown name is a TypeError.  n_G, n_c and n_H\n"
              "are stored values: changing alpha, beta or gamma does not change them.");
    m.def("generate_krel_params", &mt::generate_krel_params,
          "The framework's fitted record (a new KrelParams on every call).");
    bind_z_functions(m, z_functions, &mt::generate_krel_params);
    bind_array_distances<Params>(m, &mt::distances, &mt::generate_krel_params);
    m.def(
        "prime_product_index",
        [](const py::object& x) {
            // The template argument std::int32_t sets the array dtype and makes a call with a
            // plain number return a Python int. For x = 53.7 the index is floor(53.7) mod 50 = 3.
            // With one argument, broadcast has nothing to do and returns the array as it is.
            return elementwise<std::int32_t, 1>({{{"x", x}}}, [](const std::array<double, 1>& v) {
                return mt::prime_product_index(v[0]);
            });
        },
        py::arg("x"), "The PRIMES entry at floor(x) mod 50, as an int (int32 for arrays).");
    // With no floor under R, a negative product reaches sqrt and shows up as NaN, where the first
    // edition gives about 3.16e-8 * r^k. The factors are also multiplied in another order, so
    // positive results can differ in the last bits.
    bind_D_n(m, &mt::D_n,
             "D_n = sqrt(R) * r^k, m = n + beta, R = (base^m * ((F_m * phi) * P_m)) * Omega\n"
             "(no lower bound: a negative R gives NaN); F_m = fibonacci_real(m),\n"
             "P_m = prime_at_index(m).  Dimensionless; the units are those the caller gives\n"
             "Omega, r and base.  Arguments broadcast as in NumPy.");
    // Raw sums lose digits when x is large against its spread: near x = 1e9 the squares are about
    // 1e18, where neighbouring doubles lie 128 apart. The first edition works from deviations
    // instead, so the two fits can differ on the same data.
    bind_linear_regression(
        m, &mt::linear_regression,
        "Least-squares line y = slope * x + intercept, from raw sums.\n\n"
        "x, y: 1-d arrays of one length.  Returns RegressionResult(slope, intercept,\n"
        "r_squared = 1 - SSres / SStot, std_err = sqrt(SSres / (n - 2.0))), in the units of\n"
        "y per unit of x (slope), of y (intercept, std_err) and none (r_squared).\n"
        "Fewer than three points give NaN or infinities, not an error.");
}

}  // namespace dn_python
