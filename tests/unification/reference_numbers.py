#!/usr/bin/env python3
"""Independent calculation of the computed numbers in expected_output.txt.

Evaluates the first-edition cosmology (parameter record, Omega, s, G, c, H),
the trapezoid luminosity distance over 1000 intervals, the distance modulus
and the deviation-from-means line fit in Python doubles, in the same order of
operations, and prints the report lines that carry computed numbers with the
report's printf formats.  Python's float formatting rounds the exact binary
value, like C's printf.

Run: python3 tests/unification/reference_numbers.py
"""
import math

# First-edition parameter record.
k, r0, Omega0, s0 = 1.049342, 1.049676, 1.049675, 0.994533
alpha, beta, gamma = 0.340052, 0.360942, 0.993975
c0, H0, M = 3303.402087, 70.0, -19.3


def a_of_z(z):
    return 1.0 / (z + 1.0)


def Omega_z(z):
    return Omega0 / math.pow(a_of_z(z), alpha)


def s_z(z):
    return math.pow(z + 1.0, -beta) * s0


def G_z(z):
    return (((Omega_z(z) * k) * k) * r0) / s_z(z)


def c_z(z):
    return (math.pow(Omega_z(z) / Omega0, gamma) * c0) * (299792.458 / c0)


def H_z(z):
    R = ((G_z(z) * 0.3) * math.pow(z + 1.0, 3.0) + 0.7) * (H0 * H0)
    return math.sqrt(R)


def luminosity_distance(z):
    h = z / 1000.0
    total = 0.0
    for i in range(1001):
        zi = float(i) * h
        f = c_z(zi) / H_z(zi)
        if i == 0 or i == 1000:
            total += (0.5 * f) * h
        else:
            total += f * h
    return (z + 1.0) * total


def distance_modulus(z):
    return math.log10(luminosity_distance(z)) * 5.0 + 25.0


def linear_regression(x, y):
    n = len(x)
    sx = 0.0
    sy = 0.0
    for i in range(n):
        sx += x[i]
        sy += y[i]
    xm = sx / n
    ym = sy / n
    sxx = 0.0
    sxy = 0.0
    for i in range(n):
        sxx += (x[i] - xm) * (x[i] - xm)
        sxy += (y[i] - ym) * (x[i] - xm)
    slope = sxy / sxx
    intercept = ym - xm * slope
    sstot = 0.0
    ssres = 0.0
    for i in range(n):
        sstot += (y[i] - ym) * (y[i] - ym)
        e = y[i] - (x[i] * slope + intercept)
        ssres += e * e
    return slope, intercept, 1.0 - ssres / sstot, math.sqrt(ssres / float(n - 2))


SUPERNOVAE = [
    (0.01, 33.108, 0.10), (0.05, 36.673, 0.08), (0.1, 38.26, 0.07),
    (0.2, 39.91, 0.09), (0.3, 40.915, 0.10), (0.4, 41.646, 0.12),
    (0.5, 42.223, 0.13), (0.6, 42.699, 0.15), (0.7, 43.105, 0.16),
    (0.8, 43.457, 0.18), (0.9, 43.769, 0.19), (1.0, 44.048, 0.20),
    (1.2, 44.53, 0.25), (1.5, 45.118, 0.30),
]

chi2_total = 0.0
sum_d = 0.0
sum_abs = 0.0
for z, mu_obs, sigma in SUPERNOVAE:
    mu_C = distance_modulus(z)
    d = mu_obs - mu_C
    chi2 = (d * d) / (sigma * sigma)
    chi2_total += chi2
    sum_d += d
    sum_abs += abs(d)
    print("  %.3f   %7.2f   %7.2f   %+6.2f   %.2f   %7.3f" % (z, mu_obs, mu_C, d, d / sigma, chi2),
          "   # mu_C = %.7f, Delta_mu = %.3e" % (mu_C, d))
R = chi2_total / 6
print("  chi^2 total           = %.2f" % chi2_total, "   # %.3e" % chi2_total)
print("  chi^2/dof (reduced)   = %.3f" % R, "   # R = %.3e" % R)
print("  Mean residual      = %+.3f mag" % (sum_d / 14.0), "   # %.3e" % (sum_d / 14.0))
print("  Mean |residual|    = %.3f mag" % (sum_abs / 14.0), "   # A = %.3e" % (sum_abs / 14.0))

G0, c_0, H_0 = G_z(0.0), c_z(0.0), H_z(0.0)
x = [math.log(1.0 + z) for z, _, _ in SUPERNOVAE]
fits = []
for name, f, ref in (("G", G_z, G0), ("c", c_z, c_0), ("H", H_z, H_0)):
    y = [math.log(f(z) / ref) for z, _, _ in SUPERNOVAE]
    slope, _, r2, se = linear_regression(x, y)
    fits.append(slope)
    print("  %s(z)/%s0 ~ (1+z)^%.4f  [R^2 = %.6f, stderr = %.4f]" % (name, name, slope, r2, se),
          "   # slope %.10f, R^2 %.10f, stderr %.3e" % (slope, r2, se))
print("  exponents ~ %.2f %.2f %.2f" % tuple(fits))
print("            %.4f (G), %.4f (c), %.4f (H)" % tuple(fits))

for i in range(11):
    z = float(i) * 0.2
    print("  %.1f     %8.4f    %10.1f        %7.2f" % (z, G_z(z) / G0, c_z(z), H_z(z)))

RELS = [0.00026, 0.00245, 0.00158, 0.00716, 0.00201, 0.00288, 0.00154, 0.00094,
        0.00252, 0.00476, 0.00207, 0.00519, 0.00201, 0.0006, 0.00478]
print("rel_error x 100:", " ".join("%.2f%%" % (r * 100.0) for r in RELS))
for count in (0, 3, 12, 15, 11, 9, 8):
    print("count %2d -> %.1f%%" % (count, float(count) * 100.0 / 15.0))
