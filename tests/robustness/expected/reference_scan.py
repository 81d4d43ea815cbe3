#!/usr/bin/env python3
"""Expected standard output and candidate file of the scanner's hostile-input
runs that succeed, computed independently of the program.

Each run is evaluated from the scanner's stated formulas, step by step in the
stated order, with Python floats (IEEE doubles; math.pow, cos, sin, exp, log,
log10, sqrt and fmod are the C library's), and printed with the scanner's
formats.  The texts of the command line are turned into numbers here by hand,
as strtod and the saturating integer reading take them (noted per case).

    python3 reference_scan.py    # rewrites the *.stdout and *.candidates files here

Progress updates carry "ETA ~ Ns": the estimate depends on the wall clock and
the tests mask it on both sides.
"""
import math
import os

PHI = 1.618033988749895
PHI2 = 2.618033988749895
PI = 3.141592653589793
TWO_PI = 6.283185307179586
LOG2_10 = 3.321928094887362
LN_2 = 0.6931471805599453
LN_PHI = 0.48121182505960347
NAN = float("nan")
INF = float("inf")

BANNER = "=== QRV + TVEM v3.0 \u2014 Ordalix (v12) ===\n\n"


# --- C library behaviour where Python's math module would raise -----------

def c_floor(x):
    return x if math.isnan(x) or math.isinf(x) else float(math.floor(x))


def c_fmod(x, y):
    if math.isnan(x):
        return x
    if math.isinf(x):
        return _default_nan()
    return math.fmod(x, y)


def _default_nan():
    return INF / INF  # the NaN the processor makes for an invalid operation (sign bit set)


def c_sqrt(x):
    if math.isnan(x):
        return x
    return _default_nan() if x < 0.0 else math.sqrt(x)


def c_exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return INF


def c_fmin(a, b):
    if math.isnan(a):
        return b
    if math.isnan(b):
        return a
    return min(a, b)


def c_fmax(a, b):
    if math.isnan(a):
        return b
    if math.isnan(b):
        return a
    return max(a, b)


def llround_rule(v):
    """Nearest, halves away from zero; not finite or outside int64 gives 0."""
    if math.isnan(v) or math.isinf(v):
        return 0
    f = math.floor(abs(v))
    r = f + 1 if abs(v) - f >= 0.5 else f
    r = -r if v < 0 else r
    if r < -(2 ** 63) or r >= 2 ** 63:
        return 0
    return r


def fmt_f(value, decimals):
    """printf %.<decimals>f, with glibc's texts for NaN and infinities."""
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    if math.isinf(value):
        return "-inf" if value < 0 else "inf"
    return "%.*f" % (decimals, value)


# --- the scanner's formulas -----------------------------------------------

def exponent_from_omega(omega):
    return llround_rule((c_exp(omega * LN_PHI) * LN_PHI) / LN_2)


def estimate_from_digits(digits):
    count = len(digits)
    prefix = digits[:31]
    w = float(prefix)
    log10_w = -INF if w == 0.0 else math.log10(w)
    L = log10_w + float(count - len(prefix))
    u = L * LOG2_10
    p = llround_rule(u)
    v = (u * LN_2) / LN_PHI
    omega = 0.0 if v <= 1.0 else math.log(v) / LN_PHI
    return count, p, omega


def lattice_point(omega):
    f = c_floor(omega)
    m = c_fmod(f, 8.0)
    d_index = int(m) if m >= 1.0 else 0
    theta = c_fmod(omega, 1.0) * PI
    phase = (omega - f) * TWO_PI
    d_real = c_fmod(omega, 8.0) + 1.0
    raw = (1.0 - math.pow(PHI, -d_real)) * PHI2 + 1.0 / d_real
    golden = c_fmax(c_fmin(raw, PHI2), 1.0)
    re = (math.cos(phase) + (-1.0)) + golden
    im = math.sin(phase)
    radius = math.sqrt(re * re + im * im)
    resonance = 1.0 / (radius + 1e-20)
    return dict(d_index=d_index, d_number=d_index + 1, theta=theta, radius=radius,
                resonance=resonance)


def dn_builtin(k, r, omega):
    q = ((math.ldexp(1.0, k) * (PHI * float(k + 1))) * float(k + 2)) * omega
    return c_sqrt(q) * math.pow(r, float(k + 1) * 0.125)


def resonance_score(point, omega, dn, anchor, anchor_omega):
    dtheta = abs(point["theta"] - anchor["theta"])
    if dtheta > PI:
        dtheta = TWO_PI - dtheta
    df = abs(c_fmod(omega, 1.0) - c_fmod(anchor_omega, 1.0))
    if df > 0.5:
        df = 1.0 - df
    dr = abs(point["resonance"] - anchor["resonance"])
    return (dn / (dn + 1.0)) * 0.45 + (0.2 / (df + 1.0) + (0.3 / (dr + 1.0) + 0.5 / (dtheta / PI + 1.0)))


def offer(slots, record):
    if len(slots) < 15:
        slots.append(record)
    elif record[1] > slots[14][1]:
        slots[14] = record
    else:
        return
    n = len(slots)
    for i in range(0, n - 1):
        for j in range(i + 1, n):
            if slots[j][1] > slots[i][1]:
                slots[i], slots[j] = slots[j], slots[i]


