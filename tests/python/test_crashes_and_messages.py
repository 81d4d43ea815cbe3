"""The third hostile-input campaign's Python rows: what segfaulted, what was
accepted against the command line's limits, and the messages that named no
parameter.  Each case runs in a limited interpreter of its own
(test_hostile_input.python), so that a crash fails its case alone."""
import re

import pytest

from test_hostile_input import hubble_fit, python

BROADCAST = "np.broadcast_to(0.5, (10**11,))"

# (row, case, code defining `result`, the outcome: a regular expression)
CASES = [
    (9, "a Table from arrays of 10^11 rows", """
        result = sn.Table(%s, %s, %s)""" % (BROADCAST, BROADCAST, BROADCAST),
     r"MemoryError: z: no room for a float64 copy of an array of shape \(100000000000,\)"),
    (9, "H_z of 10^11 float32 redshifts", """
        result = first_edition.H_z(np.broadcast_to(np.float32(0.5), (10**11,)))""",
     r"MemoryError: z: no room for a float64 copy of an array of shape \(100000000000,\)"),
    (9, "distance_moduli of 10^11 redshifts", """
        result = first_edition.distance_moduli(%s)""" % BROADCAST,
     r"MemoryError: z: no room .*"),
    (9, "a batch of 10^11 points", """
        result = sn.chi2(sn.first_edition(), np.broadcast_to(0., (10**11, 2)),
                         sn.shipped_binned_dataset(), names=["beta", "gamma"])""",
     r"MemoryError: params: no room for a float64 copy of an array of shape \(100000000000, 2\)"),
    (9, "a 10^6 x 10^6 covariance for 40 rows: the shape first", """
        result = sn.Dataset(sn.shipped_binned_dataset().table,
                            np.broadcast_to(0., (10**6, 10**6)))""",
     r"ValueError: systematic: holds a 1000000 x 1000000 matrix for the 40 rows of .*"),
    (10, "Probe.__new__", "result = probes.Probe.__new__(probes.Probe)",
     r"TypeError: Probe objects come from shipped\(\), .*"),
    (10, "BaoProbe.__new__", "result = len(probes.BaoProbe.__new__(probes.BaoProbe))",
     r"TypeError: Probe objects come from .*"),
    (10, "GdotProbe()", "result = probes.GdotProbe()", r"TypeError: .*"),
    (10, "Likelihood.__new__ without probes",
     "result = len(probes.Likelihood.__new__(probes.Likelihood))",
     r"TypeError: __new__\(\): incompatible function arguments.*"),
    (10, "every class's __new__ without arguments: a TypeError, or a whole default record", """
        import inspect, dn_model
        made = []
        for module in (dn_model, sn, probes, first_edition, dn_model.micro_tuned, dn_model.cr):
            for name, cls in inspect.getmembers(module, inspect.isclass):
                if issubclass(cls, BaseException):
                    continue
                try:
                    made.append((name, repr(cls.__new__(cls))[:11]))
                except TypeError:
                    pass
        result = made""", r"OK \[\('KrelParams', 'KrelParams\('\), \('KrelParams', 'KrelParams\('\)\]"),
    (10, "supernovae(None)", "result = probes.supernovae(None)",
     r"TypeError: supernovae\(\): incompatible function arguments.*"),
    (10, "a model of None", "result = sn.chi2(None, None, sn.shipped_binned_dataset())",
     r"TypeError: chi2\(\): incompatible function arguments.*"),
    (10, "a likelihood of None", "result = probes.fit(sn.flat_lcdm(), None)",
     r"TypeError: fit\(\): incompatible function arguments.*"),
    (16, "one probe twice", """
        cc = probes.shipped("cc")
        result = probes.Likelihood([cc, cc])""",
     r"ValueError: probes: two probes have the key 'cc' .*"),
    (16, "two probes of one key", """
        result = probes.Likelihood([probes.shipped("gdot"), probes.gdot(1e-13, 1e-13)])""",
     r"ValueError: probes: two probes have the key 'gdot' .*"),
    (16, "Gdot/G of 5 per year", "result = probes.gdot(5.0, 1.0)",
     r"ValueError: gdot: value must lie within \+-1, not 5"),
    (16, "Gdot/G of NaN", "result = probes.gdot(float('nan'), 1e-13)",
     r"ValueError: gdot: value must be a finite number, not nan"),
    ("messages", "threads=2.5", """
        result = sn.chi2(sn.first_edition(), np.zeros((4, 2)), sn.shipped_binned_dataset(),
                         names=["beta", "gamma"], threads=2.5)""",
     r"TypeError: threads must be a whole number from 1 to 256, or None, not 2.5"),
    ("messages", "threads='4'", """
        result = probes.Likelihood([probes.shipped("cc")]).chi2(
            sn.first_edition(), np.zeros((4, 2)), names=["beta", "gamma"], threads="4")""",
     r"TypeError: threads must be a whole number from 1 to 256, or None, not '4'"),
    ("messages", "threads=2**70", """
        result = sn.chi2(sn.first_edition(), np.zeros((4, 2)), sn.shipped_binned_dataset(),
                         names=["beta", "gamma"], threads=2**70)""",
     r"ValueError: threads must be a whole number from 1 to 256, or None, not 1180591620717411303424"),
    ("messages", "threads=np.int64(2) is a whole number", """
        result = float(sn.chi2(sn.first_edition(), np.zeros((4, 2)), sn.shipped_binned_dataset(),
                               names=["beta", "gamma"], threads=np.int64(2))[0]) > 0""",
     r"OK True"),
    ("messages", "probes.fit(m, L, 'beta')", """
        result = probes.fit(sn.first_edition(), probes.Likelihood([probes.shipped("cc")]), "beta")""",
     r"TypeError: free must be a list of parameter names, such as \['beta', 'gamma'\], not 'beta'"),
    ("messages", "a covariance that is not positive definite names its parameter", """
        result = sn.Dataset(sn.shipped_binned_dataset().table, -np.eye(40))""",
     r"ValueError: systematic: the covariance \(with the errors squared on its diagonal\) is not "
     r"positive definite"),
]


