"""dn_model.probes: flat LCDM's BAO distances against astropy, the joint
chi^2 against the sum of its parts and against hubble_fit --json."""
import json
import math
import os
import subprocess

import pytest
from astropy.cosmology import FlatLambdaCDM

import numpy as np
from dn_model import first_edition as fe, micro_tuned as mt, probes, sn
from conftest import same_bits

C = 299792.458  # km/s


@pytest.fixture(scope="module")
def hubble_fit():
    program = os.environ.get("DN_HUBBLE_FIT")
    if not program:
        pytest.skip("DN_HUBBLE_FIT names no program (run through CTest)")
    return lambda *args: subprocess.run([program, *args], capture_output=True, text=True)


def test_bao_distances_of_flat_lcdm_match_astropy():
    bao = probes.shipped("bao")
    for Om in (0.25, 0.3, 0.35):
        cosmology = FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=2.7255, Neff=3.044, m_nu=0.0)
        got = bao.distances(sn.flat_lcdm(), {"Om": Om})
        for z, quantity, value in zip(bao.z, bao.quantities, got):
            D_M = cosmology.comoving_distance(z).value
            D_H = C / cosmology.H(z).value
            want = {"DM_over_rs": D_M, "DH_over_rs": D_H,
                    "DV_over_rs": (z * D_M ** 2 * D_H) ** (1 / 3)}[quantity]
            # Two quadratures of one integral (astropy's and the Gauss panels):
            # 6.6e-15 relative at most measured, so 1e-14.
            assert value == pytest.approx(want, rel=1e-14), (Om, z, quantity)


def test_joint_chi2_is_the_sum_of_the_probes():
    likelihood = probes.Likelihood([probes.shipped(k) for k in ("sn", "bao", "cc", "gdot")])
    model = sn.micro_tuned()
    parts = likelihood.parts(model, {"beta": -0.3})
    assert list(parts) == ["sn", "bao", "cc", "gdot"]
    assert likelihood.chi2(model, {"beta": -0.3}) == sum(chi2 for chi2, _ in parts.values())
    assert math.isnan(parts["gdot"][1])
    assert probes.gdot_prediction(sn.flat_lcdm()) == 0.0


def test_every_form_of_one_point_gives_the_same_bits():
    """A dict of floats, None, an array of every value and the keywords are
    served without pybind11's dispatch; other values, a record, a list, a
    strided or non-float64 array and names=None go through it."""
    joint = probes.Likelihood([probes.shipped(k) for k in ("sn", "bao", "cc", "gdot")])
    rng = np.random.default_rng(5)
    # Every parameter moved (NumPy float64 values; the first edition's last,
    # M, leaves chi^2 alone, flat LCDM's H0 does not), then beta and gamma
    # alone over the stored values.
    for model in (sn.first_edition(), sn.flat_lcdm()):
        names = model.parameter_names
        stored = np.array([model.stored_values[n] for n in names])
        for row in stored * (1.0 + 1e-3 * rng.uniform(-1, 1, (3, len(names)))):
            point = dict(zip(names, row))
            record = [fe.KrelParams(**point)] if model.name == "first edition" else []
            forms = [joint.chi2(model, point), joint.chi2(model, params=point),
                     joint.chi2(params=point, model=model), joint.chi2(model, row),
                     joint.chi2(model, {k: float(v) for k, v in point.items()}),
                     joint.chi2(model, point, names=None), joint.chi2(model, list(row)),
                     joint.chi2(model, row.astype(">f8")),
                     joint.chi2(model, row[::-1].copy()[::-1]),
                     *(joint.chi2(model, r) for r in record),
                     joint.chi2(model, row[None, :], names=names)[0]]
            assert all(same_bits(f, forms[-1]) for f in forms), (model, forms)
    model = sn.first_edition()
    stored = np.array(list(model.stored_values.values()))
    for beta, gamma in rng.uniform(-1, 1, (3, 2)):
        forms = [joint.chi2(model, {"beta": beta, "gamma": gamma}),
                 joint.chi2(model, fe.KrelParams(beta=beta, gamma=gamma)),
                 joint.chi2(model, np.array([[beta, gamma]]), names=["beta", "gamma"])[0]]
        assert all(same_bits(f, forms[-1]) for f in forms), forms
    at_stored = [joint.chi2(model), joint.chi2(model, None), joint.chi2(model, {}),
                 joint.chi2(model, stored), joint.chi2(model, list(stored))]
    assert all(same_bits(f, at_stored[-1]) for f in at_stored), at_stored


