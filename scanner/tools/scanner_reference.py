"""The scanner's arithmetic and report formats written a second time, in
Python, independently of its C++ code: the one reference that every
generator of expected files and every checker of stored answers uses
(tests/scanner/expected/compute_expected.py,
tests/robustness/expected/reference_scan.py,
scanner/tools/check_self_test_answers.py).

Each formula follows the order the scanner's documentation states (anchor
estimate, lattice point, D_n value, resonance score, sweep, exchange-sort
ranking, report formats), with Python floats (IEEE doubles).  The
mathematical functions come from a `Math` object: C_MATH, the C library's
functions (Python's math module, with C's results where Python would raise:
NaN, infinities, an overflow), or correctly_rounded_math(), mpmath at 300
bits rounded once to the nearest double, which is what the scanner's
portable_math returns.  Python's "%.8f" rounds the exact binary value as C's
printf does; fmt_f adds glibc's texts for NaN and the infinities.

Import it from a script with
    sys.path.insert(0, <repository>/scanner/tools); import scanner_reference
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
NAN = float("nan")
INF = float("inf")

BANNER = "=== QRV + TVEM v3.0 \u2014 Ordalix (v12) ===\n"
CAPACITY = 15
REPORTED = 12


def default_nan():
    """The NaN the processor makes for an invalid operation (sign bit set)."""
    return INF / INF


class CMath:
    """The C library's functions on doubles."""

    @staticmethod
    def floor(x):
        return x if not math.isfinite(x) else float(math.floor(x))

    @staticmethod
    def fmod(x, y):
        if math.isnan(x):
            return x
        if math.isinf(x):
            return default_nan()
        return math.fmod(x, y)

    @staticmethod
    def sqrt(x):
        if math.isnan(x):
            return x
        return default_nan() if x < 0.0 else math.sqrt(x)

    @staticmethod
    def exp(x):
        try:
            return math.exp(x)
        except OverflowError:
            return INF

    @staticmethod
    def log(x):
        if x == 0.0:
            return -INF
        return default_nan() if x < 0.0 else math.log(x)

    @staticmethod
    def log10(x):
        if x == 0.0:
            return -INF
        return default_nan() if x < 0.0 else math.log10(x)

    @staticmethod
    def pow(x, y):
        try:
            return math.pow(x, y)
        except OverflowError:
            return INF
        except ValueError:
            return default_nan()

    @staticmethod
    def sin(x):
        return default_nan() if math.isinf(x) else math.sin(x)

    @staticmethod
    def cos(x):
        return default_nan() if math.isinf(x) else math.cos(x)


C_MATH = CMath()


def correctly_rounded_math():
    """exp, log, log10, pow, sin and cos from mpmath at 300 bits, rounded
    once to the nearest double; the C library's where an argument is not
    finite.  Needs mpmath (Debian: python3-mpmath)."""
    import mpmath

    mpmath.mp.prec = 300

    def rounded(name, c_function):
        def function(*args):
            if not all(math.isfinite(a) for a in args):
                return c_function(*args)
            return float(getattr(mpmath, name)(*[mpmath.mpf(a) for a in args]))
        return staticmethod(function)

    class CorrectlyRounded(CMath):
        exp = rounded("exp", CMath.exp)
        log = rounded("log", CMath.log)
        log10 = rounded("log10", CMath.log10)
        pow = rounded("power", CMath.pow)
        sin = rounded("sin", CMath.sin)
        cos = rounded("cos", CMath.cos)

    return CorrectlyRounded()


def ignoring_nan(pick, a, b):
    """C's fmin and fmax: a NaN argument gives the other one."""
    if math.isnan(a):
        return b
    if math.isnan(b):
        return a
    return pick(a, b)


def fmin(a, b):
    return ignoring_nan(min, a, b)


def fmax(a, b):
    return ignoring_nan(max, a, b)


def divide(a, b):
    """a / b as IEEE division gives it (Python raises for b = 0)."""
    if b != 0.0:
        return a / b
    if a == 0.0 or math.isnan(a):
        return default_nan()
    return math.copysign(INF, a) * math.copysign(1.0, b)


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


def fmt_f(value, decimals):
    """printf %.<decimals>f, with glibc's texts for NaN and the infinities."""
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    if math.isinf(value):
        return "-inf" if value < 0 else "inf"
    return "%.*f" % (decimals, value)


def exponent_from_omega(omega, m=C_MATH):
    return round_rule((m.exp(omega * LN_PHI) * LN_PHI) / LN_2)


