"""dn_model.sn: the supernova fit is hubble_fit's, bit for bit (its --json
output on the same data), flat LambdaCDM agrees with astropy, and bad input
raises InputError (a ValueError) with hubble_fit's own message."""
import json
import math
import os
import subprocess

import numpy as np
import pytest
from astropy.cosmology import FlatLambdaCDM

from dn_model import first_edition, micro_tuned, sn

MODELS = {"flat LCDM": sn.flat_lcdm, "first edition": sn.first_edition,
          "micro-tuned edition": sn.micro_tuned}


@pytest.fixture(scope="module")
def hubble_fit():
    program = os.environ.get("DN_HUBBLE_FIT")
    if not program:
        pytest.skip("DN_HUBBLE_FIT names no program (run through CTest)")

    def run(*args):
        return subprocess.run([program, *args], capture_output=True, text=True)
    return run


@pytest.fixture(scope="module")
def binned():
    return sn.shipped_binned_dataset()


def check_against_program(report, data):
    """Every row of hubble_fit's JSON, refitted here on the same data."""
    assert report["N"] == len(data)
    for row in report["models"]:
        model = MODELS[row["model"]]()
        free = [p["name"] for p in row["free"]] if row["refitted"] else []
        result = sn.fit(model, data, free)
        assert [e.name for e in result.free] == free
        for estimate, want in zip(result.free, row["free"]):
            # An error the JSON holds as null (a fit at the edge of the
            # model's domain) is NaN here.
            error = estimate.error if math.isfinite(estimate.error) else None
            assert (estimate.value, error) == (want["value"], want["error"]), row["label"]
        assert list(result.values) == [row["parameters"][name] for name in model.parameter_names]
        assert (result.M, result.chi2, result.k, result.n) == (row["M"], row["chi2"], row["k"], row["N"])
        assert (result.aic, result.bic, result.chi2_per_dof) == (row["AIC"], row["BIC"], row["chi2_per_dof"])
        assert sn.chi2(model, result.values, data) == row["chi2"]
        assert sn.best_M(model, result.values, data) == row["M"]


def test_fit_of_the_shipped_bins_is_the_program_s(hubble_fit, binned):
    done = hubble_fit("--probes", "sn", "--json", "-")
    assert done.returncode == 0, done.stderr
    check_against_program(json.loads(done.stdout), binned)


def test_fit_of_a_column_mapped_table_is_the_program_s(hubble_fit, binned, tmp_path):
    # The shipped bins as a CSV with names of its own, and their covariance.
    table = binned.table
    path = tmp_path / "bins.csv"
    rows = ["redshift,helio,mag,sigma"] + [
        f"{z!r},{zh!r},{m!r},{e!r}" for z, zh, m, e in zip(table.z, table.zhel, table.mu, table.err)]
    path.write_text("\n".join(rows) + "\n")
    covariance = os.path.join(sn.shipped_data_directory(), "sys_DS17f.txt")
    columns = "z=redshift,zhel=helio,mu=mag,err=sigma"
    done = hubble_fit("--columns", columns, "--json", "-", str(path), covariance)
    assert done.returncode == 0, done.stderr
    data = sn.load(path, covariance, columns={"z": "redshift", "zhel": "helio", "mu": "mag", "err": "sigma"})
    check_against_program(json.loads(done.stdout), data)
    # The same rows from arrays give the same data set.
    from_arrays = sn.Dataset(sn.Table(table.z, table.mu, table.err, table.zhel),
                             sn.read_covariance(covariance))
    assert np.array_equal(from_arrays.covariance, binned.covariance)
    model = sn.first_edition()
    assert sn.chi2(model, None, from_arrays) == sn.chi2(model, None, binned)


@pytest.mark.parametrize("Om, H0", [(0.3, 70.0), (0.2, 65.0), (0.95, 74.0)])
def test_flat_lcdm_against_astropy(Om, H0):
    # astropy's flat LambdaCDM with photons at 2.7255 K and N_eff = 3.044
    # massless neutrinos, Omega_r h^2 fixed as in dn_probes; astropy's own
    # integration is the looser of the two, well within 1e-9 mag.
    z = np.geomspace(1e-3, 3.0, 60)
    want = FlatLambdaCDM(H0=H0, Om0=Om, Tcmb0=2.7255, Neff=3.044, m_nu=0.0).distmod(z).value
    assert np.abs(sn.flat_lcdm_distance_modulus(z, Om, H0) - want).max() < 1e-9
    got = sn.distance_moduli(sn.flat_lcdm(), {"Om": Om, "H0": H0}, z)
    assert np.abs(got - want).max() < 1e-9


