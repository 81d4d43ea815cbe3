"""dn_model.probes: flat LCDM's BAO distances against astropy, the joint
chi^2 against the sum of its parts and against hubble_fit --json."""
import json
import math
import os
import subprocess

import pytest
from astropy.cosmology import FlatLambdaCDM

from dn_model import probes, sn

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
