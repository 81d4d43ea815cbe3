"""Hostile input to the supernova fit, as two campaigns found it: each case
is now a clear error (one line from hubble_fit with status 1; TypeError or
ValueError in Python) or the sound behaviour, in a process of its own under
an address-space limit of 100 MB and a time limit.

The address-space limit is left out under the sanitizers, whose runtime
reserves terabytes of address space; the time limit stays."""
import os
import re
import resource
import subprocess
import sys
import textwrap

import pytest

from dn_model import sn

SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")
MEMORY = 100 << 20
# Far above the tenth of a second these cases take, far below the minutes
# the unbounded grid and reads took: a regression fails, a slow machine does
# not.
SECONDS = 20

DATA = sn.shipped_data_directory()
BINNED = os.path.join(DATA, "lcparam_DS17f.txt")
SYSTEMATIC = os.path.join(DATA, "sys_DS17f.txt")
BINNED_LINES = open(BINNED).read().splitlines(True)
HEADER = "#name zcmb zhel dz mb dmb x1\n"
ROWS = "".join("sn%d %.3f %.3f 0 %.4f 0.1 0\n" % (i, z, z, 14.0 + 5 * i / 10)
               for i, z in enumerate([0.01, 0.05, 0.1, 0.3, 0.6, 1.0]))


def binned_with(row, field, value):
    """The 40 bins with one field (1 zcmb, 2 zhel, 4 mb, 5 dmb) of one row changed."""
    lines = list(BINNED_LINES)
    fields = lines[row].split()
    fields[field] = value
    lines[row] = " ".join(fields) + "\n"
    return "".join(lines)


def limits():
    if not SANITIZED:
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY, MEMORY))


def run(command, cwd):
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    if SANITIZED:  # a failed allocation returns null, as it does under the limit
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":allocator_may_return_null=1"
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace",
                          timeout=SECONDS, preexec_fn=limits, env=env)


def python(code, cwd):
    """Runs code (which defines `result`) in a limited interpreter; returns
    'OK <repr>', or 'TypeError: message' or 'ValueError: message' (for
    its subclasses too), or 'MemoryError: message'."""
    program = textwrap.dedent("""
        import os, pickle, sys
        import numpy as np
        from dn_model import sn, first_edition, probes
        DATA = sn.shipped_data_directory()
        try:
        {body}
            print("OK", repr(result))
        except (TypeError, ValueError, MemoryError) as error:
            kind = next(k for k in (TypeError, ValueError, MemoryError) if isinstance(error, k))
            print(kind.__name__ + ": " + str(error))
    """).format(body=textwrap.indent(textwrap.dedent(code), "    "))
    done = run([sys.executable, "-c", program], cwd)
    # The sanitizers' runtime warns of each allocation it fails.
    stderr = re.sub(r"==\d+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n", "",
                    done.stderr) if SANITIZED else done.stderr
    assert done.returncode == 0 and stderr == "", done.stderr[-2000:]
    return done.stdout.strip()


def hubble_fit(arguments, cwd):
    done = run([os.environ["DN_HUBBLE_FIT"], *arguments], cwd)
    if done.returncode == 0:
        return "status 0"
    assert done.returncode == 1 and done.stdout == "", (done.returncode, done.stderr[-2000:])
    assert done.stderr.count("\n") == 1, done.stderr
    return done.stderr.strip()


