#!/usr/bin/env python3
"""Independent calculation of the scanner's expected output for the
end-to-end cases.

Each formula is written out here a second time, in Python, in the order the
scanner's documentation states it (anchor estimate, lattice point, D_n
value, resonance score, sweep, exchange-sort ranking, report formats); only
the C library's mathematical functions are shared with the program.  Python's
"%.8f" and friends round the exact binary value like C's printf, so the
digits agree with a correct printf of the double (widened to long double for
the %Lf items).

Run from this folder:  python3 compute_expected.py
It (re)writes <case>.stdout and <case>.candidates for every case below, and
banner_only.stdout, the whole standard output of a run stopped by its anchor.  The
ETA of a progress update depends on the wall clock; the test masks it on both
sides, so the files carry the value of a run shorter than a second (0s).
"""

import math
import os

PHI = 1.618033988749895
PHI_SQUARED = 2.618033988749895
PI = 3.141592653589793
TWO_PI = 6.283185307179586
LOG2_10 = 3.321928094887362
LN_2 = 0.6931471805599453
LN_PHI = 0.48121182505960347

BANNER = "=== QRV + TVEM v3.0 \u2014 Ordalix (v12) ===\n"


def round_rule(value):
    """Nearest integer, halves away from zero; not finite or outside the
    signed 64-bit range gives 0."""
    if not math.isfinite(value):
        return 0
    whole = math.trunc(value)
    fraction = value - whole  # exact for doubles
    if fraction >= 0.5:
        whole += 1
    elif fraction <= -0.5:
        whole -= 1
    if whole < -(2 ** 63) or whole > 2 ** 63 - 1:
        return 0
    return whole


def exponent_from_omega(omega):
    return round_rule((math.exp(omega * LN_PHI) * LN_PHI) / LN_2)


def anchor_from_digits(text):
    digits = [c for c in text if c in "0123456789"]
    count = len(digits)
    prefix = "".join(digits[:31])
    w = float(prefix)
    L = (math.log10(w) if w > 0 else -math.inf) + float(count - len(prefix))
    u = L * LOG2_10
    p = round_rule(u)
    v = (u * LN_2) / LN_PHI
    omega = 0.0 if v <= 1.0 else math.log(v) / LN_PHI
    return count, p, omega


def d_index_of(omega):
    m = math.fmod(float(math.floor(omega)), 8.0)
    return int(m) if m >= 1.0 else 0


def lattice(omega):
    f = float(math.floor(omega))
    d_index = d_index_of(omega)
    theta = math.fmod(omega, 1.0) * PI
    phase = (omega - f) * TWO_PI
    d_real = math.fmod(omega, 8.0) + 1.0
    raw = (1.0 - math.pow(PHI, -d_real)) * PHI_SQUARED + 1.0 / d_real
    golden = raw if raw < PHI_SQUARED else PHI_SQUARED
    golden = golden if golden > 1.0 else 1.0
    re = (math.cos(phase) + (-1.0)) + golden
    im = math.sin(phase)
    radius = math.sqrt(re * re + im * im)
    resonance = 1.0 / (radius + 1e-20)
    return {"d_index": d_index, "d_number": d_index + 1, "theta": theta,
            "radius": radius, "resonance": resonance}


def dn_builtin(k, r, omega):
    q = ((math.ldexp(1.0, k) * (PHI * float(k + 1))) * float(k + 2)) * omega
    return math.sqrt(q) * math.pow(r, float(k + 1) * 0.125)


def dn_example_plugin(k, r, omega):
    """The example plug-in tvem_analog_v30: 1000 k + r."""
    return 1000.0 * float(k) + r


def score(point, omega, dn, anchor, anchor_omega):
    dtheta = abs(point["theta"] - anchor["theta"])
    if dtheta > PI:
        dtheta = TWO_PI - dtheta
    df = abs(math.fmod(omega, 1.0) - math.fmod(anchor_omega, 1.0))
    if df > 0.5:
        df = 1.0 - df
    dr = abs(point["resonance"] - anchor["resonance"])
    return (dn / (dn + 1.0)) * 0.45 + (0.2 / (df + 1.0) + (0.3 / (dr + 1.0) + 0.5 / (dtheta / PI + 1.0)))


