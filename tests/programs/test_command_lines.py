"""The four programs' command lines through the shared layer
(dn_common/command_line.hpp): help, version, an unknown option, a missing
value, --json to a file and to standard output, the runs that once aborted,
and outputs all or nothing: a run whose second output cannot be written
leaves the first file as it was and no temporary file behind."""
import json
import os
import subprocess

import pytest

PROGRAMS = {
    "unification_report": os.environ.get("DN_UNIFICATION"),
    "derived_exponent_report": os.environ.get("DN_DERIVED"),
    "exponent_scanner": os.environ.get("DN_SCANNER"),
    "hubble_fit": os.environ.get("DN_HUBBLE"),
}
GOLDEN = {
    "unification_report": os.environ.get("DN_UNIFICATION_GOLDEN"),
    "derived_exponent_report": os.environ.get("DN_DERIVED_GOLDEN"),
}
VERSION = os.environ.get("DN_VERSION")
REPORTS = ["unification_report", "derived_exponent_report"]

if not all(PROGRAMS.values()):
    pytest.skip("DN_UNIFICATION, DN_DERIVED, DN_SCANNER and DN_HUBBLE are not set",
                allow_module_level=True)


@pytest.fixture
def run(tmp_path):
    """Runs a program in a scratch folder that holds the scanner's default
    anchor (the prime 127); returns (status, stdout bytes, stderr text)."""
    (tmp_path / "M136279841.txt").write_text("127\n")

    def call(program, *args):
        done = subprocess.run([PROGRAMS[program], *args], cwd=tmp_path, capture_output=True,
                              timeout=120)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")
    return call


def golden(program):
    with open(GOLDEN[program], "rb") as f:
        return f.read()


def temporaries(folder):
    return [name for name in os.listdir(folder) if name.endswith(".tmp")]


# (program, arguments, status, the lines on standard error, standard output:
#  None for empty, "golden" for the report's fixed text, a prefix otherwise)
CASES = [
    # Help and version: the layer answers them the same way in all four.
    *[(p, ["--help"], 0, [], "Usage: " + p + " ") for p in PROGRAMS],
    *[(p, ["-h"], 0, [], "Usage: " + p + " ") for p in PROGRAMS],
    *[(p, ["--version"], 0, [], "%s %s\n" % (p, VERSION)) for p in PROGRAMS],
    # One unknown-option policy per program: the reports warn and go on...
    *[(p, ["--jsn"], 0, [p + ": warning: unknown option --jsn ignored"], "golden") for p in REPORTS],
    # ...the scanner warns in its own words and runs its defaults...
    ("exponent_scanner", ["--bogus"], 0,
     ['exponent_scanner: warning: unknown option "--bogus"; the default scan runs instead '
      "(anchor M136279841.txt, window 5, 80000 steps)"], "=== QRV"),
    # ...hubble_fit refuses, before it reads anything.
    ("hubble_fit", ["--jsn", "nothing.txt"], 1, ["hubble_fit: unknown option '--jsn' (see --help)"],
     None),
    # A missing value.
    *[(p, ["--plot"], 1, [p + ": --plot needs a file name"], "golden") for p in REPORTS],
    ("exponent_scanner", ["--worktodo"], 1, ["exponent_scanner: --worktodo needs a file name"], None),
    ("exponent_scanner", ["--factor-bits"], 1,
     ["exponent_scanner: --factor-bits needs a whole number of bits from 1 to 64 or auto"], None),
    ("hubble_fit", ["--free"], 1, ["hubble_fit: --free needs a value"], None),
    ("hubble_fit", ["--bao", "means.txt"], 1, ["hubble_fit: --bao needs two values"], None),
    ("hubble_fit", ["--json", "-", "--json", "x.json"], 1, ["hubble_fit: --json given twice"], None),
    # Every option is checked before a file is read: the free names first.
    ("hubble_fit", ["--free", "beta,delta", "nothing.txt"], 1,
     ["hubble_fit: --free: no record has a parameter 'delta' (the first edition has k, r0, Omega0, "
      "s0, alpha, beta, gamma, c0, H0, M; the micro-tuned edition has k, r0, Omega0, s0, alpha, "
      "beta, gamma, c0, H0, Om_m, Om_de, n_G, n_c, n_H)"], None),
    ("hubble_fit", ["--columns", "q=zcmb", "nothing.txt"], 1,
     ["hubble_fit: --columns: unknown name 'q' (expected z, zhel, mu, err)"], None),
    ("hubble_fit", ["--where", "x", "nothing.txt"], 1, None, None),
]


