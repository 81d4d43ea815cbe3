#!/usr/bin/python3
"""chi^2 evaluations per second from Python, each comparison timing the same
work in one process (the data read, the covariance factored and every
parameter-independent array made before the clock starts):

  40 bins, full covariance, M marginalised; 1048 rows, diagonal covariance:
    dn_model.sn.chi2, first edition at random beta, gamma: one call a point,
      and in batches of 16 rows (emcee's half of 32 walkers, vectorize=True)
    NumPy, the same chi^2 on the same nodes: the quadrature grid of
      sn_fit (rebuilt here), c/H as ours takes it (ln(1 + z) once per node,
      one exp per power), panel sums, mu, the whitening through the Cholesky
      factor made once (scipy's solve_triangular; the diagonal one as a
      division), chi^2 = A - B^2 / E
    NumPy, literal powers: the same with c/H through the record's formulas,
      four powers a node as numpy.power takes them
  flat LCDM: dn_model.sn.chi2 against astropy's FlatLambdaCDM(Tcmb0=0)
    comoving distances with the cosmology built once per parameter value
    (before the clock starts) and the same NumPy chi^2
  every shipped probe (sn, bao, cc, gdot): probes.Likelihood.chi2, one call a
    point and in batches of 16

Every row runs in turns with the others it is compared with (ROUNDS rounds of
SECONDS each, the best round kept), in wall and processor time; the ratios
are ours / theirs in evaluations per second.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_likelihood.py [SECONDS [ROUNDS]]
"""
import math
import os
import sys
import time

import numpy as np
from astropy.cosmology import FlatLambdaCDM
from scipy.linalg import solve_triangular

from dn_model import first_edition, probes, sn

# sn_fit's quadrature grid (hubble_fit/src/quadrature_grid.cpp) below z = 3.
WIDEST_PANEL, NARROW_GAP = 0.025, 0.002
GAUSS4 = ([-0.86113631159405257522, -0.33998104358485626480, 0.33998104358485626480,
           0.86113631159405257522],
          [0.34785484513745385737, 0.65214515486254614263, 0.65214515486254614263,
           0.34785484513745385737])
GAUSS2 = 0.57735026918962576451


def quadrature_grid(z):
    """Nodes, weights, the first node of each panel, and for each z the
    number of panels up to it."""
    assert np.all((z > 0) & (z <= 3.0))
    nodes, weights, starts, row_panels = [], [], [], np.zeros(len(z), dtype=int)
    previous = 0.0
    for i in np.argsort(z, kind="stable"):
        if z[i] > previous:
            a, b = previous, z[i]
            gap = b - a
            count = math.ceil(gap / WIDEST_PANEL)
            start = a
            for j in range(1, count + 1):
                end = b if j == count else a + (gap * j) / count
                half, mid = (end - start) * 0.5, (start + end) * 0.5
                starts.append(len(nodes))
                if gap < NARROW_GAP:
                    nodes += [mid - half * GAUSS2, mid + half * GAUSS2]
                    weights += [half, half]
                else:
                    nodes += [mid + half * x for x in GAUSS4[0]]
                    weights += [half * w for w in GAUSS4[1]]
                start = end
            previous = b
        row_panels[i] = len(starts)
    return np.array(nodes), np.array(weights), np.array(starts), row_panels


class NumpyChi2:
    """chi^2 with M marginalised on a data set's nodes, in NumPy."""

    def __init__(self, dataset, literal):
        table = dataset.table
        self.zhel, self.m = table.zhel, table.mu
        self.nodes, self.weights, self.starts, self.rows = quadrature_grid(table.z)
        self.L = np.log1p(self.nodes)
        self.x = self.nodes + 1.0
        self.literal = literal
        covariance = dataset.covariance
        self.diagonal = np.count_nonzero(covariance - np.diag(np.diag(covariance))) == 0
        if self.diagonal:
            self.err = np.sqrt(np.diag(covariance))
        else:
            self.lower = np.linalg.cholesky(covariance)
        self.e = self.whiten(np.ones(len(self.m)))
        self.E = self.e @ self.e
        self.p = first_edition.generate_krel_params()

    def whiten(self, v):
        if self.diagonal:
            return v / self.err
        return solve_triangular(self.lower, v, lower=True, check_finite=False)

    def c_over_H(self, beta, gamma):
        p = self.p
        if self.literal:
            a = 1.0 / self.x
            Omega = p.Omega0 / a ** p.alpha
            s = self.x ** -beta * p.s0
            G = Omega * p.k * p.k * p.r0 / s
            c = (Omega / p.Omega0) ** gamma * p.c0 * (299792.458 / p.c0)
            H = np.sqrt((G * 0.3 * self.x ** 3 + 0.7) * (p.H0 * p.H0))
            return c / H
        G0 = p.Omega0 * p.k * p.k * p.r0 / p.s0
        c = np.exp((p.alpha * gamma) * self.L) * p.c0 * (299792.458 / p.c0)
        H = np.sqrt((G0 * 0.3 * np.exp(((p.alpha + beta) + 3.0) * self.L) + 0.7) * (p.H0 * p.H0))
        return c / H

    def chi2_of_integrand(self, f):
        panels = np.add.reduceat(self.weights * f, self.starts)
        running = np.concatenate(([0.0], np.cumsum(panels)))
        mu = 5.0 * np.log10((1.0 + self.zhel) * running[self.rows]) + 25.0
        u = self.whiten(self.m - mu)
        B = self.e @ u
        return u @ u - B * B / self.E

    def __call__(self, point):
        return self.chi2_of_integrand(self.c_over_H(*point))


