#!/usr/bin/env python3
"""Writes trig_reference_values.hpp: arguments of sin and cos with their
correctly rounded results, computed independently of the C++ code.

pi comes from the Gauss-Legendre (arithmetic-geometric mean) iteration in
Python's decimal module at 900 digits.  Each argument x, exact as a Decimal,
is reduced to x = k pi/2 + r with as many digits as x has before the point
plus 110 (so r is exact to 10^-100 even for x = 1e308), and sin r and cos r
are summed as Taylor series at 100 digits; the quadrant k mod 4 picks
+-sin r or +-cos r.  The value is rounded to the nearest double by
reference_values.to_double (Python's correctly rounded int / int division),
which leaves out values within 10^-70 of a midpoint between two doubles.

The arguments come from a fixed random seed, in groups: the scanner's
phases in [0, 2 pi), the model's n * pi for real and integer n in
[-100, 100], doubles in any binade, large arguments (1e22, 2^1000, 1e308 and
the double closest to a multiple of pi/2), the doubles nearest to multiples
of pi/2 and their neighbours, tiny arguments around the thresholds where
sin x stops rounding to x and cos x to 1, and both sides of the switches
between the reductions (pi/4 and 2^20).

Run from the repository root:  python3 tests/portable_math/trig_reference_values.py
"""
from decimal import Decimal, getcontext, localcontext, ROUND_HALF_EVEN
from fractions import Fraction
import functools
import math
import os
import random

import reference_values
from reference_values import to_double

PI_DIGITS = 900
PI_PRECISION = 1e-880        # |pi - PI| below this


def gauss_legendre_pi(digits):
    with localcontext() as ctx:
        ctx.prec = digits + 20
        a = Decimal(1)
        b = Decimal(1) / Decimal(2).sqrt()
        t = Decimal(1) / 4
        p = Decimal(1)
        while True:
            a_next = (a + b) / 2
            b = (a * b).sqrt()
            t -= p * (a - a_next) ** 2
            p *= 2
            if a == a_next:
                break
            a = a_next
        return (a + b) ** 2 / (4 * t)


PI = gauss_legendre_pi(PI_DIGITS)


def sin_cos_series(r):
    """sin r and cos r for a Decimal 0 < |r| < 1 at the current precision:
    the terms are summed until they fall below 10^-(precision + 5) of the
    first."""
    digits = getcontext().prec + 5
    s = Decimal(0)
    term = r                          # (-1)^n r^(2n+1) / (2n+1)!
    n = 0
    while abs(term) > abs(r).scaleb(-digits):
        s += term
        n += 1
        term = -term * r * r / ((2 * n) * (2 * n + 1))
    c = Decimal(0)
    term = Decimal(1)                 # (-1)^n r^(2n) / (2n)!
    n = 0
    while abs(term) > Decimal(1).scaleb(-digits):
        c += term
        n += 1
        term = -term * r * r / ((2 * n - 1) * (2 * n))
    return s, c


@functools.lru_cache(maxsize=16)
def sin_cos_value(x):
    """sin x and cos x as Fractions, to 100 significant digits at least (or
    exactly 0 and 1 for x = 0)."""
    if x == 0.0:
        return Fraction(0), Fraction(1)
    dx = Decimal(x)                   # exact
    integer_digits = max(dx.adjusted() + 1, 1)
    with localcontext() as ctx:
        ctx.prec = integer_digits + 110
        half_pi = +PI / 2
        k = (dx / half_pi).to_integral_value(rounding=ROUND_HALF_EVEN)
        r = dx - k * half_pi
    with localcontext() as ctx:
        ctx.prec = 100
        s, c = sin_cos_series(+r)
    quadrant = int(k) % 4
    values = {0: (s, c), 1: (c, -s), 2: (-s, -c), 3: (-c, s)}[quadrant]
    return Fraction(values[0]), Fraction(values[1])


def sin_value(x):
    return sin_cos_value(x)[0]


def cos_value(x):
    return sin_cos_value(x)[1]


def nearest_to_multiple(k):
    """The double nearest k pi/2 (k an integer)."""
    with localcontext() as ctx:
        ctx.prec = 60 + len(str(abs(k)))
        return float(k * PI / 2)


