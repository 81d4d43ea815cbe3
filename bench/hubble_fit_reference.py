#!/usr/bin/env python3
"""The comparison run of bench/hubble_fit_speed.sh: flat LCDM alone fitted to
a Pantheon lcparam table with astropy and SciPy, M marginalised as
hubble_fit does (chi^2 = A - B^2/E through a Cholesky factor), Om by
scipy.optimize.minimize_scalar.  Prints Om, chi^2 and the processor time of
the fit itself (after the imports and the reading of the file).

Usage: /usr/bin/python3 bench/hubble_fit_reference.py TABLE
"""
import sys
import time

import numpy as np
from astropy.cosmology import FlatLambdaCDM
from scipy import linalg, optimize

table = np.genfromtxt(sys.argv[1], usecols=(1, 2, 4, 5), comments="#")
z, zhel, m, err = table.T
start = time.process_time()
factor = linalg.cho_factor(np.diag(err**2), lower=True)
ones = np.ones_like(z)
C1 = linalg.cho_solve(factor, ones)
E = ones @ C1


def chi2(Om):
    # astropy's distmod takes one redshift; the heliocentric one enters
    # through (1 + zhel) / (1 + z), as in hubble_fit.
    mu = FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=0).distmod(z).value + 5 * np.log10((1 + zhel) / (1 + z))
    r = m - mu
    Cr = linalg.cho_solve(factor, r)
    return r @ Cr - (ones @ Cr) ** 2 / E


best = optimize.minimize_scalar(chi2, bounds=(0.05, 0.8), method="bounded",
                                options={"xatol": 1e-6})
elapsed = time.process_time() - start
print("Om = %.4f, chi2 = %.3f, fit alone %.3f s processor time" % (best.x, best.fun, elapsed))
