#!/usr/bin/env python3
"""Checks a triage run of exponent_scanner independently of its C++ code.

    check_triage.py [--below-frontier] [--prp-only] [--json=DOCUMENT] STDOUT WORKTODO [PLAIN_STDOUT]

STDOUT: the run's standard output (progress ETA masked); WORKTODO: the work
file it wrote, or - when there is none to compare (nothing written, or a file
that held other entries before); PLAIN_STDOUT: the expected output of the same scan without the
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
- the count of ranks against distinct exponents;
- a survivor's status: "worth a PRP test" at the field's depth (read here
  from data/mersenne_factoring/tf_breakeven.txt), else "worth factoring
  deeper before a PRP test";
- each survivor's five notes: the PRP test's cost, recomputed here from the
  squaring times in the scanner's table (interpolated in log p and log
  time); whether p lies below the largest known Mersenne exponent; its depth
  against the table, with the cost of the gap from the trial factoring
  speed; its chance of being prime (e^gamma * B / p, or e^gamma *
  log2(a p) / p at or below log2(2p) bits); its assignment (Factor=p,B,GPU
  below the table's depth, else PRP=1,2,p,-1,B,2; PRP= always with
  --prp-only), handed out only above the largest known exponent unless
  --below-frontier;
- with --survivors, every survivor of the widened list checked as above,
  each above the largest known exponent unless --below-frontier, and their
  count;
- the survivor count, the expected primes (the sum of the chances), and the
  work file: one assignment per survivor handed out, in order;
- with --json=DOCUMENT, the run's JSON document (--json): the same rows
  with their status, and each survivor's depths, chance, assignment and
  whether it is handed out, and the sum of the chances handed out.
"""

import json
import math
import os
import re
import sys

import sympy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "scanner", "tools"))
import scanner_reference as ref  # noqa: E402
from scanner_reference import (KNOWN, TESTS_SAVED, at_depth, cpu_depth, duration,  # noqa: E402
                               factoring_seconds, prp_seconds)

BELOW_FRONTIER = "--below-frontier" in sys.argv
PRP_ONLY = "--prp-only" in sys.argv
JSON_FILE = next((a[7:] for a in sys.argv if a.startswith("--json=")), None)
ARGS = [a for a in sys.argv if a not in ("--below-frontier", "--prp-only")
        and not a.startswith("--json=")]
TABLE = ref.DEPTHS
chance = ref.prime_chance


def assignment(p, bits):
    return ref.assignment(p, bits, PRP_ONLY)


def handed_out(p):
    return BELOW_FRONTIER or p > ref.FRONTIER


def check_notes(p, bits, notes):
    """The five lines under a survivor."""
    if len(notes) != 5:
        fail(f"p={p}: {len(notes)} note lines, expected 5")
    cost = (f"      a PRP test costs about {duration(prp_seconds(p))} of one CPU core "
            "(p squarings mod 2^p - 1)")
    if notes[0] != cost:
        fail(f"p={p}: {notes[0]!r}, expected {cost!r}")
    largest = max(KNOWN)
    where = ("      below the largest known Mersenne prime's exponent: distributed searches have "
             "most likely tested it already; check before spending a test" if p < largest else
             f"      above the largest known Mersenne prime's exponent ({largest})")
    if notes[1] != where:
        fail(f"p={p}: {notes[1]!r}, expected {where!r}")
    depth = cpu_depth(p)
    if depth is None:
        line = (f"      depth: 2^{bits} reached; the field's table starts above p = {TABLE[0][0]}, "
                "where a test costs little: no depth asked for")
    else:
        line = (f"      depth: 2^{bits} reached; the field's table: 2^{depth} on a CPU, "
                f"2^{depth + 4} on a GPU; ")
        if bits >= depth:
            line += "deep enough for a test"
        else:
            gap = factoring_seconds(p, depth) - factoring_seconds(p, bits)
            line += f"2^{bits} to 2^{depth} costs about {duration(gap)} of one CPU core here"
    if notes[2] != line:
        fail(f"p={p}: {notes[2]!r}, expected {line!r}")
    line = (f"      chance of being prime: about {chance(p, bits):.2g} (e^γ · {bits} / p, "
            "Wagstaff's heuristic)")
    if notes[3] != line:
        fail(f"p={p}: {notes[3]!r}, expected {line!r}")
    work = assignment(p, bits)
    if not handed_out(p):
        line = f"      assignment: none below the frontier (--below-frontier hands out {work})"
    elif work.startswith("Factor="):
        line = f"      assignment: {work} (for a GPU trial factorer: below the field's depth)"
    else:
        line = f"      assignment: {work} (tests_saved {TESTS_SAVED}: the tester runs P-1 first)"
    if notes[4] != line:
        fail(f"p={p}: {notes[4]!r}, expected {line!r}")


