"""Supernova input as analyses of the large compilations have it: row
filters (--where, --zmin), a total covariance (--sn-cov-total) and the
offset of a distance-modulus column."""
import json
import os
import subprocess

import pytest

SOURCE = os.path.join(os.environ["DN_PANTHEON"], "lcparam_DS17f.txt")
COVARIANCE = os.path.join(os.environ["DN_PANTHEON"], "sys_DS17f.txt")


def rows_and_covariance():
    rows = [line.split() for line in open(SOURCE).read().splitlines()[1:]]
    values = open(COVARIANCE).read().split()
    n = int(values[0])
    matrix = [[float(values[1 + i * n + j]) for j in range(n)] for i in range(n)]
    return rows, matrix


def write(path, header, rows, matrix=None, cov_path=None):
    with open(path, "w") as out:
        out.write(header + "\n")
        for row in rows:
            out.write(" ".join(row) + "\n")
    if matrix is not None:
        with open(cov_path, "w") as out:
            out.write("%d\n" % len(matrix))
            for line in matrix:
                out.write(" ".join(repr(v) for v in line) + "\n")


def fit(cwd, *args):
    done = subprocess.run([os.environ["DN_HUBBLE"], "--json", "-", *args], cwd=cwd,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def flat_lcdm(document):
    return document["models"][0]


def test_where_and_zmin_drop_rows_and_their_covariance(tmp_path):
    """Calibrators and rows below zmin dropped: the same fit as a table and a
    covariance that never held them."""
    rows, matrix = rows_and_covariance()
    calibrator = [i % 7 == 3 for i in range(len(rows))]
    # The table with a flag column; the kept rows by hand.
    flagged = [row[:6] + ["1" if c else "0"] for row, c in zip(rows, calibrator)]
    write(tmp_path / "all.txt", "#name zcmb zhel dz mb dmb IS_CALIBRATOR", flagged, matrix,
          tmp_path / "all.cov")
    keep = [i for i, row in enumerate(rows) if not calibrator[i] and float(row[1]) >= 0.1]
    write(tmp_path / "kept.txt", "#name zcmb zhel dz mb dmb", [rows[i][:6] for i in keep],
          [[matrix[i][j] for j in keep] for i in keep], tmp_path / "kept.cov")
    selected = fit(tmp_path, "--where", "IS_CALIBRATOR==0", "--zmin", "0.1", "all.txt", "all.cov")
    by_hand = fit(tmp_path, "kept.txt", "kept.cov")
    assert flat_lcdm(selected)["chi2"] == flat_lcdm(by_hand)["chi2"]
    assert flat_lcdm(selected)["free"] == flat_lcdm(by_hand)["free"]
    probe = selected["probes"][0]
    assert probe["N"] == len(keep)
    assert probe["selection"] == ("kept %d of %d rows (dropped %d): IS_CALIBRATOR==0, --zmin 0.1"
                                  % (len(keep), len(rows), len(rows) - len(keep)))
    text = subprocess.run([os.environ["DN_HUBBLE"], "--where", "IS_CALIBRATOR==0", "--zmin", "0.1",
                           "all.txt", "all.cov"], cwd=tmp_path, capture_output=True,
                          text=True).stdout
    assert "Rows: " + probe["selection"] + "\n" in text


def test_total_covariance_is_used_as_it_is(tmp_path):
    """--sn-cov-total: the file's matrix is C; without it diag(err^2) is
    added.  A total covariance made by adding the errors by hand gives the
    same fit as the systematic one."""
    rows, matrix = rows_and_covariance()
    total = [[v + (float(rows[i][5]) ** 2 if i == j else 0.0) for j, v in enumerate(line)]
             for i, line in enumerate(matrix)]
    write(tmp_path / "t.txt", "#name zcmb zhel dz mb dmb", [row[:6] for row in rows], total,
          tmp_path / "total.cov")
    added = fit(tmp_path, SOURCE, COVARIANCE)
    as_total = fit(tmp_path, "--sn-cov-total", "t.txt", "total.cov")
    assert flat_lcdm(as_total)["chi2"] == pytest.approx(flat_lcdm(added)["chi2"], rel=1e-12)
    assert as_total["probes"][0]["covariance_is_total"] is True
    text = subprocess.run([os.environ["DN_HUBBLE"], "--sn-cov-total", "t.txt", "total.cov"],
                          cwd=tmp_path, capture_output=True, text=True).stdout
    assert "Covariance: total.cov as the total covariance (err not added)\n" in text


@pytest.mark.parametrize("args, message", [
    (["--where", "IS_CALIBRATOR", "d.txt"],
     "--where 'IS_CALIBRATOR': no operator (==, !=, <, <=, >, >=)"),
    (["--where", "==0", "d.txt"], "--where '==0': expected COLUMN OP VALUE, as IS_CALIBRATOR==0"),
    (["--where", "name<b", "d.txt"],
     "--where 'name<b': 'sn0' and 'b' are not both numbers, so only == and != apply"),
    (["--zmin", "x", "d.txt"], "--zmin: not a finite number: 'x'"),
    (["--zmin", "5", "d.txt"], "d.txt: no row is left by --where and --zmin"),
    (["--where", "nothing==1", "d.txt"], "d.txt:1: no column named 'nothing' in the header;"
     " name the columns with --columns (the header has name, zcmb, zhel, dz, mb, dmb)"),
    (["--zmin", "0.1"], "--zmin needs a supernova table (DATA or --sn)"),
    (["--sn-cov-total", "d.txt"], "--sn-cov-total needs a covariance (COVARIANCE or --sn-cov)"),
    (["--probes", "bao", "--sn", "d.txt"], "--sn given, but --probes does not run 'sn'"),
    (["--probes", "sn,snx"], "--probes: unknown probe 'snx' (expected sn, union3, bao, cmb, cc, gdot, data, clock, quasar, bbn)"),
    (["--free", "beta", "--free", "gamma"], "--free given twice"),
    (["--bao", "m.txt"], "--bao needs two values"),
])
def test_bad_selections(tmp_path, args, message):
    rows, _ = rows_and_covariance()
    write(tmp_path / "d.txt", "#name zcmb zhel dz mb dmb",
          [["sn%d" % i] + row[1:6] for i, row in enumerate(rows[:6])])
    done = subprocess.run([os.environ["DN_HUBBLE"], *args], cwd=tmp_path, capture_output=True,
                          text=True)
    assert (done.returncode, done.stdout, done.stderr) == (1, "", "hubble_fit: " + message + "\n")