@pytest.mark.parametrize("call, error, message", [
    (lambda j, m: j.chi2(m, {"bta": 0.1}), sn.InputError, "has no parameter 'bta'"),
    (lambda j, m: j.chi2(m, {1: 0.1}), sn.InputError, "has no parameter '1'"),
    (lambda j, m: j.chi2(m, {"Om": "x"}), TypeError, "Om takes a real number, got a string"),
    (lambda j, m: j.chi2(m, np.zeros(3)), ValueError, "has 2 parameters, got 3 values"),
    (lambda j, m: j.chi2(m, {}, {}), TypeError, r"chi2\(\): incompatible function arguments"),
    (lambda j, m: j.chi2(m, model=m), TypeError, "incompatible function arguments"),
    (lambda j, m: j.chi2(m, parms={}), TypeError, "incompatible function arguments"),
    (lambda j, m: j.chi2(None), TypeError, "incompatible function arguments"),
    (lambda j, m: j.chi2(), TypeError, "incompatible function arguments"),
    (lambda j, m: probes.Likelihood.chi2(None, m), TypeError, "chi2"),
])
def test_bad_calls_of_one_point_raise(call, error, message):
    with pytest.raises(error, match=message):
        call(probes.Likelihood([probes.shipped("cc")]), sn.flat_lcdm())


def test_joint_fit_is_the_program_s(hubble_fit):
    done = hubble_fit("--json", "-")
    assert done.returncode == 0, done.stderr
    document = json.loads(done.stdout)
    keys = [p["key"] for p in document["probes"]]
    assert keys == ["sn", "bao+cmb", "cc", "gdot"]
    likelihood = probes.Likelihood([probes.shipped(k) for k in keys])
    for row in document["joint"]:
        if not row["refitted"]:
            continue
        model = {"flat LCDM": sn.flat_lcdm, "first edition": sn.first_edition,
                 "micro-tuned edition": sn.micro_tuned}[row["model"]]()
        result = probes.fit(model, likelihood, [p["name"] for p in row["free"]])
        assert [e.value for e in result.free] == [p["value"] for p in row["free"]]
        assert (result.chi2, result.k, result.n) == (row["chi2"], row["k"], row["N"])


@pytest.mark.parametrize("build", [
    lambda: probes.Likelihood([]),
    lambda: probes.Likelihood([None]),
    lambda: probes.gdot(1e-13, 0.0),
    lambda: probes.gdot(float("nan"), 1e-13),
    lambda: probes.shipped("sne"),
    lambda: probes.bao("x\0y", "c"),
])
def test_bad_arguments_raise(build):
    with pytest.raises((ValueError, TypeError)):
        build()


def test_new_probes_and_the_predictions_under_an_assumption():
    # Union3's 22 nodes; the BAO with the CMB point at z_* = 1089.92, one row more.
    union3 = probes.shipped("union3")
    assert (union3.key, len(union3)) == ("union3", 22)
    with_cmb, bao = probes.shipped("bao+cmb"), probes.shipped("bao")
    assert with_cmb.key == "bao+cmb" and len(with_cmb) == len(bao) + 1
    assert with_cmb.z[-1] == 1089.92 and with_cmb.quantities[-1] == "DM_over_rs"
    assert with_cmb.values[-1] == pytest.approx(100 / (1.04110 * 1.018417), rel=1e-15)
    stored = probes.under_an_assumption(sn.first_edition())
    assert list(stored) == ["clock", "quasar", "bbn"]
    # n_c = alpha gamma, n_G = alpha + beta of the stored record.
    n_c, n_G = 0.340052 * 0.993975, 0.340052 + 0.360942
    assert stored["quasar"]["prediction"] == pytest.approx(2.15 ** -n_c - 1, rel=1e-5)
    assert stored["bbn"]["prediction"] == pytest.approx((1 + 3e8) ** n_G, rel=1e-5)
    assert stored["clock"]["prediction"] > 2e-11
    assert all(entry["assumption"] for entry in stored.values())
    lcdm = probes.under_an_assumption(sn.flat_lcdm())
    assert [lcdm[k]["prediction"] for k in ("clock", "quasar", "bbn")] == [0.0, 0.0, 1.0]


MODELS = {"flat LCDM": sn.flat_lcdm, "first edition": sn.first_edition,
          "micro-tuned edition": sn.micro_tuned}


