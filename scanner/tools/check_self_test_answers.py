#!/usr/bin/env python3
"""Independent check of the self-test's stored answers
(scanner/include/scanner/self_test_answers.hpp).

Every answer is recomputed by the scanner's Python reference
(scanner_reference.py, beside this file) with the correctly rounded
functions (mpmath at 300 bits rounded once to the nearest double, what
portable_math returns), so the bits must agree exactly: the 52 known primes'
estimates, every field of every frequency row, and every function row.  The
stored file is read whole, its comments removed, so rows that the formatter
wraps over several lines count as well; the numbers of rows found are
checked against those the header declares.  Needs mpmath (Debian:
python3-mpmath).  Run from anywhere (CTest runs it):
    python3 scanner/tools/check_self_test_answers.py
"""

import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scanner_reference as ref  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
HEADERS = os.path.join(ROOT, "scanner", "include", "scanner")
M = ref.correctly_rounded_math()
HEX = r"-?(?:0x[0-9a-f.]+p[+-]\d+|inf|nan)"


def code_of(name):
    """The header's text without comments, white space folded to one blank."""
    text = open(os.path.join(HEADERS, name), encoding="utf-8").read()
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r"\s+", " ", text)


def number(text):
    if text.lstrip("-") in ("inf", "nan"):
        return float(text)
    return float.fromhex(text)


def same(a, b):
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return a == b and math.copysign(1.0, a) == math.copysign(1.0, b)


def declared(field):
    """The size of a field of SelfTestAnswers (self_test.hpp)."""
    code = code_of("self_test.hpp")
    return int(re.search(r"std::array<\w+, (\d+)> %s;" % field, code).group(1))


def check_known(code, known):
    rows = re.findall(r"\{(\d+), (\d+), \"(\d+)\"\}", known)
    omegas = re.findall(r"\{(\d+), (%s)\}" % HEX, code)
    bad = 0
    if len(rows) != declared("known_omegas") or len(omegas) != len(rows):
        print("known: %d primes, %d stored omegas" % (len(rows), len(omegas)))
        bad += 1
    for (p, count, prefix), (stored_p, omega) in zip(rows, omegas):
        estimated, om = ref.estimate_from_digits(int(count), prefix, M)
        if estimated != int(p) or stored_p != p or not same(om, number(omega)):
            bad += 1
            print("known", p, estimated, om.hex(), omega)
    print("known omegas checked", len(rows), "bad", bad)
    return bad


FIELDS = ["d_index", "d_number", "theta", "phase", "d_real", "golden", "radius", "resonance"]


def check_frequencies(code, anchor_omega):
    row = r"\{(%s), (\d), (\d), " % HEX + ", ".join(["(%s)" % HEX] * 8) + r", (\d+)\}"
    rows = re.findall(row, code)
    anchor = ref.lattice_point(anchor_omega, M)
    bad = 0
    if len(rows) != declared("frequencies"):
        print("frequencies: %d rows found, %d declared" % (len(rows), declared("frequencies")))
        bad += 1
    for t in rows:
        omega = number(t[0])
        point = ref.lattice_point(omega, M)
        stored = [int(t[1]), int(t[2])] + [number(x) for x in t[3:9]]
        for name, value in zip(FIELDS, stored):
            if not same(float(point[name]), float(value)):
                bad += 1
                print("lattice", t[0], name, point[name], value)
        dn = ref.dn_builtin(int(t[2]), number(t[7]), omega, M)
        if not same(dn, number(t[9])):
            bad += 1
            print("dn", t[0], dn, t[9])
        stored_point = dict(zip(FIELDS, stored))
        score = ref.resonance_score(stored_point, omega, number(t[9]), anchor, anchor_omega, M)
        if not same(score, number(t[10])):
            bad += 1
            print("score", t[0], score, t[10])
        p = ref.exponent_from_omega(omega, M)
        if p != int(t[11]):
            bad += 1
            print("p", t[0], p, t[11])
    print("frequency rows", len(rows), "bad", bad)
    return bad


def check_functions(code):
    rows = re.findall(r"\{F::(\w+), (%s), (%s), (%s)\}" % (HEX, HEX, HEX), code)
    bad = 0
    if len(rows) != declared("math"):
        print("functions: %d rows found, %d declared" % (len(rows), declared("math")))
        bad += 1
    for name, x, y, result in rows:
        x, y, result = number(x), number(y), number(result)
        value = M.pow(x, y) if name == "pow" else getattr(M, name)(x)
        if not same(value, result):
            bad += 1
            print("math", name, x, y, value.hex(), result.hex())
    print("math rows", len(rows), "bad", bad)
    return bad


def main():
    code = code_of("self_test_answers.hpp")
    known = code_of("known_mersenne_primes.hpp")
    anchor = number(re.search(r"\}\}, (%s), \{\{" % HEX, code).group(1))
    bad = check_known(code, known) + check_frequencies(code, anchor) + check_functions(code)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
