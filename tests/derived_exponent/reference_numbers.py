#!/usr/bin/env python3
"""Independent re-computation of the numbers that derived_exponent_report prints.

Python floats are IEEE doubles and math.pow/log/log10/sqrt call the C library,
so following the micro-tuned model's formulas in the same evaluation order
gives the same doubles as the C++ library.  The moduli, residuals, fits and
constant errors of expected_output.txt were taken from this script's output
(the texts around them were copied from the report's fixed lines); the
stated reference points (d_L and mu at z = 0.01, 0.5 and 1.5, H(1), chi^2/dof
0.070, mean residual +0.098, the H fit) were checked against it.

    python3 reference_numbers.py            # the compiled-in record
    python3 reference_numbers.py --altered  # H0 = 35, n_G = 0.5, n_H = -1.291222
                                            # (the record of the section test)
"""
import math
import sys

p = dict(k=1.049342, r0=1.049676, Omega0=1.049675, s0=0.994533, alpha=0.340052,
         beta=0.360942, gamma=0.993975, c0=3303.402087, H0=70.0, Om_m=0.3,
         Om_de=0.7, n_G=0.700994, n_c=0.3380031867, n_H=1.291222)
if "--altered" in sys.argv:
    p.update(H0=35.0, n_G=0.5, n_H=-1.291222)


def a_of_z(z):
    return 1.0 / (z + 1.0)


def Omega_z(z):
    return p["Omega0"] / math.pow(a_of_z(z), p["alpha"])


def s_z(z):
    return math.pow(a_of_z(z), p["beta"]) * p["s0"]


def G_z(z):
    return (((Omega_z(z) * p["k"]) * p["k"]) * p["r0"]) / s_z(z)


def c_z(z):
    return (math.pow(Omega_z(z) / p["Omega0"], p["gamma"]) * p["c0"]) * (299792.458 / p["c0"])


def H_z(z):
    G0 = (((p["Omega0"] * p["k"]) * p["k"]) * p["r0"]) / p["s0"]
    R = (math.pow(z + 1.0, 3.0) * ((G_z(z) / G0) * p["Om_m"]) + p["Om_de"]) * (p["H0"] * p["H0"])
    return math.sqrt(R)


def luminosity_distance(z):
    h = z / 1000.0
    total = 0.0
    for i in range(1001):
        zi = float(i) * h
        f = c_z(zi) / H_z(zi)
        total += f * (0.5 if i in (0, 1000) else 1.0)
    return ((z + 1.0) * total) * h


def distance_modulus(z):
    return math.log10(luminosity_distance(z)) * 5.0 + 25.0


def linear_regression(x, y):
    n = len(x)
    Sx = Sxx = Sy = Sxy = 0.0
    for xi, yi in zip(x, y):
        Sx += xi
        Sxx += xi * xi
        Sy += yi
        Sxy += xi * yi
    D = n * Sxx - Sx * Sx
    slope = (n * Sxy - Sy * Sx) / D
    intercept = (Sy - slope * Sx) / n
    ybar = Sy / n
    SStot = SSres = 0.0
    for xi, yi in zip(x, y):
        SStot += (yi - ybar) ** 2
        r = yi - (xi * slope + intercept)
        SSres += r * r
    return slope, 1.0 - SSres / SStot, math.sqrt(SSres / (n - 2.0))


Z = [0.01, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.5]
MU = [33.108, 36.591, 38.457, 40.269, 41.347, 42.029, 42.223, 42.599, 42.957,
      43.297, 43.562, 43.744, 44.314, 45.118]

print("d_L(0.01) %.7f  d_L(0.5) %.6f  d_L(1.5) %.5f  H(1) %.7f"
      % (luminosity_distance(0.01), luminosity_distance(0.5), luminosity_distance(1.5), H_z(1.0)))
total = total_sq = 0.0
for z, mu_expected in zip(Z, MU):
    mu = distance_modulus(z)
    d = mu - mu_expected
    print("z = %.3f    %8.3f     %8.3f       %+.2f    [mu %.7f, Delta %.6f]" % (z, mu, mu_expected, d, mu, d))
    total += d
    total_sq += d * d
print("chi^2/dof = %.3f [%.6f]   Mean residual = %+.3f [%.6f]"
      % (total_sq / 14.0, total_sq / 14.0, total / 14.0, total / 14.0))

x = [math.log(1.0 + z) for z in Z]
for name, f, n_stored in (("G", G_z, p["n_G"]), ("c", c_z, p["n_c"]), ("H", H_z, p["n_H"])):
    f0 = f(0.0)
    slope, r2, se = linear_regression(x, [math.log(f(z) / f0) for z in Z])
    e = abs(slope - n_stored)
    print("%s: slope %.4f  R^2 %.6f  stderr %.4f  Error: %.6f (%.4f%%)"
          % (name, slope, r2, se, e, e / n_stored * 100.0))

CHECKS = [
    ("Fine structure", 0.0072973525693, 0.007297353084),
    ("Planck constant", 6.62607015e-34, 6.626073e-34),
    ("Elem. charge", 1.602176634e-19, 1.602176e-19),
    ("Grav. constant", 6.6743e-11, 6.674255e-11),
    ("Electron mass", 9.1093837015e-31, 9.109372e-31),
    ("Proton mass", 1.67262192369e-27, 1.672638e-27),
    ("Neutron mass", 1.67492749804e-27, 1.674942e-27),
    ("Boltzmann k", 1.380649e-23, 1.380642e-23),
    ("Speed of light", 299792458.0, 299792600.0),
    ("Vacuum permit.", 8.8541878128e-12, 8.854185e-12),
    ("Vacuum permeab", 1.25663706212e-06, 1.2566368e-06),
    ("Avogadro N_A", 6.02214076e+23, 6.022141e+23),
    ("Gas constant R", 8.314462618, 8.31446),
    ("Stefan-Boltz.", 5.670374419e-08, 5.670372e-08),
    ("Rydberg const.", 10973731.56816, 10973732.0),
]
for name, codata, dn in CHECKS:
    err = abs(dn - codata) / codata * 100.0
    print("%-18s  %13.6e  %13.6e  %7.2f%%    [error %.6f %%]" % (name, codata, dn, err, err))