class AstropyChi2(NumpyChi2):
    """Flat LCDM through astropy's comoving distance, the cosmologies made
    before the clock starts."""

    def __init__(self, dataset, oms):
        super().__init__(dataset, literal=False)
        self.z = dataset.table.z
        self.cosmologies = {Om: FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=0.0) for Om in oms}

    def __call__(self, Om):
        D = self.cosmologies[Om].comoving_distance(self.z).value
        mu = 5.0 * np.log10((1.0 + self.zhel) * D) + 25.0
        u = self.whiten(self.m - mu)
        B = self.e @ u
        return u @ u - B * B / self.E


def timed(evaluate, points, batch, seconds):
    """(evaluations, wall s, processor s) cycling through the points."""
    count, wall, cpu = 0, time.perf_counter(), time.process_time()
    while time.perf_counter() - wall < seconds:
        if batch:
            for i in range(0, len(points), batch):
                evaluate(points[i:i + batch])
        else:
            for point in points:
                evaluate(point)
        count += len(points)
    return count, time.perf_counter() - wall, time.process_time() - cpu


def compare(title, rows, seconds, rounds):
    """rows: (label, evaluate, points, batch); the first is ours, the
    others are what it is compared with."""
    best = {label: (0.0, 0.0) for label, *_ in rows}
    for _ in range(rounds):
        for label, evaluate, points, batch in rows:
            count, wall, cpu = timed(evaluate, points, batch, seconds)
            best[label] = (max(best[label][0], count / wall), max(best[label][1], count / cpu))
    print(title)
    print(f"    {'':48s} {'wall /s':>10s} {'cpu /s':>10s}")
    for label, *_ in rows:
        print(f"    {label:48s} {best[label][0]:10.0f} {best[label][1]:10.0f}")
    return best


def ratio(best, ours, theirs):
    return best[ours][0] / best[theirs][0], best[ours][1] / best[theirs][1]


def main(seconds, rounds):
    print(f"chi^2 evaluations per second; load average {os.getloadavg()[0]:.1f} on "
          f"{os.cpu_count()} cores; best of {rounds} rounds of {seconds} s")
    rng = np.random.default_rng(1)
    points = rng.uniform(-1, 1, (96, 2))
    names = ["beta", "gamma"]
    model, lcdm = sn.first_edition(), sn.flat_lcdm()
    directory = sn.shipped_data_directory()
    bins = sn.shipped_binned_dataset()
    full = sn.Dataset(sn.read_table(os.path.join(directory, "lcparam_full_long.txt")))
    goals = []
    for label, data in [("40 bins, full covariance", bins), ("1048 rows, diagonal", full)]:
        same = NumpyChi2(data, literal=False)
        literal = NumpyChi2(data, literal=True)
        dicts = [{"beta": b, "gamma": g} for b, g in points]
        worst = max(abs(same(p) / sn.chi2(model, d, data) - 1.0) for p, d in zip(points, dicts))
        worst_literal = max(abs(literal(p) / sn.chi2(model, d, data) - 1.0)
                            for p, d in zip(points, dicts))
        best = compare(
            f"first edition, {label}, M marginalised (NumPy against ours: largest relative chi^2 "
            f"difference {worst:.1e}, literal powers {worst_literal:.1e})", [
                ("dn_model.sn.chi2, one call a point", lambda d: sn.chi2(model, d, data), dicts, 0),
                ("dn_model.sn.chi2, batches of 16 (names=)",
                 lambda P: sn.chi2(model, P, data, names=names), points, 16),
                ("NumPy, the same chi^2 on the same nodes", same, points, 0),
                ("NumPy, literal powers", literal, points, 0),
            ], seconds, rounds)
        for ours in ("dn_model.sn.chi2, one call a point", "dn_model.sn.chi2, batches of 16 (names=)"):
            print("    {:48s} {:10.1f} {:10.1f}".format(
                "ratio " + ours.split(", ")[1] + " / NumPy", *ratio(best, ours, "NumPy, the same chi^2 on the same nodes")))
        goals.append((label, best))

    oms = list(rng.uniform(0.2, 0.4, 96))
    reference = AstropyChi2(bins, oms)
    worst = max(abs(reference(Om) / sn.chi2(lcdm, {"Om": Om}, bins) - 1.0) for Om in oms)
    best = compare(
        f"flat LCDM, 40 bins, full covariance (largest relative chi^2 difference {worst:.1e})", [
            ("dn_model.sn.chi2, one call a point", lambda Om: sn.chi2(lcdm, {"Om": Om}, bins), oms, 0),
            ("astropy comoving_distance + NumPy chi^2", reference, oms, 0),
        ], seconds, rounds)
    print("    {:48s} {:10.1f} {:10.1f}".format(
        "ratio ours / astropy",
        *ratio(best, "dn_model.sn.chi2, one call a point", "astropy comoving_distance + NumPy chi^2")))

    joint = probes.Likelihood([probes.shipped(key) for key in ("sn", "bao", "cc", "gdot")])
    dicts = [{"beta": b, "gamma": g} for b, g in points]
    compare(f"first edition, every shipped probe ({joint.keys}, {len(joint)} values)", [
        ("probes.Likelihood.chi2, one call a point", lambda d: joint.chi2(model, d), dicts, 0),
        ("probes.Likelihood.chi2, batches of 16 (names=)",
         lambda P: joint.chi2(model, P, names=names), points, 16),
    ], seconds, rounds)


if __name__ == "__main__":
    main(float(sys.argv[1]) if len(sys.argv) > 1 else 1.0,
         int(sys.argv[2]) if len(sys.argv) > 2 else 3)