def estimate_from_digits(count, prefix, m=C_MATH):
    """(p, omega) from the digit count and the first (up to 31) digits."""
    w = float(prefix)
    L = m.log10(w) + float(count - len(prefix))
    u = L * LOG2_10
    v = (u * LN_2) / LN_PHI
    omega = 0.0 if v <= 1.0 else m.log(v) / LN_PHI
    return round_rule(u), omega


def anchor_from_text(text, m=C_MATH):
    """(digit count, p, omega) of an anchor file's text: only 0-9 count."""
    digits = "".join(c for c in text if c in "0123456789")
    p, omega = estimate_from_digits(len(digits), digits[:31], m)
    return len(digits), p, omega


def lattice_point(omega, m=C_MATH):
    """The eight fields of the lattice point, by name."""
    f = m.floor(omega)
    index = m.fmod(f, 8.0)
    d_index = int(index) if index >= 1.0 else 0
    theta = m.fmod(omega, 1.0) * PI
    phase = (omega - f) * TWO_PI
    d_real = m.fmod(omega, 8.0) + 1.0
    raw = (1.0 - m.pow(PHI, -d_real)) * PHI_SQUARED + divide(1.0, d_real)
    golden = fmax(fmin(raw, PHI_SQUARED), 1.0)
    re = (m.cos(phase) + (-1.0)) + golden
    im = m.sin(phase)
    radius = m.sqrt(re * re + im * im)
    return {"d_index": d_index, "d_number": d_index + 1, "theta": theta, "phase": phase,
            "d_real": d_real, "golden": golden, "radius": radius,
            "resonance": 1.0 / (radius + 1e-20)}


def dn_builtin(k, r, omega, m=C_MATH):
    q = ((math.ldexp(1.0, k) * (PHI * float(k + 1))) * float(k + 2)) * omega
    return m.sqrt(q) * m.pow(r, float(k + 1) * 0.125)


def resonance_score(point, omega, dn, anchor, anchor_omega, m=C_MATH):
    dtheta = abs(point["theta"] - anchor["theta"])
    if dtheta > PI:
        dtheta = TWO_PI - dtheta
    df = abs(m.fmod(omega, 1.0) - m.fmod(anchor_omega, 1.0))
    if df > 0.5:
        df = 1.0 - df
    dr = abs(point["resonance"] - anchor["resonance"])
    return (divide(dn, dn + 1.0)) * 0.45 + (0.2 / (df + 1.0) + (0.3 / (dr + 1.0)
                                                               + 0.5 / (dtheta / PI + 1.0)))


def offer(slots, record):
    """The capacity-15 list with its exchange sort (not a stable sort);
    a record is (omega, score, dn, p)."""
    if len(slots) < CAPACITY:
        slots.append(record)
    elif record[1] > slots[CAPACITY - 1][1]:
        slots[CAPACITY - 1] = record
    else:
        return
    n = len(slots)
    for i in range(0, n - 1):
        for j in range(i + 1, n):
            if slots[j][1] > slots[i][1]:
                slots[i], slots[j] = slots[j], slots[i]


def run(anchor_text, file_text, window, steps, dn_value=dn_builtin, eta="0"):
    """Standard output and candidate file of one successful scan.
    file_text: the anchor file's content, or None for a numeric anchor
    (anchor_text read as omega); window and steps as the command line's
    reading gives them; eta: the text of every ETA (the wall clock's)."""
    out = [BANNER, "\n"]
    if file_text is not None:
        count, p_anchor, omega_a = anchor_from_text(file_text)
        out.append("Anchor: %s (%d digits)  p=%d\n" % (anchor_text, count, p_anchor))
    else:
        omega_a = float(anchor_text)
        p_anchor = 0 if omega_a <= 0 else exponent_from_omega(omega_a)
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
            out.append("\rProgress: %5.1f%%  ETA ~ %ss" % ((x * 100.0) / float(n), eta))
        omega = (x / float(n - 1)) * span + start
        if omega <= 0.0:
            continue
        point = lattice_point(omega)
        if point["d_index"] != a["d_index"]:
            continue
        dn = dn_value(point["d_number"], point["radius"], omega)
        offer(slots, (omega, resonance_score(point, omega, dn, a, omega_a), dn,
                      exponent_from_omega(omega)))

    out.append("\n\n=== TOP EXACT MERSENNE CANDIDATES ===\n")
    candidates = ["# QRV+TVEM v12 Candidates\n", "# Anchor p = %d\n\n" % p_anchor]
    for i, (omega, score, dn, p) in enumerate(slots[:REPORTED], start=1):
        out.append("%2d  \u03c9=%s  p=%d  Dn=%s  score=%s\n"
                   % (i, fmt_f(omega, 8), p, fmt_f(dn, 5), fmt_f(score, 6)))
        candidates.append("p = %d    # \u03c9=%s  score=%s  Dn=%s\n"
                          % (p, fmt_f(omega, 8), fmt_f(score, 6), fmt_f(dn, 5)))
        candidates.append("   gpuowl -p %d\n\n" % p)
    out.append("\nSaved to mersenne_candidates.txt\n")
    return "".join(out), "".join(candidates)