def run(anchor_name, digits, window, steps, plugin_value):
    """One whole run; returns (standard output, candidate file)."""
    dn_value = (lambda k, r, w: plugin_value) if plugin_value is not None else dn_builtin
    out = [BANNER]
    count, p_anchor, omega_a = estimate_from_digits(digits)
    out.append("Anchor: %s (%d digits)  p=%d\n" % (anchor_name, count, p_anchor))
    a = lattice_point(omega_a)
    out.append("Anchor QRV = [D_%d  \u03b8=%s\u03c0  \u03c9=%s]\n"
               % (a["d_number"], fmt_f(a["theta"] / PI, 12), fmt_f(omega_a, 12)))

    w = 5.0 if window <= 0.0 else window
    n = steps if steps >= 1000 else 80000
    out.append("Scanning \u00b1%s \u03c9 ...\n\n" % fmt_f(w, 6))
    dn_a = dn_value(a["d_number"], a["radius"], omega_a)
    slots = [(omega_a, resonance_score(a, omega_a, dn_a, a, omega_a), dn_a, p_anchor)]
    span = w + w
    start = omega_a - w
    for j in range(n):
        x = float(j)
        if j != 0 and j % 2000 == 0:
            out.append("\rProgress: %5.1f%%  ETA ~ Ns" % ((x * 100.0) / float(n)))
        omega = (x / float(n - 1)) * span + start
        if omega <= 0.0:
            continue
        pt = lattice_point(omega)
        if pt["d_index"] != a["d_index"]:
            continue
        dn = dn_value(pt["d_number"], pt["radius"], omega)
        offer(slots, (omega, resonance_score(pt, omega, dn, a, omega_a), dn, exponent_from_omega(omega)))

    out.append("\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n")
    cand = ["# QRV+TVEM v12 Candidates\n", "# Anchor p = %d\n\n" % p_anchor]
    for i, (omega, score, dn, p) in enumerate(slots[:12], start=1):
        out.append("%2d  \u03c9=%s  p=%d  Dn=%s  score=%s\n"
                   % (i, fmt_f(omega, 8), p, fmt_f(dn, 5), fmt_f(score, 6)))
        cand.append("p = %d    # \u03c9=%s  score=%s  Dn=%s\n"
                    % (p, fmt_f(omega, 8), fmt_f(score, 6), fmt_f(dn, 5)))
        cand.append("   gpuowl -p %d\n\n" % p)
    out.append("\nSaved to mersenne_candidates.txt\n")
    return "".join(out), "".join(cand)


# --- the runs --------------------------------------------------------------
# (case, anchor name as given, the anchor's digits in file order, window,
#  steps, plug-in result or None for the built-in value)
NOISE_DIGITS = "0123456789" * 16  # 16 x the bytes 0..255: each run holds '0'..'9'

CASES = [
    # Anchors (window "1", steps "1000").
    ("anchor_noise", "noise.bin", NOISE_DIGITS, 1.0, 1000, None),
    ("anchor_sparse", "sparse.txt", "127", 1.0, 1000, None),
    ("anchor_crlf", "crlf.txt", "127", 1.0, 1000, None),
    ("anchor_bom", "bom.txt", "127", 1.0, 1000, None),
    ("anchor_ctrl_z", "ctrl_z.txt", "127", 1.0, 1000, None),
    ("anchor_name_with_spaces", "my anchor 127.txt", "127", 1.0, 1000, None),
    ("anchor_name_with_dash", "-127.txt", "127", 1.0, 1000, None),
    # Windows (anchor M127.txt, steps "1000"); strtod's reading of the text.
    ("window_nan", "M127.txt", "127", NAN, 1000, None),           # "nan"
    ("window_inf", "M127.txt", "127", INF, 1000, None),           # "inf"
    ("window_minus_inf", "M127.txt", "127", -INF, 1000, None),    # "-inf" -> 5.0
    ("window_1e308", "M127.txt", "127", 1e308, 1000, None),       # "1e308"
    ("window_minus_zero", "M127.txt", "127", -0.0, 1000, None),   # "-0" -> 5.0
    ("window_hex", "M127.txt", "127", 8.0, 1000, None),           # "0x1p3"
    ("window_trailing_text", "M127.txt", "127", 2.5, 1000, None), # "  2.5xyz"
    # Steps (anchor M127.txt, window "1"); the saturating integer reading.
    ("steps_negative", "M127.txt", "127", 1.0, -5, None),         # "-5" -> 80000
    ("steps_trailing_text", "M127.txt", "127", 1.0, 12, None),    # " 12abc" -> 80000
    # Plug-ins (anchor M127.txt, window "1", steps "1000").
    ("plugin_builtin", "M127.txt", "127", 1.0, 1000, None),       # text file, directory, no export
    ("plugin_nan", "M127.txt", "127", 1.0, 1000, NAN),
    ("plugin_plus_infinity", "M127.txt", "127", 1.0, 1000, INF),
    ("plugin_minus_infinity", "M127.txt", "127", 1.0, 1000, -INF),
    ("plugin_negative", "M127.txt", "127", 1.0, 1000, -2.5),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, anchor_name, digits, window, steps, plugin in CASES:
        stdout, candidates = run(anchor_name, digits, window, steps, plugin)
        with open(os.path.join(here, name + ".stdout"), "w", encoding="utf-8", newline="\n") as f:
            f.write(stdout)
        with open(os.path.join(here, name + ".candidates"), "w", encoding="utf-8", newline="\n") as f:
            f.write(candidates)


if __name__ == "__main__":
    main()
