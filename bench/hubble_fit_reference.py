#!/usr/bin/env python3
"""The comparison of bench/hubble_fit_speed.sh: flat LCDM alone fitted to a
Pantheon lcparam table with astropy and SciPy, M marginalised as hubble_fit
does (chi^2 = A - B^2/E; the diagonal covariance as a division), Om by
scipy.optimize.minimize_scalar, a FlatLambdaCDM built once for each Om the
minimiser tries.

    /usr/bin/python3 bench/hubble_fit_reference.py TABLE
        one fit: Om, chi^2 and its processor time (after imports and reading)
    PYTHONPATH=build/python /usr/bin/python3 bench/hubble_fit_reference.py TABLE --in-process
        the same fit against dn_model.sn.fit of flat LCDM on the same table,
        in one process, in turns (ROUNDS=5 rounds, the best of each kept)
"""
import os
import sys
import time

import numpy as np
from astropy.cosmology import FlatLambdaCDM
from scipy import optimize


def reference_fit(z, zhel, m, err):
    w = 1.0 / err
    e = w  # L^-1 1 for L = diag(err)
    E = e @ e

    def chi2(Om):
        D = FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=2.7255, Neff=3.044,
                          m_nu=0.0).comoving_distance(z).value
        u = (m - (5.0 * np.log10((1.0 + zhel) * D) + 25.0)) * w
        B = e @ u
        return u @ u - B * B / E

    best = optimize.minimize_scalar(chi2, bounds=(0.05, 0.8), method="bounded",
                                    options={"xatol": 1e-6})
    return best.x, best.fun


def best_of(call, rounds):
    """(result, best wall s, best processor s) of `rounds` calls."""
    walls, cpus = [], []
    for _ in range(rounds):
        wall, cpu = time.perf_counter(), time.process_time()
        result = call()
        walls.append(time.perf_counter() - wall)
        cpus.append(time.process_time() - cpu)
    return result, min(walls), min(cpus)


def main(argv):
    table = np.genfromtxt(argv[0], usecols=(1, 2, 4, 5), comments="#")
    z, zhel, m, err = table.T
    if "--in-process" not in argv:
        (Om, chi2), _, cpu = best_of(lambda: reference_fit(z, zhel, m, err), 1)
        print("Om = %.4f, chi2 = %.3f, fit alone %.3f s processor time" % (Om, chi2, cpu))
        return
    from dn_model import sn
    data = sn.Dataset(sn.read_table(argv[0]))
    model = sn.flat_lcdm()
    rounds = int(os.environ.get("ROUNDS", "5"))
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(best_of(lambda: sn.fit(model, data, ["Om"]), 1))
        theirs.append(best_of(lambda: reference_fit(z, zhel, m, err), 1))
    fit, ours_wall, ours_cpu = min(ours, key=lambda r: r[2])
    (Om, chi2), ref_wall, ref_cpu = min(theirs, key=lambda r: r[2])
    print(f"   in one process, flat LCDM fitted to {len(z)} rows, best of {rounds}:")
    print(f"     dn_model.sn.fit          Om = {fit.free[0].value:.4f}, chi2 = {fit.chi2:.3f}, "
          f"{ours_wall * 1e3:7.2f} ms wall, {ours_cpu * 1e3:7.2f} ms processor")
    print(f"     astropy + SciPy          Om = {Om:.4f}, chi2 = {chi2:.3f}, "
          f"{ref_wall * 1e3:7.2f} ms wall, {ref_cpu * 1e3:7.2f} ms processor")
    print(f"     ratio astropy + SciPy / dn_model: {ref_wall / ours_wall:.1f} (wall), "
          f"{ref_cpu / ours_cpu:.1f} (processor)")


if __name__ == "__main__":
    main(sys.argv[1:])