def arguments(rng):
    args = []
    add = lambda x, group: args.append((x, group))

    two_pi = 6.283185307179586         # the scanner's 2 pi
    for _ in range(800):
        add(rng.random() * two_pi, "phase")
    pi = 3.141592653589793             # the model's pi
    for _ in range(400):
        add(rng.uniform(-100.0, 100.0) * pi, "n pi")
    for n in range(-100, 101):
        add(float(n) * pi, "integer n pi")
    for _ in range(500):
        x = math.ldexp(rng.uniform(1.0, 2.0), rng.randint(-26, 19))
        add(x if rng.random() < 0.5 else -x, "any binade")
    for _ in range(400):
        x = math.ldexp(rng.uniform(1.0, 2.0), rng.randint(20, 1023))
        add(x if rng.random() < 0.5 else -x, "large")
    for x in (1e22, -1e22, 2.0 ** 1000, 1e308, -1e308, 1.7976931348623157e308, 2.0 ** 1023,
              6381956970095103 * 2.0 ** 797, 1e300, 2.0 ** 60, 2.0 ** 20, 1048575.9999999999):
        add(x, "large")
    multiples = [1, 2, 3, 4, 5, 6, 7, 8, 100, 355, 710, 1000, 103993, 104348, 208341, 312689,
                 833719, 1146408, 4272943, 5419351]
    multiples += [rng.randint(9, 2 ** 20) for _ in range(60)]
    multiples += [rng.randint(2 ** 20, 2 ** 62) for _ in range(60)]
    for k in multiples:
        x = nearest_to_multiple(k)
        for ulps in (-2, -1, 0, 1, 2):
            y = x
            for _ in range(abs(ulps)):
                y = math.nextafter(y, math.inf if ulps > 0 else -math.inf)
            add(y, "near k pi/2")
    for _ in range(200):
        add(math.ldexp(rng.uniform(1.0, 2.0), rng.randint(-29, -25)), "tiny")
    for x in (2.0 ** -26, 2.0 ** -27, 1.0536712127723509e-08, 1.053671212772351e-08, 1.0536712127723507e-08,
              1.4901161193847656e-08, 1.4901161193847655e-08, 5e-324, 2.2250738585072014e-308, 1e-300):
        add(x, "tiny")
        add(-x, "tiny")
    quarter = 0.7853981633974483       # the largest double below pi/4
    for x in (quarter, math.nextafter(quarter, 1.0), math.nextafter(quarter, 0.0),
              2.0 ** 20, math.nextafter(2.0 ** 20, 0.0), math.nextafter(2.0 ** 20, math.inf)):
        add(x, "reduction switch")
    return args


def main():
    rng = random.Random(20240612)
    rows = []
    for x, group in arguments(rng):
        s, c = sin_cos_value(x)
        ds, dc = to_double(s), to_double(c)
        if ds is not None and dc is not None:
            rows.append((x, ds, dc, group))

    def lit(d):
        if d == 0.0:
            return "-0.0" if math.copysign(1.0, d) < 0 else "0.0"
        return d.hex()

    out = []
    w = out.append
    w("// Generated by tests/portable_math/trig_reference_values.py: do not edit by hand.")
    w("// Correctly rounded sin x and cos x from Python's decimal module (pi by the")
    w("// Gauss-Legendre iteration, Taylor series at 100 digits), rounded once to")
    w("// the nearest double.")
    w("#pragma once")
    w("")
    w("#include <array>")
    w("")
    w("namespace trig_reference_values {")
    w("")
    w("struct TrigRow {")
    w("    double x;")
    w("    double sin;")
    w("    double cos;")
    w("    const char* group;")
    w("};")
    w("")
    w("inline constexpr std::array<TrigRow, %d> rows = {{" % len(rows))
    for x, s, c, g in rows:
        w('    {%s, %s, %s, "%s"},' % (lit(x), lit(s), lit(c), g))
    w("}};")
    w("")
    w("} // namespace trig_reference_values")

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "trig_reference_values.hpp"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("%d rows; %d values left out as too close to a midpoint" % (len(rows), reference_values.skipped))


if __name__ == "__main__":
    main()