def shipped_arrays():
    """DESI DR2's means and covariance as NumPy reads the shipped files."""
    folder = os.path.dirname(probes.shipped("bao").source)
    rows = [line.split() for line in open(os.path.join(folder, "desi_dr2_bao_mean.txt"))
            if line.strip() and not line.lstrip().startswith("#")]
    covariance = np.loadtxt(os.path.join(folder, "desi_dr2_bao_cov.txt"))
    return ([float(r[0]) for r in rows], [float(r[1]) for r in rows], [r[2] for r in rows],
            covariance)


@pytest.mark.parametrize("name", MODELS)
def test_a_data_vector_from_arrays_is_the_probe_from_files(name):
    model = MODELS[name]()
    z, values, quantities, covariance = shipped_arrays()
    arrays = probes.data_vector(z, values, quantities, covariance, key="bao")
    files = probes.shipped("bao")
    folder = os.path.dirname(probes.shipped("cc").source)
    cc = np.loadtxt(os.path.join(folder, "cc_hz.txt"), usecols=(0, 1, 2))
    rates = probes.data_vector(cc[:, 0], cc[:, 1], ["H"] * len(cc), np.diag(cc[:, 2] ** 2),
                               key="cc")
    for params in (None, {"beta": -0.3, "gamma": 0.2} if name != "flat LCDM" else {"Om": 0.32}):
        assert (probes.Likelihood([arrays]).parts(model, params)
                == probes.Likelihood([files]).parts(model, params))
        assert (probes.Likelihood([rates]).chi2(model, params)
                == probes.Likelihood([probes.shipped("cc")]).chi2(model, params))


def h0_prior(mean=73.04, sigma=1.04):
    """A Gaussian prior on the model's own H(0), as a probe of one residual."""
    return probes.from_function("h0", lambda v: [(v["H"][0] - mean) / sigma], 1, [0.0],
                                title="H0 prior")


@pytest.mark.parametrize("name", MODELS)
def test_a_python_h0_prior_is_its_chi2_by_hand(name):
    model = MODELS[name]()
    prior = h0_prior()
    # The model's own H(0): the first edition's is not H0 (its G enters H).
    H_0 = {"flat LCDM": 70.0, "first edition": fe.H_z(0.0), "micro-tuned edition": mt.H_z(0.0)}[name]
    chi2 = probes.Likelihood([prior]).chi2(model)
    assert chi2 == pytest.approx(((H_0 - 73.04) / 1.04) ** 2, rel=1e-12)
    everything = [probes.shipped(k) for k in ("sn", "bao", "cc", "gdot")]
    joint = probes.Likelihood(everything + [prior])
    assert joint.keys == "sn+bao+cc+gdot+h0"
    assert joint.chi2(model) == probes.Likelihood(everything).chi2(model) + chi2
    assert math.isnan(joint.parts(model)["h0"][1])


def test_a_python_probe_sees_the_model_s_values():
    seen = {}

    def residuals(values):
        seen.update(values)
        return np.zeros(2)

    probe = probes.from_function("look", residuals, 2, [0.0, 0.5, 1.0])
    assert probes.Likelihood([probe]).chi2(sn.flat_lcdm(), {"Om": 0.25}) == 0.0
    cosmology = FlatLambdaCDM(H0=70.0, Om0=0.25, Tcmb0=2.7255, Neff=3.044, m_nu=0.0)
    assert list(seen["z"]) == [0.0, 0.5, 1.0]
    assert seen["D_M"][0] == 0.0
    assert seen["D_M"][1:] == pytest.approx(cosmology.comoving_distance([0.5, 1.0]).value, rel=1e-9)
    assert seen["H"] == pytest.approx(cosmology.H([0.0, 0.5, 1.0]).value, rel=1e-14)
    assert seen["c"] == pytest.approx([C] * 3, rel=1e-15)
    assert seen["D_H"] == pytest.approx(C / cosmology.H([0.0, 0.5, 1.0]).value, rel=1e-14)
    assert seen["params"] == {"Om": 0.25, "H0": 70.0}