# --- the triage --------------------------------------------------------------

# The exponents of the 52 known Mersenne primes.
KNOWN = [2, 3, 5, 7, 13, 17, 19, 31, 61, 89, 107, 127, 521, 607, 1279, 2203, 2281, 3217,
         4253, 4423, 9689, 9941, 11213, 19937, 21701, 23209, 44497, 86243, 110503, 132049,
         216091, 756839, 859433, 1257787, 1398269, 2976221, 3021377, 6972593, 13466917,
         20996011, 24036583, 25964951, 30402457, 32582657, 37156667, 42643801, 43112609,
         57885161, 74207281, 77232917, 82589933, 136279841]
FRONTIER = max(KNOWN)

# Seconds per squaring mod 2^p - 1 at p = 2^13 ... 2^27 (measured by
# bench/triage_prp_cost; the scanner's table).
SQUARING_SECONDS = [6.286e-06, 1.91e-05, 5.447e-05, 0.000175, 0.0003773, 0.000937, 0.002333,
                    0.005086, 0.01146, 0.0264, 0.03791, 0.09459, 0.1821, 0.5647, 1.332]
# Trial factoring: seconds per k tried (the scanner's fit of bench/triage_speed.sh).
SECONDS_PER_K_FIXED = 1.12e-8
SECONDS_PER_K_AND_BIT = 1.6e-10
EXP_GAMMA = math.exp(0.5772156649015329)
GPU_EXTRA_BITS = 4
TESTS_SAVED = 2  # a first test's tests_saved: the test and its double check
DEPTH_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                           "mersenne_factoring", "tf_breakeven.txt")


def first_factor(p, most_k):
    """(q, k) of the smallest factor q = 2kp + 1 < 2^p - 1 of 2^p - 1 with
    k <= most_k, trying every k with Python's exact pow; or None."""
    for k in range(1, most_k + 1):
        q = 2 * k * p + 1
        if p < 128 and q >= 2**p - 1:
            return None
        if pow(2, p, q) == 1:
            return q, k
    return None


def read_depth_table(path=DEPTH_TABLE):
    """[(exponent_above, bits)] of the field's table."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                above, bits = line.split()
                rows.append((int(above), int(bits)))
    return rows


DEPTHS = read_depth_table()


def cpu_depth(p):
    """The table's CPU depth for p (the row below p), or None below its first row."""
    depth = None
    for above, bits in DEPTHS:
        if p > above:
            depth = bits
    return depth


def at_depth(p, bits):
    depth = cpu_depth(p)
    return depth is None or bits >= depth


def factoring_seconds(p, bits):
    return 2.0**bits / (2.0 * p) * (SECONDS_PER_K_FIXED + SECONDS_PER_K_AND_BIT * math.log2(p))


def prp_seconds(p):
    x = math.log2(p)
    low = min(max(int(x), 13), 26)
    y0 = math.log(SQUARING_SECONDS[low - 13])
    y1 = math.log(SQUARING_SECONDS[low - 12])
    return math.exp(y0 + (y1 - y0) * (x - low)) * p


def duration(seconds):
    for size, unit in ((365.25 * 86400, "years"), (86400, "days"), (3600, "hours"),
                       (60, "minutes"), (1, "s")):
        if seconds >= size:
            return f"{seconds / size:.2g} {unit}"
    return f"{seconds:.2g} s"


def prime_chance(p, bits):
    """Wagstaff's heuristic for no factor of 2^p - 1 below 2^bits."""
    if bits > math.log2(2 * p):
        return EXP_GAMMA * bits / p
    return EXP_GAMMA * math.log2((2 if p % 4 == 3 else 6) * p) / p


def assignment(p, bits, prp_only=False):
    if not prp_only and not at_depth(p, bits):
        return f"Factor={p},{bits},{cpu_depth(p) + GPU_EXTRA_BITS}"
    return f"PRP=1,2,{p},-1,{bits},{TESTS_SAVED}"


def write_text(path, text, check=False):
    """Writes the file, or with check compares it with the text; returns
    whether it held the text already."""
    try:
        with open(path, encoding="utf-8", newline="") as f:
            held = f.read() == text
    except FileNotFoundError:
        held = False
    if check:
        if not held:
            print("differs from the reference: " + path)
        return held
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return held