# (row of the campaign, case, files {name: text or (prefix, size)}, how:
#  ("cli", arguments) or ("py", code), the outcome: a regular expression)
CASES = [
    (1, "non-square covariance 40 x 1", {}, ("py", """
        t = sn.shipped_binned_dataset().table
        result = sn.Dataset(t, np.zeros((40, 1)))"""),
     r"ValueError: systematic: a covariance matrix must be square, not 40 x 1"),
    (1, "non-square covariance 40 x 0", {}, ("py", """
        result = sn.Dataset(sn.shipped_binned_dataset().table, np.zeros((40, 0)))"""),
     r"ValueError: systematic: a covariance matrix must be square, not 40 x 0"),
    (1, "non-square covariance 40 x 41", {}, ("py", """
        result = sn.Dataset(sn.shipped_binned_dataset().table, np.zeros((40, 41)))"""),
     r"ValueError: systematic: a covariance matrix must be square, not 40 x 41"),
    (2, "z = 1e5 in a table", {"d.txt": HEADER + ROWS + "x 1e5 1e5 0 30 0.1 0\n"}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:8: z must be >= 1e-05 and <= 1100, not 100000"),
    (2, "z = 1e300 in a table", {"d.txt": HEADER + ROWS + "x 1e300 0.1 0 30 0.1 0\n"},
     ("cli", ["d.txt"]), r"hubble_fit: d.txt:8: z must be >= 1e-05 and <= 1100, not 1e\+300"),
    (2, "z = 1e6 in flat_lcdm_distance_modulus", {}, ("py", """
        result = sn.flat_lcdm_distance_modulus(1e6, 0.3)"""),
     r"ValueError: flat_lcdm_distance_modulus: z = 1000000 is outside 0 < z <= 1100"),
    (2, "z = 1100, the largest, costs little", {}, ("py", """
        result = round(float(sn.flat_lcdm_distance_modulus(1100.0, 0.3)), 6)"""),
     r"OK 60.879474"),
    (3, "covariance declaring N = 100000 with 3 values",
     {"d.txt": HEADER + ROWS, "c.txt": "100000\n1 0 0\n"}, ("cli", ["d.txt", "c.txt"]),
     r"hubble_fit: c.txt: holds a 100000 x 100000 matrix for the 6 rows of d.txt"),
    (3, "covariance declaring N = 50000, read alone", {"c.txt": "50000\n1 0 0\n"},
     ("py", """
        result = sn.read_covariance("c.txt")"""),
     r"ValueError: c.txt: declares a 50000 x 50000 matrix \(2500000000 values\), more than its 12 bytes "
     r"can hold"),
    (4, "a pickle without the record's fields", {}, ("py", """
        result = pickle.loads(b'\\x80\\x02cdn_model.first_edition\\nKrelParams\\n)\\x81.')
        result = result == first_edition.generate_krel_params()"""), r"OK True"),
    (4, "Table.__new__ without arrays", {}, ("py", "result = sn.Table.__new__(sn.Table)"),
     r"TypeError: __new__\(\): incompatible function arguments.*"),
    (4, "Dataset.__new__ without a table", {}, ("py", "result = sn.Dataset.__new__(sn.Dataset)"),
     r"TypeError: __new__\(\): incompatible function arguments.*"),
    (4, "a Table pickle of another tag", {}, ("py", """
        result = sn.Table("dn_model.sn.Dataset/1", ("x", [0.1], [0.1], [20.0], [0.1]))"""),
     r"ValueError: not a pickle of dn_model.sn.Table/1: its tag is 'dn_model.sn.Dataset/1'"),
    (4, "a Dataset pickle with a covariance of the wrong size", {}, ("py", """
        t = sn.Table([0.1, 0.2], [20.0, 21.0], [0.1, 0.1])
        result = sn.Dataset("dn_model.sn.Dataset/1", (t, b"\\0" * 24, "c"))"""),
     r"ValueError: a Dataset pickle whose covariance of 24 bytes does not fit 2 rows"),
    (5, "a 1 GB table without whitespace", {"d.txt": ("1" * 100000, 1 << 30)}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:1: a line of more than 65536 bytes, which no table has"),
    (5, "a 1 GB covariance without whitespace", {"d.txt": HEADER + ROWS, "c.txt": ("1" * 1000, 1 << 30)},
     ("cli", ["d.txt", "c.txt"]),
     r"hubble_fit: c.txt:1: a field of more than 64 characters, which no number has: "
     r"'1{40}\.\.\.'"),
    (5, "random bytes as a table", {"d.txt": bytes(range(256)) * 4}, ("py", """
        result = sn.read_table("d.txt")"""),
     r"ValueError: d.txt:\d+: no column named 'zcmb' in the header; name the columns with the columns= "
     r"argument \(the header has .*\)"),
    (5, "a NUL in a field", {"d.txt": HEADER + "a 0.1 0.1 0 1\0x 0.1\n"}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:2: mu is not a finite number: '1\\x00x'"),
    (6, "z < 0 in flat_lcdm_distance_modulus", {}, ("py", """
        result = sn.flat_lcdm_distance_modulus(-0.5, 0.3)"""),
     r"ValueError: flat_lcdm_distance_modulus: z = -0.5 is outside 0 < z <= 1100"),
    (6, "NaN in distance_moduli", {}, ("py", """
        result = sn.distance_moduli(sn.flat_lcdm(), None, [0.5, float("nan")])"""),
     r"ValueError: distance_moduli: z = nan is outside 0 < z <= 1100"),
    (7, "a NUL in a file name", {}, ("py", """
        result = sn.read_table(os.path.join(DATA, "lcparam_DS17f.txt") + "\\0junk")"""),
     r"ValueError: embedded null character in the file name '.*\\x00junk'"),
    (8, "a NaN start", {}, ("py", """
        result = sn.fit(sn.first_edition(), sn.shipped_binned_dataset(),
                        start={"beta": float("nan")})"""),
     r"ValueError: the first edition's start value of beta is not a finite number \(nan\)"),
    (8, "a free name twice", {}, ("py", """
        result = sn.fit(sn.first_edition(), sn.shipped_binned_dataset(), free=["beta", "beta"])"""),
     r"ValueError: free=beta,beta: beta is named twice"),
    (9, "mb = 1e308", {"d.txt": binned_with(5, 4, "1e308")}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:6: mu must lie within \+-100, not 1e\+308"),
    (9, "zhel = 1e308", {"d.txt": binned_with(5, 2, "1e308")}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:6: zhel must be > -0.5 and <= 1100, not 1e\+308"),
    (9, "dmb = 1e-320", {"d.txt": binned_with(5, 5, "1e-320")}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:6: err must be >= 1e-05 and <= 100, not 1e-320"),
    (9, "zhel = -0.999999", {"d.txt": binned_with(5, 2, "-0.999999")}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:6: zhel must be > -0.5 and <= 1100, not -0.999999"),
    (9, "zcmb = 1e-320", {"d.txt": binned_with(5, 1, "1e-320")}, ("cli", ["d.txt"]),
     r"hubble_fit: d.txt:6: z must be >= 1e-05 and <= 1100, not 1e-320"),
    (10, "zcmb = 1000 in the 40 bins", {"d.txt": binned_with(40, 1, "1000")},
     ("cli", ["d.txt", SYSTEMATIC]), r"status 0"),
    (10, "zcmb = 1e5 in the 40 bins", {"d.txt": binned_with(40, 1, "1e5")},
     ("cli", ["d.txt", SYSTEMATIC]), r"hubble_fit: d.txt:41: z must be >= 1e-05 and <= 1100, not 100000"),
    (15, "a byte-order mark on a CSV table",
     {"d.csv": "\ufeffz,zhel,mu,err\n" + "".join(
         "%s,%s,%s,%s\n" % tuple(line.split()[i] for i in (1, 2, 4, 5)) for line in BINNED_LINES[1:])},
     ("py", """
        d = sn.Dataset(sn.read_table("d.csv", columns="z=z,zhel=zhel,mu=mu,err=err"))
        b = sn.Dataset(sn.read_table(os.path.join(DATA, "lcparam_DS17f.txt")))
        result = sn.chi2(sn.flat_lcdm(), None, d) == sn.chi2(sn.flat_lcdm(), None, b)"""),
     r"OK True"),
    (15, "a byte-order mark on a covariance",
     {"c.txt": "\ufeff" + open(SYSTEMATIC).read()}, ("py", """
        result = (sn.read_covariance("c.txt") ==
                  sn.read_covariance(os.path.join(DATA, "sys_DS17f.txt"))).all()"""),
     r"OK True"),
    (16, "a covariance count of 2^40", {"d.txt": HEADER + ROWS, "c.txt": "1099511627776\n"},
     ("cli", ["d.txt", "c.txt"]),
     r"hubble_fit: c.txt:1: the count must be a whole number from 1 to 100000, not "
     r"'1099511627776' \(the N x N values row by row, whitespace- or comma-separated, the count N "
     r"before them or not\)"),
    (16, "a covariance path that is a directory", {"d.txt": HEADER + ROWS, "c/.keep": ""},
     ("cli", ["d.txt", "c"]), r"hubble_fit: c: is a directory, not a file"),
    (17, "a repeated --columns key", {"d.txt": HEADER + ROWS}, ("cli", ["--columns", "z=z,z=zh", "d.txt"]),
     r"hubble_fit: --columns: 'z' is given twice"),
    (17, "a header naming a column twice", {"d.txt": "#name zcmb zhel dz mb dmb mb\n" + ROWS},
     ("cli", ["d.txt"]), r"hubble_fit: d.txt:1: the header names column 'mb' twice \(fields 5 and 7\)"),
]


def write(tmp_path, files):
    for name, content in files.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if isinstance(content, tuple):  # (prefix, size): a sparse file beyond the prefix
            prefix, size = content
            with open(path, "wb") as out:
                out.write(prefix.encode())
                out.truncate(size)
        elif isinstance(content, bytes):
            path.write_bytes(content)
        else:
            path.write_bytes(content.encode())


@pytest.mark.parametrize("row, case, files, how, outcome", CASES,
                         ids=["%d: %s" % (c[0], c[1]) for c in CASES])
def test_hostile_input(row, case, files, how, outcome, tmp_path):
    write(tmp_path, files)
    kind, payload = how
    if kind == "cli":
        got = hubble_fit(payload, tmp_path)
    else:
        got = python(payload, tmp_path)
    assert re.fullmatch(outcome, got, re.DOTALL), got
