// dn_model.first_edition: the edition behind unification_report.
#include "editions.hpp"

namespace dn_python {

namespace {

namespace fe = dn_model::first_edition;
using Params = fe::KrelParams;

// Order matters: RecordBinding writes the repr, to_dict and the pickle state in this sequence, and
// a pickle holds bare values, so swapping two entries would load old pickles into the wrong
// fields. The table must live as long as the module, because RecordBinding and the lambdas it
// binds keep a reference to it, not a copy.
constexpr std::array<Field<Params>, 10> krel_fields = {{
    {"k", &Params::k, "Scale parameter; enters G squared (dimensionless)."},
    {"r0", &Params::r0, "Scale parameter; enters G linearly (dimensionless)."},
    {"Omega0", &Params::Omega0, "Omega at z = 0 (dimensionless)."},
    {"s0", &Params::s0, "s at z = 0 (dimensionless)."},
    {"alpha", &Params::alpha, "Exponent of Omega in (1 + z)."},
    {"beta", &Params::beta, "Exponent of s in (1 + z), with a minus sign."},
    {"gamma", &Params::gamma, "Coupling of c to Omega."},
    {"c0", &Params::c0, "Symbolic speed unit; cancels in c(z)."},
    {"H0", &Params::H0, "Hubble constant, km/s/Mpc."},
    {"M", &Params::M, "Absolute magnitude, mag (no function here reads it)."},
}};

constexpr std::array<ZFunction<Params>, 7> z_functions = {{
    {"Omega_z", &fe::Omega_z,
     "Omega(z) = Omega0 / a^alpha, a = 1 / (z + 1); dimensionless.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"s_z", &fe::s_z,
     "s(z) = (z + 1)^-beta * s0; dimensionless.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"G_z", &fe::G_z,
     "G(z) = (((Omega(z) * k) * k) * r0) / s(z); dimensionless, G(0) = 1.2199022571379416.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"c_z", &fe::c_z,
     "c(z) = ((Omega(z) / Omega0)^gamma * c0) * (299792.458 / c0), km/s.\n\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"H_z", &fe::H_z,
     "H(z) = sqrt(((G(z) * 0.3) * (z + 1)^3 + 0.7) * (H0 * H0)), km/s/Mpc.\n\n"
     "The densities 0.3 and 0.7 are fixed and G enters unnormalised, so\n"
     "H(0) = 72.27209916691761 with the fitted record, not H0.\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"luminosity_distance", &fe::luminosity_distance,
     "d_L(z) = (z + 1) * sum_i w_i * (c(z_i) / H(z_i)) * h, Mpc.\n\n"
     "Trapezoid rule over exactly 1000 intervals of [0, z]: h = z / 1000, z_i = i * h,\n"
     "weights 1/2 at the ends (each end term as (0.5 * f) * h) and 1 inside.\n"
     "The bits of the C++ library and of the reports; for many redshifts\n"
     "luminosity_distances is some 1000 times as fast (one pass, not these bits).\n"
     "d_L(0) = 0; for -1 < z < 0 the distance is negative.\n"
     "z: redshift, a number or an array; p: KrelParams (default: the fitted record)."},
    {"distance_modulus", &fe::distance_modulus, distance_modulus_doc},
}};

}  // namespace

void bind_first_edition(py::module_& m)
{
    // The class comes before the functions so that pybind11 can show its Python name in their
    // signatures. The name is also part of the pickle tag, KrelParams/1, so changing it would make
    // from_state refuse existing pickles.
    RecordBinding<Params, 10>("KrelParams", krel_fields, &fe::generate_krel_params)
        .bind(m,
              "The first edition's parameter record: ten floats, k, r0, Omega0, s0, alpha,\n"
              "beta, gamma, c0, H0 (km/s/Mpc) and M (mag).\n\n"
              "KrelParams(**fields) starts from the fitted record (generate_krel_params())\n"
              "and sets the fields named; an unknown name is a TypeError.");
    m.def("generate_krel_params", &fe::generate_krel_params,
          "The framework's fitted record (a new KrelParams on every call).");
    bind_z_functions(m, z_functions, &fe::generate_krel_params);
    bind_array_distances<Params>(m, &fe::distances, &fe::generate_krel_params);
    m.def(
        "prime_product_index",
        [](const py::object& n, const py::object& beta) {
            // The inner lambda runs with the GIL released, so it handles plain doubles and no
            // Python objects. With n = 3 and beta = 0.5 the index is floor(3.5) = 3.
            return elementwise<double, 2>(
                {{{"n", n}, {"beta", beta}}},
                [](const std::array<double, 2>& v) { return fe::prime_product_index(v[0], v[1]); });
        },
        py::arg("n"), py::arg("beta"),
        "The PRIMES entry at floor(n + beta) mod 50, as a float (prime_at_index(n + beta)).");
    // fmax returns its other operand when one is NaN, so the floor catches negative and NaN
    // products alike: D_n is then sqrt(1e-15) * r^k, about 3.16e-8 * r^k.
    bind_D_n(
        m, &fe::D_n,
        "D_n = sqrt(R) * r^k, m = n + beta,\n"
        "R = fmax((((F_m * phi) * base^m) * P_m) * Omega, 1e-15) (a NaN product gives 1e-15);\n"
        "F_m = fibonacci_real(m), P_m = prime_at_index(m).  Dimensionless; the units are\n"
        "those the caller gives Omega, r and base.  Arguments broadcast as in NumPy.");
    // With two points the residuals vanish, up to rounding, and std_err divides by n - 2 = 0; with
    // one point the deviations of x are zero, so the slope is already 0 / 0.
    bind_linear_regression(
        m, &fe::linear_regression,
        "Least-squares line y = slope * x + intercept, from deviations from the means.\n\n"
        "x, y: 1-d arrays of one length.  Returns RegressionResult(slope, intercept,\n"
        "r_squared = 1 - SSres / SStot, std_err = sqrt(SSres / (n - 2))), in the units of\n"
        "y per unit of x (slope), of y (intercept, std_err) and none (r_squared).\n"
        "Fewer than three points give NaN or infinities, not an error.");
}

}  // namespace dn_python
