"""What the command line can do, from Python: row selection (--where,
--zmin), the total covariance (--sn-cov-total) and every column of a table by
name, each the same fit as hubble_fit --json makes."""
import json
import os
import subprocess

import numpy as np
import pytest

from dn_model import sn

DATA = sn.shipped_data_directory()
BINS = os.path.join(DATA, "lcparam_DS17f.txt")
SYSTEMATIC = os.path.join(DATA, "sys_DS17f.txt")


def hubble_fit_json(cwd, *args):
    program = os.environ.get("DN_HUBBLE_FIT")
    if not program:
        pytest.skip("DN_HUBBLE_FIT names no program (run through CTest)")
    done = subprocess.run([program, "--json", "-", "--probes", "sn", *args], cwd=cwd,
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)["models"][0]  # flat LCDM


@pytest.fixture
def flagged(tmp_path):
    """The 40 bins with a flag column (every seventh row a calibrator) and a
    text column."""
    lines = open(BINS).read().splitlines()
    out = ["#name zcmb zhel dz mb dmb IS_CALIBRATOR SURVEY"]
    for i, line in enumerate(lines[1:]):
        fields = line.split()[:6]
        out.append(" ".join(fields + ["1" if i % 7 == 3 else "0", "low" if i < 20 else "high"]))
    (tmp_path / "all.txt").write_text("\n".join(out) + "\n")
    return tmp_path


@pytest.mark.parametrize("where, zmin, cli", [
    ("IS_CALIBRATOR==0", None, ["--where", "IS_CALIBRATOR==0"]),
    (None, 0.1, ["--zmin", "0.1"]),
    (["IS_CALIBRATOR==0", "SURVEY!=low"], "0.05",
     ["--where", "IS_CALIBRATOR==0", "--where", "SURVEY!=low", "--zmin", "0.05"]),
])
def test_row_selection_is_the_command_line_s(where, zmin, cli, flagged):
    data = sn.load(str(flagged / "all.txt"), SYSTEMATIC, where=where, zmin=zmin)
    program = hubble_fit_json(flagged, *cli, "all.txt", SYSTEMATIC)
    result = sn.fit(sn.flat_lcdm(), data)
    assert (result.chi2, result.n) == (program["chi2"], program["N"])
    assert [e.value for e in result.free] == [p["value"] for p in program["free"]]
    table = sn.read_table(str(flagged / "all.txt"), where=where, zmin=zmin)
    assert list(table.z) == list(data.table.z) and len(table) == program["N"]


def test_the_total_covariance_is_the_command_line_s(tmp_path):
    table = sn.read_table(BINS)
    total = sn.read_covariance(SYSTEMATIC) + np.diag(table.err ** 2)
    (tmp_path / "total.txt").write_text(
        "40\n" + "\n".join(" ".join(repr(v) for v in row) for row in total) + "\n")
    program = hubble_fit_json(tmp_path, "--sn-cov-total", BINS, "total.txt")
    loaded = sn.load(BINS, str(tmp_path / "total.txt"), total=True)
    from_arrays = sn.Dataset(table, total, "total", total=True)
    for data in (loaded, from_arrays):
        result = sn.fit(sn.flat_lcdm(), data)
        assert result.chi2 == program["chi2"]
        assert [e.value for e in result.free] == [p["value"] for p in program["free"]]
    assert (loaded.covariance == total).all()
    # The same matrix as a systematic one counts the errors twice.
    assert sn.chi2(sn.flat_lcdm(), None, sn.Dataset(table, total)) < sn.chi2(
        sn.flat_lcdm(), None, from_arrays)


def test_every_column_by_name(flagged):
    columns = sn.read_columns(str(flagged / "all.txt"))
    assert list(columns) == ["name", "zcmb", "zhel", "dz", "mb", "dmb", "IS_CALIBRATOR", "SURVEY"]
    assert columns["SURVEY"][:2] == ["low", "low"] and columns["SURVEY"][-1] == "high"
    assert list(columns["zcmb"]) == list(sn.read_table(BINS).z)
    assert columns["IS_CALIBRATOR"].dtype == np.float64
    kept = sn.read_columns(str(flagged / "all.txt"), where="IS_CALIBRATOR==0", zmin=0.1)
    table = sn.read_table(str(flagged / "all.txt"), where="IS_CALIBRATOR==0", zmin=0.1)
    assert list(kept["zcmb"]) == list(table.z) and set(kept["IS_CALIBRATOR"]) == {0.0}
    # The lcparam header names one column more than its rows hold: NaN.
    lcparam = sn.read_columns(BINS)
    last = list(lcparam)[-1]
    assert len(lcparam[last]) == 40 and np.isnan(lcparam[last]).all(), last


@pytest.mark.parametrize("arguments, error, message", [
    ({"where": "IS_CALIBRATOR"}, ValueError, r"^where 'IS_CALIBRATOR': no operator"),
    ({"where": "NOPE==1"}, ValueError, "no column named 'NOPE'"),
    ({"where": 3}, TypeError, "where must be a condition"),
    ({"where": ["a==1", 2]}, TypeError, "where must hold conditions as texts"),
    ({"zmin": "x"}, ValueError, r"^zmin: not a finite number: 'x'$"),
    ({"zmin": True}, TypeError, "zmin must be a number"),
    ({"zmin": 5.0}, ValueError, "no row is left"),
])
def test_bad_selections(arguments, error, message, flagged):
    with pytest.raises(error, match=message):
        sn.read_table(str(flagged / "all.txt"), **arguments)
