"""Flat LCDM distance moduli of dn_probes beside astropy's FlatLambdaCDM.

astropy integrates 1/E(z) on its own (Tcmb0=0: no radiation, as dn_probes);
the two must agree to 1e-6 mag at 200 redshifts in [0.001, 2.5] for
matter densities across the range a fit may visit.
"""
import os
import subprocess

import numpy as np
import pytest
from astropy.cosmology import FlatLambdaCDM

REDSHIFTS = np.linspace(0.001, 2.5, 200)


def library_moduli(Om, z):
    text = "\n".join("%.17g" % v for v in z)
    out = subprocess.run([os.environ["DN_LCDM_MODULI"], repr(Om)], input=text,
                         capture_output=True, text=True, check=True).stdout
    return np.array([float(v) for v in out.split()])


@pytest.mark.parametrize("Om", [0.05, 0.2845, 0.3, 0.5, 1.0])
def test_distance_moduli_match_astropy(Om):
    expected = FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=0).distmod(REDSHIFTS).value
    got = library_moduli(Om, REDSHIFTS)
    assert got.shape == expected.shape
    worst = np.max(np.abs(got - expected))
    print("Om = %g: largest difference %.2e mag" % (Om, worst))
    assert worst < 1e-6
