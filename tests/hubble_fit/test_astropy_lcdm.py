"""Flat LCDM of dn_probes, with radiation, beside astropy's FlatLambdaCDM.

astropy integrates 1/E(z) on its own, with photons at 2.7255 K and
N_eff = 3.044 massless neutrinos (m_nu = 0), as dn_probes takes them.  The
distance moduli must agree to 1e-6 mag at 200 redshifts in [0.001, 2.5]
for matter densities across the range a fit may visit; D_M and H to 1e-6
relative up to the CMB's z_* = 1089.92, where radiation is a third of the
matter density (a model without it misses D_M(z_*) by 1e-2).
"""
import os
import subprocess

import numpy as np
import pytest
from astropy.cosmology import FlatLambdaCDM

REDSHIFTS = np.linspace(0.001, 2.5, 200)
Z_STAR = 1089.92
FAR = np.array([0.5, 2.33, 10.0, 100.0, 1000.0, Z_STAR, 1100.0])


def astropy_lcdm(Om):
    return FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=2.7255, Neff=3.044, m_nu=0.0)


def library(Om, z):
    text = "\n".join("%.17g" % v for v in z)
    out = subprocess.run([os.environ["DN_LCDM_MODULI"], repr(Om)], input=text,
                         capture_output=True, text=True, check=True).stdout
    return np.array([[float(v) for v in line.split()] for line in out.splitlines()])


@pytest.mark.parametrize("Om", [0.05, 0.2845, 0.3, 0.5, 1.0])
def test_distance_moduli_match_astropy(Om):
    expected = astropy_lcdm(Om).distmod(REDSHIFTS).value
    got = library(Om, REDSHIFTS)[:, 0]
    assert got.shape == expected.shape
    worst = np.max(np.abs(got - expected))
    print("Om = %g: largest difference %.2e mag" % (Om, worst))
    assert worst < 1e-6


@pytest.mark.parametrize("Om", [0.25, 0.3, 0.35])
def test_comoving_distance_and_rate_match_astropy_to_z_star(Om):
    cosmology = astropy_lcdm(Om)
    got = library(Om, FAR)
    D_M = cosmology.comoving_transverse_distance(FAR).value
    H = cosmology.H(FAR).value
    worst_D = np.max(np.abs(got[:, 1] / D_M - 1))
    worst_H = np.max(np.abs(got[:, 2] / H - 1))
    print("Om = %g: D_M within %.2e, H within %.2e relative" % (Om, worst_D, worst_H))
    assert worst_D < 1e-6 and worst_H < 1e-6
    # Without radiation D_M(z_*) lies far off: the test sees the term.
    bare = FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=0.0).comoving_distance(Z_STAR).value
    assert abs(got[FAR == Z_STAR, 1][0] / bare - 1) > 1e-3
