#!/usr/bin/env python3
"""Writes reference_values.hpp: arguments of pow, log10, exp and log with
their correctly rounded results, computed independently of the C++ code.

Each exact value is evaluated with Python's decimal module at 80 significant
digits (its exp, ln and log10 are correctly rounded at that precision), or
exactly with fractions when y is an integer, and rounded to the nearest double
by Python's int / int division, which is correctly rounded (ties to even) and
handles subnormal results.  A row whose value lies within 10^-70 (relative)
of a midpoint between two doubles would not be decided by 80 digits: none is
written, and the script says how many it left out.

The arguments come from a fixed random seed, in groups that exercise what
differs between C runtimes: integer exponents, negative powers of ten, x near
1 with large y, results near overflow and in the subnormal range, and the
golden ratio powers of the D_n model.

Run from the repository root:  python3 tests/portable_math/reference_values.py
"""
from decimal import Decimal, getcontext
from fractions import Fraction
import math
import os
import random

getcontext().prec = 80
TIE_GUARD = Fraction(1, 10 ** 70)
PHI = 1.618033988749895          # the double nearest (1 + sqrt 5) / 2
INV_PHI = 0.6180339887498948     # the double nearest 1 / phi
skipped = 0


def next_up(d):
    return math.nextafter(d, math.inf)


def next_down(d):
    return math.nextafter(d, -math.inf)


def to_double(v):
    """The double nearest the exact rational v (ties to even), or None
    when v is too close to a midpoint for its precision."""
    global skipped
    v = Fraction(v)
    if v == 0:
        return 0.0
    try:
        d = v.numerator / v.denominator
    except OverflowError:
        return math.inf if v > 0 else -math.inf
    if math.isinf(d):
        return d
    for neighbour in (next_up(d), next_down(d)):
        if math.isinf(neighbour):
            continue
        midpoint = (Fraction(d) + Fraction(neighbour)) / 2
        if abs(v - midpoint) <= abs(v) * TIE_GUARD and midpoint != v:
            skipped += 1
            return None
    return d


def exact_pow(x, y):
    """x^y for x != 0 as a Fraction (exact for integer y, else to 80 digits;
    a stand-in beyond the range of doubles)."""
    if y == int(y) and abs(y) <= 64:
        return Fraction(x) ** int(y)
    sign = -1 if x < 0 and int(y) % 2 == 1 else 1
    t = Decimal(abs(x)).ln() * Decimal(y)
    if t > 710:              # exp(710) > 2^1024: beyond every double
        return sign * Fraction(2) ** 1100
    if t < -746:             # exp(-746) < 2^-1076: rounds to zero
        return sign * Fraction(1, 2 ** 1100)
    return sign * Fraction(t.exp())


def log10_value(x):
    return Fraction(Decimal(x).log10())


def log_value(x):
    return Fraction(Decimal(x).ln())


def exp_value(x):
    if x > 710:              # beyond every double
        return Fraction(2) ** 1100
    if x < -746:             # rounds to zero
        return Fraction(1, 2 ** 1100)
    return Fraction(Decimal(x).exp())


def pow_rows(rng):
    rows = []

    def add(x, y, group):
        d = to_double(exact_pow(x, y))
        if d is not None:
            rows.append((x, y, d, group))

    for _ in range(1200):    # moderate x and y
        add(math.exp(rng.uniform(-20.0, 20.0)), rng.uniform(-60.0, 60.0), "moderate")
    for _ in range(500):     # any binade of x; y ln x spread over the whole result range
        x = math.ldexp(rng.uniform(1.0, 2.0), rng.randint(-1074, 1023))
        if x == 1.0:
            continue
        t = rng.uniform(-746.0, 710.0)
        add(x, t / math.log(x), "whole range")
    for _ in range(300):     # subnormal results
        x = math.exp(rng.uniform(-5.0, 5.0))
        if x == 1.0:
            continue
        t = rng.uniform(-745.2, -708.3)
        add(x, t / math.log(x), "subnormal")
    for _ in range(100):     # results near the overflow threshold
        x = math.exp(rng.uniform(-5.0, 5.0))
        if x == 1.0:
            continue
        t = rng.uniform(709.0, 709.9)
        add(x, t / math.log(x), "overflow edge")
    for _ in range(300):     # integer exponents
        add(rng.uniform(0.1, 100.0), float(rng.randint(-30, 30) or 2), "integer y")
    for _ in range(200):     # negative x, integer exponents
        add(-rng.uniform(0.1, 100.0), float(rng.randint(-20, 20) or 3), "negative x")
    for _ in range(200):     # x near 1, large y
        x = 1.0 + rng.uniform(-1e-6, 1e-6)
        if x == 1.0:
            continue
        add(x, rng.uniform(-1e8, 1e8), "x near 1")
    for n in range(-323, 309):   # powers of ten
        add(10.0, float(n), "power of ten")
    for _ in range(100):
        add(10.0, rng.uniform(-300.0, 300.0), "ten to real y")
    for _ in range(200):     # golden ratio powers as in Binet's formula
        add(PHI if rng.random() < 0.5 else INV_PHI, rng.uniform(-60.0, 60.0), "golden ratio")
    for n in range(-60, 61):
        if n != 0:
            add(PHI, float(n), "golden ratio")
            add(INV_PHI, float(n), "golden ratio")
    return rows


