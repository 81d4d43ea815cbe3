#!/usr/bin/env python3
"""Checks every line printed by portable_math_print against results computed
independently with Python's decimal module (80 digits) or exact fractions,
the same way as reference_values.py, and sin and cos as
trig_reference_values.py computes them.

Run:  build/bin/portable_math_print | python3 tests/portable_math/check_printed_values.py
Prints the number of lines checked, wrong, and left undecided (too close to a
midpoint for 80 digits); exits 1 when any line is wrong.
"""
import math
import sys

from reference_values import exact_pow, exp_value, log10_value, log_value, to_double
from trig_reference_values import cos_value, sin_value


def same(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return a == b and math.copysign(1.0, a) == math.copysign(1.0, b)


def main():
    checked = wrong = undecided = 0
    for line in sys.stdin:
        fields = line.replace("\r", "").split()
        if fields[0] == "pow":
            x, y, got = (float.fromhex(f) for f in fields[1:4])
            if x == 0.0 or x == 1.0 or y == 0.0 or math.isinf(x) or math.isinf(y) or math.isnan(x) or math.isnan(y):
                continue
            if x < 0 and y != int(y):
                continue
            expected = to_double(exact_pow(x, y))
        else:
            x, got = (float.fromhex(f) for f in fields[1:3])
            if fields[0] in ("sin", "cos"):
                if not math.isfinite(x):
                    continue
                expected = to_double((sin_value if fields[0] == "sin" else cos_value)(x))
                if expected == 0.0:
                    expected = x      # sin(+-0) = +-0
            elif fields[0] == "exp":
                if x == 0.0 or not math.isfinite(x):
                    continue
                expected = to_double(exp_value(x))
            else:
                if not (0.0 < x < math.inf) or x == 1.0:
                    continue
                value = log10_value if fields[0] == "log10" else log_value
                expected = to_double(value(x))
        if expected is None:
            undecided += 1
            continue
        checked += 1
        if not same(expected, got):
            wrong += 1
            if wrong <= 20:
                print("wrong:", line.strip(), "expected", expected.hex())
    print("%d checked, %d wrong, %d undecided" % (checked, wrong, undecided))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
