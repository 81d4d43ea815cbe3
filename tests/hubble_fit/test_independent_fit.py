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


def edition(first, beta=0.360942, gamma=0.993975, k=1.049342, Om_m=0.3):
    r0, Omega0, s0, alpha, H0 = 1.049676, 1.049675, 0.994533, 0.340052, 70.0
    G0 = Omega0 * k * k * r0 / s0

    def f(z):
        c = C_KM_S * (1 + z) ** (gamma * alpha)
        G = G0 * (1 + z) ** (alpha + beta)
        matter = 0.3 * G if first else Om_m * G / G0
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
    "heliocentric": ((os.path.join(PANTHEON, "lcparam_full_long_zhel.txt"),),
                     Data("lcparam_full_long_zhel.txt")),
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


@pytest.mark.parametrize("label, first, matter", [
    ("micro-tuned edition, matter held", False, None),
    ("micro-tuned edition, refitted", False, "Om_m"),
    ("first edition, refitted", True, "k")])
def test_refitted_edition_chi2_at_its_values(label, first, matter):
    args, data = CASES["heliocentric"]
    row = run_json(*args)[label]
    p = row["parameters"]

    def chi2_at(db=0.0, dg=0.0):
        extra = {matter: p[matter]} if matter else {}
        return marginalised_chi2(
            moduli(edition(first, p["beta"] + db, p["gamma"] + dg, **extra), data), data)[0]

    chi2 = chi2_at()
    assert row["chi2"] == pytest.approx(chi2, rel=1e-9)
    # No direction of (beta, gamma) goes lower nearby.
    for db, dg in ((1e-3, 0), (-1e-3, 0), (0, 1e-3), (0, -1e-3)):
        assert chi2_at(db, dg) > chi2 - 1e-6


# --- BAO with and without the CMB's acoustic scale ------------------------

DATA = os.path.dirname(PANTHEON)


def read_bao():
    rows = [line.split() for line in open(os.path.join(DATA, "desi_dr2_bao", "desi_dr2_bao_mean.txt"))
            if line.strip() and not line.startswith("#")]
    z = np.array([float(r[0]) for r in rows])
    value = np.array([float(r[1]) for r in rows])
    kind = [r[2] for r in rows]
    C = np.loadtxt(os.path.join(DATA, "desi_dr2_bao", "desi_dr2_bao_cov.txt")).reshape(len(z), len(z))
    return z, value, kind, C


def read_theta_star():
    rows = {r[0]: (float(r[1]), float(r[2])) for r in
            (line.split() for line in open(os.path.join(DATA, "cmb_acoustic_scale", "theta_star.txt"))
             if line.strip() and not line.startswith("#"))}
    theta, sigma = rows["theta_star_100"]
    value = 1.0 / (theta / 100.0 * rows["r_drag_over_r_star"][0])
    return rows["z_star"][0], value, value * sigma / theta


def comoving_to(f, z):
    """integral_0^z f, by quad in ln(1 + z) (smooth out to z = 1090)."""
    return integrate.quad(lambda u: f(np.expm1(u)) * np.exp(u), 0.0, np.log1p(z),
                          epsabs=0, epsrel=1e-13, limit=200)[0]


def bao_chi2(f, with_cmb):
    """chi^2 of the BAO (and the CMB point) with 1/r_d profiled, by SciPy."""
    z, value, kind, C = read_bao()
    D = []
    for zi, k in zip(z, kind):
        D_M, D_H = comoving_to(f, zi), f(zi)
        D.append({"DM_over_rs": D_M, "DH_over_rs": D_H,
                  "DV_over_rs": (zi * D_M ** 2 * D_H) ** (1 / 3)}[k])
    D = np.array(D)
    if with_cmb:
        z_star, cmb, sigma = read_theta_star()
        n = len(value)
        value = np.append(value, cmb)
        D = np.append(D, comoving_to(f, z_star))
        C = np.block([[C, np.zeros((n, 1))], [np.zeros((1, n)), np.array([[sigma ** 2]])]])
    factor = linalg.cho_factor(C, lower=True)
    A = value @ linalg.cho_solve(factor, value)
    B = D @ linalg.cho_solve(factor, value)
    E = D @ linalg.cho_solve(factor, D)
    return A - B * B / E


@pytest.mark.parametrize("with_cmb", [False, True], ids=["sn+bao", "sn+bao+cmb"])
def test_pantheon_and_bao_with_and_without_the_cmb_point(with_cmb):
    """Each probe's chi^2 of the joint table: Pantheon's the same with or
    without the CMB point, the BAO's (with it) as computed here, for flat
    LCDM (at the program's Om, with radiation) and both stored records."""
    probes = "sn,bao,cmb" if with_cmb else "sn,bao"
    out = subprocess.run([os.environ["DN_HUBBLE"], "--json", "-", "--probes", probes],
                         capture_output=True, text=True, check=True).stdout
    rows = {row["label"]: row for row in json.loads(out)["joint"]}
    binned = CASES["binned"][1]
    key = "bao+cmb" if with_cmb else "bao"
    Om = rows["flat LCDM"]["parameters"]["Om"]
    for label, f in (("flat LCDM", lcdm(Om)), ("first edition, stored", edition(True)),
                     ("micro-tuned edition, stored", edition(False))):
        parts = rows[label]["probes"]
        assert parts["sn"]["chi2"] == pytest.approx(marginalised_chi2(moduli(f, binned), binned)[0],
                                                    rel=1e-9), label
        here = bao_chi2(f, with_cmb)
        print("%s, %s: chi^2 %.3f here, %.3f by hubble_fit" % (label, key, here, parts[key]["chi2"]))
        assert parts[key]["chi2"] == pytest.approx(here, rel=1e-8), label