def test_parameters_by_name_record_or_sequence(binned):
    for module, model in ((first_edition, sn.first_edition()), (micro_tuned, sn.micro_tuned())):
        p = module.KrelParams(beta=0.3, gamma=0.9)
        by_record = sn.chi2(model, p, binned)
        assert by_record == sn.chi2(model, {"beta": 0.3, "gamma": 0.9}, binned)
        assert by_record == sn.chi2(model, list(p.to_dict().values()), binned)
        assert by_record != sn.chi2(model, None, binned)
        assert sn.chi2(model, None, binned) == sn.chi2(model, module.generate_krel_params(), binned)
    result = sn.fit(sn.first_edition(), binned, ["beta", "gamma"], start={"beta": 0.2})
    assert result.k == 3 and result.aic == result.chi2 + 6


BAD_FILES = [
    # (label, table text, covariance text or None)
    ("missing column", "#name zcmb zhel mb\n0 0.1 0.1 20\n", None),
    ("z not positive", "#name zcmb zhel mb dmb\n0 0 0 20 0.1\n", None),
    ("not a number", "#name zcmb zhel mb dmb\n0 0.1 0.1 abc 0.1\n", None),
    ("covariance of another size", "#name zcmb zhel mb dmb\n0 0.1 0.1 20 0.1\n", "2\n1 0 0 1\n"),
    ("not positive definite", "#name zcmb zhel mb dmb\n0 0.1 0.1 20 0.1\n1 0.2 0.2 21 0.1\n",
     "2\n0 -5 -5 0\n"),
    ("covariance not symmetric", "#name zcmb zhel mb dmb\n0 0.1 0.1 20 0.1\n1 0.2 0.2 21 0.1\n",
     "2\n0 1 0 0\n"),
]


@pytest.mark.parametrize("label, table, covariance", BAD_FILES, ids=[c[0] for c in BAD_FILES])
def test_bad_files_give_the_program_s_message(hubble_fit, tmp_path, label, table, covariance):
    paths = [str(tmp_path / "table.txt")]
    (tmp_path / "table.txt").write_text(table)
    if covariance is not None:
        paths.append(str(tmp_path / "cov.txt"))
        (tmp_path / "cov.txt").write_text(covariance)
    done = hubble_fit("--json", "-", *paths)
    assert done.returncode == 1 and done.stderr.startswith("hubble_fit: "), done.stderr
    with pytest.raises(ValueError) as error:
        sn.load(*paths)
    assert isinstance(error.value, sn.InputError)
    # The same line, but for the words each front end uses for the column map.
    cli = done.stderr.replace("with --columns (", "with the columns= argument (")
    assert "hubble_fit: " + str(error.value) + "\n" == cli


def test_bad_arguments(binned):
    model = sn.first_edition()
    with pytest.raises(sn.InputError, match="no parameter 'Om_m'"):
        sn.chi2(model, {"Om_m": 0.3}, binned)
    with pytest.raises(ValueError, match="has 10 parameters, got 2 values"):
        sn.chi2(model, [0.1, 0.2], binned)
    with pytest.raises(sn.InputError, match="cannot open"):
        sn.read_table("/nonexistent/table.txt")
    with pytest.raises(sn.InputError):
        sn.load(os.path.join(sn.shipped_data_directory(), "lcparam_DS17f.txt"), columns="q=zcmb")
    with pytest.raises(TypeError, match="columns must be a dict"):
        sn.read_table("x", columns=3)
    with pytest.raises(sn.InputError, match=r"arrays: row 2: z must be >= 1e-05 and <= 1100, not -0.2"):
        sn.Table([0.1, -0.2], [20.0, 21.0], [0.1, 0.1])
    with pytest.raises(sn.InputError, match="one length"):
        sn.Table([0.1, 0.2], [20.0], [0.1, 0.1])
    table = sn.Table([0.1, 0.2], [20.0, 21.0], [0.1, 0.1])
    with pytest.raises(sn.InputError):
        sn.Dataset(table, np.eye(3))
    with pytest.raises(sn.InputError):
        sn.Dataset(table, -np.eye(2))
    with pytest.raises(ValueError, match="2-d"):
        sn.Dataset(table, [1.0, 2.0])
    with pytest.raises(ValueError, match="z = 0 is outside 0 < z <= 1100"):
        sn.distance_moduli(model, None, [0.0, 1.0])
    with pytest.raises(TypeError):
        sn.fit(model, table)  # a table is not a data set
    with pytest.raises(TypeError, match="list of parameter names"):
        sn.fit(model, binned, "beta")
    with pytest.raises(TypeError, match="must be a str or a path"):
        sn.load(3)
