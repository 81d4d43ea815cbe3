#!/usr/bin/python3
"""Likelihood evaluations per second on the shipped Pantheon bins (40 bins,
full covariance, M marginalised), in one run:

  first edition      dn_model.sn.chi2 of the first edition at random beta, gamma
  flat LCDM (sn)     dn_model.sn.chi2 of flat LambdaCDM at random Om
  flat LCDM (astropy) NumPy + astropy: FlatLambdaCDM(H0, Om, Tcmb0=0) comoving
                     distances, mu = 5 log10((1 + zhel) D_C) + 25, and
                     chi^2 = A - B^2/E through scipy's Cholesky solve

    /usr/bin/python3 bench/python_likelihood.py [SECONDS_PER_ROW]
"""
import sys
import time

import numpy as np
from astropy.cosmology import FlatLambdaCDM
from scipy.linalg import cho_factor, cho_solve

from dn_model import sn


def rate(evaluate, draws, seconds):
    """Evaluations per second, cycling through the draws."""
    count, start = 0, time.perf_counter()
    while True:
        for theta in draws:
            evaluate(theta)
        count += len(draws)
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return count / elapsed


def astropy_likelihood(data):
    table = data.table
    z, zhel, m = table.z, table.zhel, table.mu
    factor = cho_factor(data.covariance, lower=True)
    ones = np.ones(len(z))
    c_ones = cho_solve(factor, ones)
    E = ones @ c_ones

    def chi2(Om):
        cosmology = FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=0.0)
        mu = 5.0 * np.log10((1.0 + zhel) * cosmology.comoving_distance(z).value) + 25.0
        r = m - mu
        c_r = cho_solve(factor, r)
        return r @ c_r - (ones @ c_r) ** 2 / E
    return chi2


def main(seconds):
    data = sn.shipped_binned_dataset()
    rng = np.random.default_rng(1)
    first, lcdm = sn.first_edition(), sn.flat_lcdm()
    beta_gamma = [{"beta": b, "gamma": g} for b, g in rng.uniform(-1, 1, (100, 2))]
    oms = list(rng.uniform(0.2, 0.4, 100))
    numpy_chi2 = astropy_likelihood(data)
    # The two flat LambdaCDM likelihoods are the same function.
    difference = max(abs(numpy_chi2(Om) - sn.chi2(lcdm, {"Om": Om}, data)) for Om in oms[:10])

    rows = [
        ("first edition (dn_model.sn.chi2)", rate(lambda t: sn.chi2(first, t, data), beta_gamma, seconds)),
        ("flat LCDM (dn_model.sn.chi2)", rate(lambda Om: sn.chi2(lcdm, {"Om": Om}, data), oms, seconds)),
        ("flat LCDM (NumPy + astropy)", rate(numpy_chi2, oms, seconds)),
    ]
    print(f"likelihood evaluations per second, {len(data)} bins, full covariance, M marginalised")
    for label, per_second in rows:
        print(f"  {label:34s} {per_second:10.0f} /s")
    print(f"  first edition / NumPy + astropy flat LCDM: {rows[0][1] / rows[2][1]:.1f}x")
    print(f"  largest chi^2 difference of the two flat LCDM likelihoods: {difference:.2e}")


if __name__ == "__main__":
    main(float(sys.argv[1]) if len(sys.argv) > 1 else 3.0)
