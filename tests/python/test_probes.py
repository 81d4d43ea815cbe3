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
    likelihood = probes.Likelihood([probes.shipped(k) for k in ("sn", "bao", "cc", "gdot")])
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
