#!/usr/bin/env python3
"""Expected standard output and candidate file of the scanner's hostile-input
runs that succeed, computed independently of the program.

Each run is evaluated by the scanner's Python reference
(scanner/tools/scanner_reference.py: the stated formulas, step by step in the
stated order, with Python floats and the C library's functions), and printed
with the scanner's formats.  The texts of the command line are turned into numbers here by hand,
as strtod and the saturating integer reading take them (noted per case).

    python3 reference_scan.py            # rewrites the *.stdout and *.candidates files here
    python3 reference_scan.py --check    # compares them (the test suite runs this)

Progress updates carry "ETA ~ Ns": the estimate depends on the wall clock and
the tests mask it on both sides.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scanner", "tools"))
import scanner_reference as ref  # noqa: E402

NAN = ref.NAN
INF = ref.INF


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
    check = "--check" in sys.argv
    same = True
    for name, anchor_name, digits, window, steps, plugin in CASES:
        dn_value = ref.dn_builtin if plugin is None else (lambda k, r, w, v=plugin: v)
        stdout, candidates = ref.run(anchor_name, digits, window, steps, dn_value, eta="N")
        same &= ref.write_text(os.path.join(here, name + ".stdout"), stdout, check)
        same &= ref.write_text(os.path.join(here, name + ".candidates"), candidates, check)
    return 0 if same or not check else 1


if __name__ == "__main__":
    sys.exit(main())