@pytest.mark.parametrize("program, args, status, errors, out", CASES,
                         ids=["%s %s" % (c[0], " ".join(c[1])) for c in CASES])
def test_command_line(run, program, args, status, errors, out):
    got_status, got_out, got_err = run(program, *args)
    assert got_status == status, got_err
    if errors is None:  # one line naming the program, whatever it says
        assert len(got_err.splitlines()) == 1 and got_err.startswith(program + ": "), got_err
    else:
        assert got_err.splitlines() == errors
    if out is None:
        assert got_out == b""
    elif out == "golden":
        assert got_out == golden(program)
    else:
        assert got_out.decode().startswith(out), got_out[:200]


@pytest.mark.parametrize("program", REPORTS)
def test_report_json_to_standard_output_or_a_file(run, tmp_path, program):
    status, alone, _ = run(program, "--json")
    assert status == 0
    document = json.loads(alone)
    assert run(program, "--json", "-") == (0, alone, "")
    # --json FILE: the document into FILE, the text on standard output, as
    # hubble_fit does; with --plot, both files.
    assert run(program, "--json", "doc.json", "--plot", "fig.svg") == (0, golden(program), "")
    assert (tmp_path / "doc.json").read_bytes() == alone
    assert json.loads((tmp_path / "doc.json").read_text()) == document
    assert (tmp_path / "fig.svg").read_text().startswith("<?xml")
    status, _, err = run(program, "--json", "fig.svg", "--plot", "fig.svg")
    assert status == 1
    assert err == "%s: --json and --plot name the same file 'fig.svg'\n" % program


def test_hubble_fit_json_to_standard_output_or_a_file(run, tmp_path):
    status, document, _ = run("hubble_fit", "--probes", "bao", "--json", "-")
    assert status == 0
    json.loads(document)
    status, text, _ = run("hubble_fit", "--probes", "bao")
    assert status == 0 and text != document
    assert run("hubble_fit", "--probes", "bao", "--json", "fit.json") == (0, text, "")
    assert (tmp_path / "fit.json").read_bytes() == document


EARLIER = b"an earlier file\r\n\xff"


@pytest.mark.parametrize("program, args", [
    *[(p, ["--json", "first.json", "--plot", "missing/second.svg"]) for p in REPORTS],
    ("hubble_fit", ["--probes", "bao", "--json", "first.json", "--plot", "missing/second.svg"]),
])
def test_a_second_output_that_fails_leaves_the_first_file(run, tmp_path, program, args):
    (tmp_path / "first.json").write_bytes(EARLIER)
    status, _, err = run(program, *args)
    assert status == 1
    assert err.startswith(program + ": cannot write missing/second.svg: ")
    assert err.endswith(" (no output file was replaced)\n") and len(err.splitlines()) == 1
    assert (tmp_path / "first.json").read_bytes() == EARLIER
    assert temporaries(tmp_path) == []


def test_what_once_aborted_ends_in_one_line(run, tmp_path):
    pantheon = os.path.join(os.path.dirname(GOLDEN["unification_report"]), "..", "..", "data",
                            "pantheon", "lcparam_DS17f.txt")
    with open(pantheon, "rb") as f:
        table = f.read()
    # A file name that is not UTF-8, with --json: the name's bad byte is
    # replaced in the document, which stays valid JSON.
    name = os.fsencode(tmp_path) + b"/d\xff.txt"
    with open(name, "wb") as f:
        f.write(table)
    done = subprocess.run([PROGRAMS["hubble_fit"], "--json", "-", name], capture_output=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout)["data"].endswith("d\ufffd.txt")
    # A covariance that declares N = 100000: refused before room is made.
    (tmp_path / "d.txt").write_bytes(table)
    (tmp_path / "c.txt").write_text("100000\n1 0 0\n")
    status, out, err = run("hubble_fit", "d.txt", "c.txt")
    assert (status, out) == (1, b"")
    assert err == "hubble_fit: c.txt: holds a 100000 x 100000 matrix for the 40 rows of d.txt\n"
    assert len(err.splitlines()) == 1
