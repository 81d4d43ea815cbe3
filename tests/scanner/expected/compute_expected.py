#!/usr/bin/env python3
"""Independent calculation of the scanner's expected output for the
end-to-end cases, by the scanner's Python reference
(scanner/tools/scanner_reference.py: every formula written a second time, in
the documented order; only the C library's mathematical functions are shared
with the program).

Run:  python3 compute_expected.py [--check]
It (re)writes (or with --check, which the test suite runs, compares) <case>.stdout and <case>.candidates for every case below, and
banner_only.stdout, the whole standard output of a run stopped by its anchor.  The
ETA of a progress update depends on the wall clock; the test masks it on both
sides, so the files carry the value of a run shorter than a second (0s).
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "scanner", "tools"))
import scanner_reference as ref  # noqa: E402


def dn_example_plugin(k, r, omega):
    """The example plug-in tvem_analog_v30: 1000 k + r."""
    return 1000.0 * float(k) + r


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "data", "M127.txt"), encoding="ascii") as f:
        m127 = f.read()
    cases = {
        # digits of 2^127 - 1 from a file, window 2.5, 4001 points (two
        # progress updates), no plug-in
        "file_anchor": ("M127.txt", m127, 2.5, 4001, ref.dn_builtin),
        # a numeric anchor; window 0 and steps 999 select 5.0 and 80000
        "numeric_anchor": ("39.5", None, 0.0, 999, ref.dn_builtin),
        # the example plug-in supplies every D_n value
        "example_plugin": ("M127.txt", m127, 1.0, 1000, dn_example_plugin),
    }
    check = "--check" in sys.argv
    same = ref.write_text(os.path.join(here, "banner_only.stdout"), ref.BANNER + "\n", check)
    for name, (anchor, content, window, steps, dn) in cases.items():
        stdout, candidates = ref.run(anchor, content, window, steps, dn)
        same &= ref.write_text(os.path.join(here, name + ".stdout"), stdout, check)
        same &= ref.write_text(os.path.join(here, name + ".candidates"), candidates, check)
    return 0 if same or not check else 1


if __name__ == "__main__":
    sys.exit(main())