def offer(slots, record):
    """The capacity-15 list with its exchange sort (not a stable sort)."""
    if len(slots) < 15:
        slots.append(record)
    elif record["score"] > slots[14]["score"]:
        slots[14] = record
    else:
        return
    n = len(slots)
    for i in range(0, n - 1):
        for j in range(i + 1, n):
            if slots[j]["score"] > slots[i]["score"]:
                slots[i], slots[j] = slots[j], slots[i]


def run(anchor_text, anchor_file_content, window, steps, dn):
    """Standard output and candidate file of one successful run."""
    out = [BANNER, "\n"]
    if anchor_file_content is not None:
        count, p_a, omega_a = anchor_from_digits(anchor_file_content)
        out.append("Anchor: %s (%d digits)  p=%d\n" % (anchor_text, count, p_a))
    else:
        omega_a = float(anchor_text)
        p_a = 0 if omega_a <= 0 else exponent_from_omega(omega_a)
    a = lattice(omega_a)
    out.append("Anchor QRV = [D_%d  \u03b8=%.12f\u03c0  \u03c9=%.12f]\n" % (a["d_number"], a["theta"] / PI, omega_a))

    w = window if window > 0 else 5.0
    n = steps if steps >= 1000 else 80000
    out.append("Scanning \u00b1%.6f \u03c9 ...\n\n" % w)
    dn_a = dn(a["d_number"], a["radius"], omega_a)
    slots = [{"omega": omega_a, "score": score(a, omega_a, dn_a, a, omega_a), "dn": dn_a, "p": p_a}]

    span = w + w
    start = omega_a - w
    for j in range(n):
        x = float(j)
        if j != 0 and j % 2000 == 0:
            progress = (x * 100.0) / float(n)
            eta = (float(n - j) * 0.0) / x
            out.append("\rProgress: %5.1f%%  ETA ~ %.0fs" % (progress, eta))
        omega = (x / float(n - 1)) * span + start
        if omega <= 0.0:
            continue
        if d_index_of(omega) != a["d_index"]:
            continue
        pt = lattice(omega)
        value = dn(pt["d_number"], pt["radius"], omega)
        offer(slots, {"omega": omega, "score": score(pt, omega, value, a, omega_a),
                      "dn": value, "p": exponent_from_omega(omega)})

    out.append("\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n")
    candidates = ["# QRV+TVEM v12 Candidates\n", "# Anchor p = %d\n\n" % p_a]
    for i, r in enumerate(slots[:12], start=1):
        out.append("%2d  \u03c9=%.8f  p=%d  Dn=%.5f  score=%.6f\n" % (i, r["omega"], r["p"], r["dn"], r["score"]))
        candidates.append("p = %d    # \u03c9=%.8f  score=%.6f  Dn=%.5f\n" % (r["p"], r["omega"], r["score"], r["dn"]))
        candidates.append("   gpuowl -p %d\n\n" % r["p"])
    out.append("\nSaved to mersenne_candidates.txt\n")
    return "".join(out), "".join(candidates)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "data", "M127.txt"), encoding="ascii") as f:
        m127 = f.read()
    cases = {
        # digits of 2^127 - 1 from a file, window 2.5, 4001 points (two
        # progress updates), no plug-in
        "file_anchor": ("M127.txt", m127, 2.5, 4001, dn_builtin),
        # a numeric anchor; window 0 and steps 999 select 5.0 and 80000
        "numeric_anchor": ("39.5", None, 0.0, 999, dn_builtin),
        # the example plug-in supplies every D_n value
        "example_plugin": ("M127.txt", m127, 1.0, 1000, dn_example_plugin),
    }
    with open(os.path.join(here, "banner_only.stdout"), "w", encoding="utf-8", newline="\n") as f:
        f.write(BANNER + "\n")
    for name, (anchor, content, window, steps, dn) in cases.items():
        stdout, candidates = run(anchor, content, window, steps, dn)
        with open(os.path.join(here, name + ".stdout"), "w", encoding="utf-8", newline="\n") as f:
            f.write(stdout)
        with open(os.path.join(here, name + ".candidates"), "w", encoding="utf-8", newline="\n") as f:
            f.write(candidates)


if __name__ == "__main__":
    main()