@pytest.mark.parametrize("row, case, code, outcome", CASES, ids=["%s: %s" % c[:2] for c in CASES])
def test_python_refusals(row, case, code, outcome, tmp_path):
    got = python(code, tmp_path)
    assert re.fullmatch(outcome, got, re.DOTALL), got


# One check, one reason: Python's refusal reads as the command line's after
# the subject, the names in each front end's words (value, sigma; VALUE, SIGMA).
@pytest.mark.parametrize("value, sigma", [(1e-13, 0.0), (2.0, 1e-14), (1e-13, 3.0), (1e-13, 1e-320)])
def test_gdot_gives_the_command_line_s_reason(value, sigma, tmp_path):
    got = python("result = probes.gdot(%r, %r)" % (value, sigma), tmp_path)
    line = hubble_fit(["--gdot", "%r,%r" % (value, sigma)], tmp_path)
    assert got.startswith("ValueError: gdot: "), got
    assert line.startswith("hubble_fit: --gdot: "), line
    assert got[len("ValueError: gdot: "):].lower() == line[len("hubble_fit: --gdot: "):].lower()


def tilted_table(path):
    """2000 rows of flat LCDM's moduli tilted by +1.0 z: the best Om lies
    where H^2 turns negative at the grid's last node, beyond the data."""
    import numpy as np
    from dn_model import sn
    z = np.linspace(0.01, 2.3, 2000)
    mu = sn.flat_lcdm_distance_modulus(z, 0.3) + 1.0 * z - 19.3
    path.write_text("#name zcmb zhel dz mb dmb\n" + "".join(
        "s%d %r %r 0 %r 0.1\n" % (i, a, a, b) for i, (a, b) in enumerate(zip(z, mu))))
    return path


def test_a_fit_at_the_edge_of_the_domain_says_so(tmp_path):
    import math
    from dn_model import probes, sn
    data = sn.load(str(tilted_table(tmp_path / "tilt.txt")))
    result = sn.fit(sn.flat_lcdm(), data, ["Om"])
    assert "edge of its domain" in result.domain_edge, result
    (om,) = result.free
    assert om.value < 0 and math.isnan(om.error) and math.isnan(om.lower) and math.isnan(om.upper)
    # Beyond the edge the model is undefined: chi^2 is +inf, not NaN, alone
    # and in a likelihood; a fit inside the domain says nothing.
    assert sn.chi2(sn.flat_lcdm(), {"Om": -0.05}, data) == math.inf
    likelihood = probes.Likelihood([probes.supernovae(data)])
    assert likelihood.chi2(sn.flat_lcdm(), {"Om": -0.05}) == math.inf
    assert sn.fit(sn.flat_lcdm(), sn.shipped_binned_dataset()).domain_edge == ""
    line = hubble_fit([str(tmp_path / "tilt.txt"), "--probes", "sn", "--free", "beta"], tmp_path)
    assert line == "status 0"


def test_the_command_line_says_a_fit_stopped_at_the_edge(tmp_path):
    import os
    import subprocess
    done = subprocess.run([os.environ["DN_HUBBLE_FIT"], str(tilted_table(tmp_path / "t.txt")),
                           "--probes", "sn", "--free", "beta"], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert re.search(r"^flat LCDM +Om = -0\.02\d\d at the domain's edge ", done.stdout, re.M), done.stdout


# A covariance through a pipe declaring far more rows than the table has is
# refused by its count, before any room is made for it (it was "out of
# memory", and N = 20000 reserved 3.2 GB first).
@pytest.mark.parametrize("count, options, reason", [
    (100000, [], r"holds a 100000 x 100000 matrix for the 40 rows of .*lcparam_DS17f\.txt"),
    (20000, ["--zmin", "0.1"],
     r"holds a 20000 x 20000 matrix for the 40 rows of .*lcparam_DS17f\.txt \(before --where and --zmin\)"),
])
def test_a_piped_covariance_s_count_is_checked_against_the_table(count, options, reason, tmp_path):
    import os
    import subprocess
    from dn_model import sn
    table = os.path.join(sn.shipped_data_directory(), "lcparam_DS17f.txt")
    done = subprocess.run([os.environ["DN_HUBBLE_FIT"], *options, table, "/dev/stdin"],
                          input="%d\n" % count + "1 0\n" * 800, capture_output=True, text=True,
                          timeout=20)
    assert done.returncode == 1 and done.stdout == "", done.stderr
    assert re.fullmatch(r"hubble_fit: /dev/stdin: " + reason + "\n", done.stderr), done.stderr
