#!/usr/bin/env python3
"""Checks a triage run of exponent_scanner independently of its C++ code.

    check_triage.py STDOUT WORKTODO [PLAIN_STDOUT]

STDOUT: the run's standard output (progress ETA masked); WORKTODO: the work
file it wrote; PLAIN_STDOUT: the expected output of the same scan without the
triage options, which must be the start of STDOUT.  Every triage line is
verified with Python's exact integers and sympy (Debian: python3-sympy):

- one line per distinct p of the ranked list, in the order of first
  appearance, with the rank of that appearance;
- known Mersenne prime: p among the 52 known exponents;
- p composite: p is not prime and the factor is its smallest (sympy.factorint);
- factor found: q = 2kp + 1, pow(2, p, q) == 1, q prime, and no smaller k
  gives a factor (every k tried);
- no factor below 2^B: p prime, not known, and no q = 2kp + 1 < 2^B divides
  2^p - 1 (every k tried, so keep B small);
- the survivor count, and the work file: one line PRP=1,2,p,-1,B,0 per
  survivor, in order.
"""

import re
import sys

import sympy

KNOWN = {2, 3, 5, 7, 13, 17, 19, 31, 61, 89, 107, 127, 521, 607, 1279, 2203, 2281, 3217,
         4253, 4423, 9689, 9941, 11213, 19937, 21701, 23209, 44497, 86243, 110503, 132049,
         216091, 756839, 859433, 1257787, 1398269, 2976221, 3021377, 6972593, 13466917,
         20996011, 24036583, 25964951, 30402457, 32582657, 37156667, 42643801, 43112609,
         57885161, 74207281, 77232917, 82589933, 136279841}


def fail(message):
    sys.exit("check_triage: " + message)


def first_factor_k(p, most_k):
    for k in range(1, most_k + 1):
        q = 2 * k * p + 1
        if p < 128 and q >= 2**p - 1:
            return None
        if pow(2, p, q) == 1:
            return k
    return None


def check_line(p, status):
    """Checks one status text; returns the depth of a survivor, else None."""
    if status.startswith("p below 2"):
        if p >= 2 or status != f"p below 2: 2^p - 1 = {p} is not prime":
            fail(f"p={p}: {status}")
    elif status == "known Mersenne prime":
        if p not in KNOWN:
            fail(f"p={p} is not a known Mersenne exponent")
    elif m := re.fullmatch(r"p composite: smallest prime factor (\d+)", status):
        if p < 2 or sympy.isprime(p) or min(sympy.factorint(p)) != int(m[1]):
            fail(f"p={p}: {status}")
    elif m := re.fullmatch(r"factor found: q = 2kp \+ 1 = (\d+) divides 2\^p - 1 \(k = (\d+)"
                           r"(, Euler's rule)?\)", status):
        q, k = int(m[1]), int(m[2])
        if q != 2 * k * p + 1 or pow(2, p, q) != 1 or not sympy.isprime(q):
            fail(f"p={p}: {status}")
        if first_factor_k(p, k) != k:
            fail(f"p={p}: a smaller factor than {q} exists")
        if m[3] and (k != 1 or p % 4 != 3):
            fail(f"p={p}: Euler's rule does not give {q}")
    elif m := re.fullmatch(r"no factor below 2\^(\d+): worth a PRP test", status):
        bits = int(m[1])
        if not sympy.isprime(p) or p in KNOWN:
            fail(f"p={p} survives but is composite or known")
        if first_factor_k(p, (2**bits - 2) // (2 * p)) is not None:
            fail(f"p={p}: a factor below 2^{bits} exists")
        return bits
    else:
        fail(f"p={p}: unknown status {status!r}")
    return None


def main():
    out = open(sys.argv[1], encoding="utf-8").read()
    if len(sys.argv) > 3:
        plain = open(sys.argv[3], encoding="utf-8").read().replace("\r\n", "\n")
        plain = re.sub(r"ETA ~ [0-9]+s", "ETA ~ Ns", plain)
        if not out.startswith(plain):
            fail("the output does not begin with the plain scan's output")
    ranked = [int(p) for p in re.findall(r"^[ \d]\d  ω=\S+  p=(\d+)  ", out, re.M)]
    head, _, triage = out.partition("\n=== TRIAGE: TRIAL FACTORING OF 2^p - 1 ===\n")
    if not triage:
        fail("no triage section")
    lines = triage.split("\n\n")[0].splitlines()
    expected_order = []
    for rank, p in enumerate(ranked, start=1):
        if p not in [q for _, q in expected_order]:
            expected_order.append((rank, p))
    survivors = []
    if len(lines) != len(expected_order):
        fail(f"{len(lines)} triage lines for {len(expected_order)} distinct exponents")
    for line, (rank, p) in zip(lines, expected_order):
        m = re.fullmatch(r"([ \d]\d)  p=(\d+)  (.*)", line)
        if not m or int(m[1]) != rank or int(m[2]) != p:
            fail(f"line {line!r}, expected rank {rank} and p={p}")
        bits = check_line(p, m[3])
        if bits is not None:
            survivors.append(f"PRP=1,2,{p},-1,{bits},0")
    summary = (f"Surviving: {len(survivors)} of {len(lines)} exponents (no factor below 2^B "
               "says nothing about primality)")
    if summary not in triage:
        fail(f"no line {summary!r}")
    work = open(sys.argv[2], encoding="utf-8").read().splitlines()
    if work != survivors:
        fail(f"work file {work}, expected {survivors}")
    print(f"check_triage: {len(lines)} triage lines and {len(work)} work lines confirmed")


if __name__ == "__main__":
    main()
