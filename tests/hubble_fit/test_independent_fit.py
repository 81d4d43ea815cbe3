"""hubble_fit's chi^2 and fits beside an independent NumPy/SciPy version.

The version here reads the files with NumPy, integrates c/H with
scipy.integrate.quad between neighbouring sorted redshifts, solves with
SciPy's Cholesky factor and marginalises M by A - B^2/E; the fit of flat
LCDM is scipy.optimize.minimize_scalar.  The editions' c/H are written out
from their formulas (c grows as (1+z)^(gamma alpha), G as
(1+z)^(alpha+beta)), not taken from the model library.
"""
import json
import os
import subprocess

import numpy as np
import pytest
from astropy.cosmology import FlatLambdaCDM
from scipy import integrate, linalg, optimize

PANTHEON = os.environ["DN_PANTHEON"]
C_KM_S = 299792.458


def read_lcparam(path):
    table = np.genfromtxt(path, usecols=(1, 2, 4, 5), comments="#")
    return table[:, 0], table[:, 1], table[:, 2], table[:, 3]


def read_covariance(path):
    values = np.loadtxt(path)
    n = int(values[0])
    return values[1:].reshape(n, n)


class Data:
    def __init__(self, table, covariance=None):
        self.z, self.zhel, self.m, err = read_lcparam(os.path.join(PANTHEON, table))
        C = np.diag(err**2)
        if covariance:
            C = C + read_covariance(os.path.join(PANTHEON, covariance))
        self.factor = linalg.cho_factor(C, lower=True)
        self.order = np.argsort(self.z)


def comoving(f, data):
    """integral_0^z f at every z of the data, by quad between neighbours."""
    out = np.empty_like(data.z)
    total, previous = 0.0, 0.0
    for i in data.order:
        total += integrate.quad(f, previous, data.z[i], epsabs=0, epsrel=1e-13)[0]
        previous = data.z[i]
        out[i] = total
    return out


def marginalised_chi2(mu, data):
    r = data.m - mu
    ones = np.ones_like(r)
    Cr = linalg.cho_solve(data.factor, r)
    C1 = linalg.cho_solve(data.factor, ones)
    A, B, E = r @ Cr, ones @ Cr, ones @ C1
    return A - B * B / E, B / E


def moduli(f, data):
    return 5 * np.log10((1 + data.zhel) * comoving(f, data)) + 25


# Radiation today for H0 = 70 (photons at 2.7255 K, N_eff = 3.044), astropy's.
_RADIATION = FlatLambdaCDM(H0=70.0, Om0=0.3, Tcmb0=2.7255, Neff=3.044, m_nu=0.0)
OR = _RADIATION.Ogamma0 + _RADIATION.Onu0


def lcdm(Om):
    return lambda z: C_KM_S / 70.0 / np.sqrt(Om * (1 + z) ** 3 + OR * (1 + z) ** 4 + 1 - Om - OR)


def edition(first, beta=0.360942, gamma=0.993975):
    k, r0, Omega0, s0, alpha, H0 = 1.049342, 1.049676, 1.049675, 0.994533, 0.340052, 70.0
    G0 = Omega0 * k * k * r0 / s0

    def f(z):
        c = C_KM_S * (1 + z) ** (gamma * alpha)
        G = G0 * (1 + z) ** (alpha + beta)
        matter = 0.3 * G if first else 0.3 * G / G0
        return c / (H0 * np.sqrt(matter * (1 + z) ** 3 + 0.7))

    return f


def run_json(*args):
    out = subprocess.run([os.environ["DN_HUBBLE"], "--json", "-", *args],
                         capture_output=True, text=True, check=True).stdout
    return {row["label"]: row for row in json.loads(out)["models"]}


CASES = {
    "binned": (("--probes", "sn"), Data("lcparam_DS17f.txt", "sys_DS17f.txt")),
    "full": ((os.path.join(PANTHEON, "lcparam_full_long.txt"),),
             Data("lcparam_full_long.txt")),
}


@pytest.mark.parametrize("case", CASES)
def test_flat_lcdm_fit(case):
    args, data = CASES[case]
    row = run_json(*args)["flat LCDM"]
    Om = row["free"][0]["value"]
    # chi^2 and M at the program's best value.
    chi2, M = marginalised_chi2(moduli(lcdm(Om), data), data)
    assert row["chi2"] == pytest.approx(chi2, rel=1e-9, abs=1e-9)
    assert row["M"] == pytest.approx(M, abs=1e-9)
    # The minimum found here, independently.
    best = optimize.minimize_scalar(
        lambda x: marginalised_chi2(moduli(lcdm(x), data), data)[0],
        bounds=(0.05, 0.8), method="bounded", options={"xatol": 1e-9})
    print("%s: Om %.6f here, %.6f by hubble_fit" % (case, best.x, Om))
    assert abs(best.x - Om) < 1e-4
    # The error from the curvature: chi^2 rises by about 1 one error away
    # (not exactly, since chi^2 is not quite quadratic in Om).
    sigma = row["free"][0]["error"]
    for step in (-sigma, sigma):
        rise = marginalised_chi2(moduli(lcdm(Om + step), data), data)[0] - chi2
        assert rise == pytest.approx(1.0, abs=0.06)


@pytest.mark.parametrize("case", CASES)
def test_stored_editions_chi2(case):
    args, data = CASES[case]
    rows = run_json(*args)
    for label, first in (("first edition, stored", True), ("micro-tuned edition, stored", False)):
        chi2, M = marginalised_chi2(moduli(edition(first), data), data)
        assert rows[label]["chi2"] == pytest.approx(chi2, rel=1e-9), label
        assert rows[label]["M"] == pytest.approx(M, abs=1e-9), label


def test_refitted_edition_chi2_at_its_values():
    args, data = CASES["full"]
    row = run_json(*args)["micro-tuned edition, refitted"]
    p = row["parameters"]
    chi2, _ = marginalised_chi2(moduli(edition(False, p["beta"], p["gamma"]), data), data)
    assert row["chi2"] == pytest.approx(chi2, rel=1e-9)
    # No direction of (beta, gamma) goes lower nearby.
    for db, dg in ((1e-3, 0), (-1e-3, 0), (0, 1e-3), (0, -1e-3)):
        near = marginalised_chi2(
            moduli(edition(False, p["beta"] + db, p["gamma"] + dg), data), data)[0]
        assert near > chi2 - 1e-6