def expected_primes_line(which, survivors):
    total = 0.0
    for p, bits in survivors:
        total += chance(p, bits)
    return (f"Expected primes among {which}: about {total:.2g} (the sum of their chances, "
            "a heuristic)")


def fail(message):
    sys.exit("check_triage: " + message)


def first_factor_k(p, most_k):
    found = ref.first_factor(p, most_k)
    return None if found is None else found[1]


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
    elif m := re.fullmatch(r"no factor below 2\^(\d+): (worth a PRP test|worth factoring "
                           r"deeper before a PRP test)", status):
        bits = int(m[1])
        if (m[2] == "worth a PRP test") != at_depth(p, bits):
            fail(f"p={p}: {status!r} against the table's depth {cpu_depth(p)}")
        if not sympy.isprime(p) or p in KNOWN:
            fail(f"p={p} survives but is composite or known")
        if first_factor_k(p, (2**bits - 2) // (2 * p)) is not None:
            fail(f"p={p}: a factor below 2^{bits} exists")
        return bits
    else:
        fail(f"p={p}: unknown status {status!r}")
    return None


STATUS_NAMES = [("p below 2", "below_two"), ("known Mersenne prime", "known_prime"),
                ("p composite", "composite_exponent"), ("factor found", "factor_found"),
                ("no factor", "no_factor")]


def check_json_rows(rows, texts):
    """JSON rows against the text rows [(rank, p, status text, bits or None)]."""
    if len(rows) != len(texts):
        fail(f"the JSON document has {len(rows)} rows, the text {len(texts)}")
    for row, (rank, p, status, bits) in zip(rows, texts):
        name = next(n for prefix, n in STATUS_NAMES if status.startswith(prefix))
        if (row["rank"], row["p"], row["status"]) != (rank, p, name):
            fail(f"JSON row {row}, expected rank {rank}, p={p}, {name}")
        if name != "no_factor":
            continue
        depth = cpu_depth(p)
        want = {"cpu": depth, "gpu": None if depth is None else depth + 4}
        if row["bits"] != bits or {k: row["depth"][k] for k in want} != want:
            fail(f"JSON row {row}: depth, expected {bits} bits and {want}")
        if not math.isclose(row["chance"], chance(p, bits), rel_tol=1e-12):
            fail(f"JSON row {row}: chance, expected {chance(p, bits)}")
        if row["assignment"] != assignment(p, bits) or row["handed_out"] != handed_out(p):
            fail(f"JSON row {row}: expected {assignment(p, bits)}, handed out {handed_out(p)}")


def check_json(texts, widened_texts, work):
    document = json.load(open(JSON_FILE, encoding="utf-8"))
    check_json_rows(document["exponents"], texts)
    check_json_rows(document.get("widened", []), widened_texts)
    if document["handed_out"] != len(work):
        fail(f"JSON handed_out {document['handed_out']}, expected {len(work)}")
    total = 0.0
    for p, bits in work:
        total += chance(p, bits)
    if not math.isclose(document["expected_primes"], total, rel_tol=1e-12, abs_tol=0.0):
        fail(f"JSON expected_primes {document['expected_primes']}, expected {total}")


def main():
    out = open(ARGS[1], encoding="utf-8").read()
    if len(ARGS) > 3:
        plain = open(ARGS[3], encoding="utf-8").read().replace("\r\n", "\n")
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
    counts = (f"{len(ranked)} rank{'' if len(ranked) == 1 else 's'}, {len(expected_order)} "
              f"distinct exponent{'' if len(expected_order) == 1 else 's'} (each listed once, at "
              "its first rank)")
    if not lines or lines[0] != counts:
        fail(f"no line {counts!r}")
    rows = []
    for line in lines[1:]:
        if line.startswith("      "):
            if not rows:
                fail(f"a note without a row: {line!r}")
            rows[-1][1].append(line)
        else:
            rows.append((line, []))
    survivors = []  # (p, bits) of every survivor of the 12 ranks
    work = []
    texts = []  # (rank, p, status, bits) of every row, for the JSON document
    widened_texts = []
    if len(rows) != len(expected_order):
        fail(f"{len(rows)} triage lines for {len(expected_order)} distinct exponents")
    for (line, notes), (rank, p) in zip(rows, expected_order):
        m = re.fullmatch(r"([ \d]\d)  p=(\d+)  (.*)", line)
        if not m or int(m[1]) != rank or int(m[2]) != p:
            fail(f"line {line!r}, expected rank {rank} and p={p}")
        bits = check_line(p, m[3])
        texts.append((rank, p, m[3], bits))
        if bits is not None:
            check_notes(p, bits, notes)
            survivors.append((p, bits))
            if handed_out(p):
                work.append((p, bits))
        elif notes:
            fail(f"p={p} has notes but does not survive")
    summary = (f"Surviving: {len(survivors)} of {len(rows)} exponents (no factor below 2^B "
               "says nothing about primality)\n")
    if survivors:
        summary += expected_primes_line("the survivors", survivors) + "\n"
    if summary not in triage:
        fail(f"no lines {summary!r}")
    _, _, widened = triage.partition("\n=== WIDENED: --survivors ")
    if widened:
        wanted = int(widened.split(" ", 1)[0])
        seen = {p for _, p in expected_order}
        widened_rows = []
        for line in widened.splitlines()[1:]:
            if line.startswith("      "):
                widened_rows[-1][1].append(line)
            elif m := re.fullmatch(r" *(\d+)  p=(\d+)  (.*)", line):
                widened_rows.append((m, []))
        ranks = [int(m[1]) for m, _ in widened_rows]
        if ranks != sorted(ranks) or any(r <= 12 for r in ranks):
            fail(f"widened ranks {ranks} are not ascending beyond 12")
        for m, notes in widened_rows:
            p = int(m[2])
            if p in seen:
                fail(f"p={p} triaged twice")
            seen.add(p)
            bits = check_line(p, m[3])
            if bits is None:
                fail(f"p={p}: only survivors are listed when widening")
            if not handed_out(p):
                fail(f"p={p}: below the largest known exponent, listed without --below-frontier")
            check_notes(p, bits, notes)
            work.append((p, bits))
            widened_texts.append((int(m[1]), p, m[3], bits))
        total = f"Surviving in all: {len(work)} of the {wanted} asked for"
        if total not in widened or (len(work) != wanted and "was reached" not in widened):
            fail(f"no line {total!r}")
        if work and expected_primes_line("the survivors handed out", work) not in widened:
            fail(f"no line {expected_primes_line('the survivors handed out', work)!r}")
    lines = [assignment(p, bits) for p, bits in work]
    if ARGS[2] != "-":
        written = open(ARGS[2], encoding="utf-8").read().splitlines()
        if written != lines:
            fail(f"work file {written}, expected {lines}")
    if JSON_FILE:
        check_json(texts, widened_texts, work)
    print(f"check_triage: {len(rows)} triage rows and {len(work)} survivors handed out confirmed"
          + (", and the JSON document" if JSON_FILE else ""))


if __name__ == "__main__":
    main()