def test_python_probes_fit_and_batch_beside_the_built_in_ones():
    model = sn.first_edition()
    z, values, quantities, covariance = shipped_arrays()
    # A second survey beside DESI: here DESI's own rows again, under their own key.
    second = probes.data_vector(z[:4], values[:4], quantities[:4], covariance[:4, :4],
                                key="bao2", title="second BAO survey")
    likelihood = probes.Likelihood([probes.shipped(k) for k in ("sn", "bao", "cc", "gdot")]
                                   + [second, h0_prior()])
    assert likelihood.keys == "sn+bao+cc+gdot+bao2+h0"
    result = probes.fit(model, likelihood, ["beta", "gamma"])
    assert result.k == 2 + 4 and result.n == 84 + 4 + 1
    assert result.chi2 == likelihood.chi2(model, {e.name: e.value for e in result.free})
    points = np.random.default_rng(3).uniform(-0.5, 0.5, (130, 2))
    one_by_one = [likelihood.chi2(model, {"beta": b, "gamma": g}) for b, g in points]
    for threads in (1, 2):
        batch = likelihood.chi2(model, points, names=["beta", "gamma"], threads=threads)
        assert list(batch) == one_by_one


@pytest.mark.parametrize("residuals, error, message", [
    (lambda v: [1.0, 2.0], ValueError, r"the probe 'p' returned 2 residuals, not 1"),
    (lambda v: 1 / 0, ZeroDivisionError, r"division by zero"),
    (lambda v: ["x"], TypeError, r"the residuals must be a real number"),
])
def test_a_python_probe_s_failure_is_raised(residuals, error, message):
    likelihood = probes.Likelihood([probes.shipped("cc"),
                                    probes.from_function("p", residuals, 1, [0.5])])
    with pytest.raises(error, match=message):
        likelihood.chi2(sn.flat_lcdm())
    with pytest.raises(error, match=message):
        likelihood.chi2(sn.flat_lcdm(), np.zeros((3, 1)) + 0.3, names=["Om"], threads=2)
    with pytest.raises(error, match=message):
        probes.fit(sn.flat_lcdm(), likelihood, ["Om"])


@pytest.mark.parametrize("build, error, message", [
    (lambda: probes.from_function("a b", lambda v: [0.0], 1, [0.5]), ValueError, "key must be"),
    (lambda: probes.from_function("p", lambda v: [0.0], 0, [0.5]), ValueError, "size must be 1"),
    (lambda: probes.from_function("p", lambda v: [0.0], 1, [-0.5]), ValueError,
     r"z must lie in 0 <= z <= 1100, not -0.5"),
    (lambda: probes.from_function("p", None, 1, [0.5]), TypeError, "incompatible"),
    (lambda: probes.data_vector([0.5], [10.0], ["DM"], [[1.0]], key="x"), ValueError,
     r"unknown quantity 'DM' \(expected DM_over_rs, DH_over_rs, DV_over_rs, mu, H, H_abs "
     r"or Gdot_over_G\)"),
    (lambda: probes.data_vector([0.5], [10.0], ["DM_over_rs"], [[1.0, 0.0]], key="x"), ValueError,
     r"covariance must be a 1 x 1 array, not of shape \(1, 2\)"),
    (lambda: probes.data_vector([0.5, 1.0], [10.0, 20.0], ["DM_over_rs"] * 2,
                                [[1.0, 0.5], [0.4, 1.0]], key="x"), ValueError, "symmetric"),
    (lambda: probes.data_vector([0.5], [10.0], ["DM_over_rs"], [[-1.0]], key="x"),
     ValueError, "not positive definite"),
    (lambda: probes.data_vector([0.5], [10.0], "DM_over_rs", [[1.0]], key="x"), TypeError,
     "quantities must be a list"),
])
def test_python_probes_refuse_bad_arguments(build, error, message):
    with pytest.raises(error, match=message):
        build()


def test_a_second_survey_from_files_takes_a_key_of_its_own():
    desi = probes.shipped("bao")
    folder = os.path.dirname(desi.source)
    again = probes.bao(os.path.join(folder, "desi_dr2_bao_mean.txt"),
                       os.path.join(folder, "desi_dr2_bao_cov.txt"), key="bao2", title="again")
    assert (again.key, again.title, again.nuisance_name, len(again)) == ("bao2", "again", "r_d", 13)
    model = sn.first_edition()
    parts = probes.Likelihood([desi, again]).parts(model)
    assert parts["bao"] == parts["bao2"] == probes.Likelihood([desi]).parts(model)["bao"]
    with pytest.raises(ValueError, match="two probes have the key 'bao'"):
        probes.Likelihood([desi, probes.bao(again.source, os.path.join(folder, "desi_dr2_bao_cov.txt"))])