def unary_rows(value, arguments):
    rows = []
    for x, group in arguments:
        d = to_double(value(x))
        if d is not None:
            rows.append((x, d, group))
    return rows


def log_arguments(rng, distances):
    args = []
    for _ in range(600):     # any binade, subnormals included
        x = math.ldexp(rng.uniform(1.0, 2.0), rng.randint(-1074, 1023))
        if x != 1.0 and x != 0.0:
            args.append((x, "whole range"))
    for _ in range(200):     # near 1
        x = 1.0 + rng.uniform(-1e-3, 1e-3)
        if x != 1.0:
            args.append((x, "near 1"))
    for _ in range(200):
        args.append(distances())
    return args


def log10_rows(rng):
    args = log_arguments(rng, lambda: (rng.uniform(1.0, 30000.0), "distance"))
    for n in range(-323, 309):   # the doubles nearest 10^n
        x = float("1e%d" % n)
        if x != 1.0:
            args.append((x, "power of ten"))
    return unary_rows(log10_value, args)


def log_rows(rng):
    return unary_rows(log_value, log_arguments(rng, lambda: (rng.uniform(0.05, 20.0), "ratios")))


def exp_rows(rng):
    args = []
    for _ in range(500):
        args.append((rng.uniform(-746.0, 710.0), "whole range"))
    for _ in range(300):
        args.append((rng.uniform(-1.0, 1.0), "small"))
    for _ in range(100):     # |x| from 2^-54 to 2^-20
        args.append((math.ldexp(rng.uniform(-2.0, 2.0), -rng.randint(20, 53)), "tiny"))
    for _ in range(100):
        args.append((rng.uniform(-745.2, -708.4), "subnormal"))
    for _ in range(50):
        args.append((rng.uniform(709.0, 709.8), "overflow edge"))
    return unary_rows(exp_value, args)


def main():
    rng = random.Random(20240611)
    pows = pow_rows(rng)
    log10s = log10_rows(rng)
    exps = exp_rows(rng)
    logs = log_rows(rng)

    out = []
    w = out.append
    w("// Generated by tests/portable_math/reference_values.py: do not edit by hand.")
    w("// Correctly rounded results from Python's decimal module at 80 digits or")
    w("// exact fractions, rounded once to the nearest double.")
    w("#pragma once")
    w("")
    w("#include <array>")
    w("#include <limits>")
    w("")
    w("namespace reference_values {")
    w("")
    w("struct PowRow {")
    w("    double x;")
    w("    double y;")
    w("    double expected;")
    w("    const char* group;")
    w("};")
    w("")
    w("struct UnaryRow {")
    w("    double x;")
    w("    double expected;")
    w("    const char* group;")
    w("};")
    w("")

    def lit(d):
        if math.isinf(d):
            return "std::numeric_limits<double>::infinity()" if d > 0 else "-std::numeric_limits<double>::infinity()"
        if d == 0.0:
            return "-0.0" if math.copysign(1.0, d) < 0 else "0.0"
        return d.hex()

    w("inline constexpr std::array<PowRow, %d> pow_rows = {{" % len(pows))
    for x, y, d, g in pows:
        w('    {%s, %s, %s, "%s"},' % (lit(x), lit(y), lit(d), g))
    w("}};")
    w("")
    for name, rows in (("log10_rows", log10s), ("exp_rows", exps), ("log_rows", logs)):
        w("inline constexpr std::array<UnaryRow, %d> %s = {{" % (len(rows), name))
        for x, d, g in rows:
            w('    {%s, %s, "%s"},' % (lit(x), lit(d), g))
        w("}};")
        w("")
    w("} // namespace reference_values")

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "reference_values.hpp"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    print("%d pow, %d log10, %d exp, %d log rows; %d left out as too close to a midpoint"
          % (len(pows), len(log10s), len(exps), len(logs), skipped))


if __name__ == "__main__":
    main()
