#!/usr/bin/python3
"""chi^2 evaluations per second from Python, each comparison timing the same
work in one process (the data read, the covariance factored and every
parameter-independent array made before the clock starts):

  40 bins, full covariance, M marginalised; 1048 rows, diagonal covariance:
    dn_model.sn.chi2, first edition at random beta, gamma: one call a point,
      and in batches of 16 rows (emcee's half of 32 walkers, vectorize=True)
    NumPy + SciPy, the same chi^2 on the same nodes: the quadrature of
      dn_probes (rebuilt here) as one sparse matrix made once (SciPy's CSR),
      integral_0^z c/H = C @ f, c/H as ours takes it (ln(1 + z) once per
      node, one exp per power), mu, the whitening through the Cholesky
      factor made once (SciPy's solve_triangular; the diagonal one as a
      division), chi^2 = A - B^2 / E
    NumPy alone: the same with the quadrature in NumPy (the panels' Legendre
      sums, the running sums, a gather and einsum for the partial panels)
    With more rows than nodes (the 1048 rows), both take mu as dn_probes does:
      log10(D / z) at the nodes and its interpolant at the rows (a sparse
      matrix, or the Legendre sums with a gather and einsum), plus each
      row's log10((1 + zhel) z) * 5 + 25 made once
    NumPy + SciPy, literal powers: c/H through the record's formulas, four
      powers a node as numpy.power takes them
  flat LCDM: dn_model.sn.chi2 against astropy's FlatLambdaCDM(Tcmb0=2.7255, Neff=3.044, m_nu=0)
    comoving distances with the cosmology built once per parameter value
    (before the clock starts) and the same NumPy chi^2
  every shipped probe (sn, bao, cc, gdot): probes.Likelihood.chi2, one call a
    point (a dict of beta, gamma; an array of every value), in batches of 16,
    in batches of 96 in one thread, and the same 96 rows evaluated in C++
    alone (Likelihood._timed_rows, its own clock, no Python between rows):
    what a call costs beyond that is the binding's cost (goal 0.3 us), and a
    batch's row should cost what the C++ row does; the same with an H0 prior
    as a probe from a Python function (probes.from_function), and with the
    prior as a probe from arrays (probes.data_vector, a BAO-like D_H/r_d
    row), which is C++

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
from scipy.sparse import csr_matrix

from dn_model import first_edition, probes, sn

# dn_probes's quadrature grid (hubble_fit/src/quadrature_grid.cpp): panels of
# width 0.25 in ln(1 + z), 16 Gauss-Legendre nodes each, and for each
# redshift the factors R_m of its partial panel.
PANEL_WIDTH = 0.25
GAUSS16_NODES = np.array([
    -0.9894009349916499325962, -0.9445750230732325760780, -0.8656312023878317438805,
    -0.7554044083550030338951, -0.6178762444026437484467, -0.4580167776572273863424,
    -0.2816035507792589132305, -0.0950125098376374401853, 0.0950125098376374401853,
    0.2816035507792589132305, 0.4580167776572273863424, 0.6178762444026437484467,
    0.7554044083550030338951, 0.8656312023878317438805, 0.9445750230732325760780,
    0.9894009349916499325962])
GAUSS16_WEIGHTS = np.array([
    0.02715245941175409485178, 0.06225352393864789286284, 0.09515851168249278480993,
    0.1246289712555338720525, 0.1495959888165767320815, 0.1691565193950025381893,
    0.1826034150449235888668, 0.1894506104550684962854, 0.1894506104550684962854,
    0.1826034150449235888668, 0.1691565193950025381893, 0.1495959888165767320815,
    0.1246289712555338720525, 0.09515851168249278480993, 0.06225352393864789286284,
    0.02715245941175409485178])


class Quadrature:
    """dn_probes's quadrature on the nodes of the panels up to max(z), in two
    forms: NumPy alone (each panel's Legendre sums, the running sums, each
    z's partial panel by a gather and einsum), and SciPy's sparse matrix C
    (len(z) x nodes, made once) with integral_0^z f = C @ f, the fastest of
    the forms tried on the 1048 rows (dense C, blocks of rows per panel)."""

    def __init__(self, z, sparse):
        (self.nodes, self.half, self.legendre, self.panel, self.factors, self.points,
         C) = quadrature_grid(z)
        self.C = csr_matrix(C) if sparse else None
        # More rows than nodes: dn_probes takes log10(D / z) at the nodes (D
        # there by the nodes' own partial panels) and its interpolant at the
        # rows, Q @ h with Q = points x Legendre weights of each row's panel.
        self.interpolates = len(z) > len(self.nodes)
        if self.interpolates:
            self.node_integrals = quadrature_grid(self.nodes)[-1]
            Q = np.zeros((len(z), len(self.nodes)))
            for i, j in enumerate(self.panel):
                Q[i, j * 16:(j + 1) * 16] = self.points[i] @ self.legendre
            self.Q = csr_matrix(Q) if sparse else None

    def log_ratio(self, f):
        """log10(D / z) at the rows, from D at the nodes."""
        h = np.log10((self.node_integrals @ f) / self.nodes)
        if self.Q is not None:
            return self.Q @ h
        g = h.reshape(-1, 16) @ self.legendre.T
        return np.einsum("ij,ij->i", self.points, g[self.panel])

    def __call__(self, f):
        if self.C is not None:
            return self.C @ f
        g = f.reshape(-1, 16) @ self.legendre.T
        running = np.concatenate(([0.0], np.cumsum(self.half * g[:, 0])))
        partial = np.einsum("ij,ij->i", self.factors, g[self.panel])
        return running[self.panel] + self.half[self.panel] * partial


def quadrature_grid(z):
    """Nodes, half widths, Legendre weights w_k P_m(x_k) (16 x 16), each z's
    panel, partial-panel factors R_m and interpolation factors (m + 1/2)
    P_m(s) (len(z) x 16 each), and the dense C."""
    assert np.all((z > 0) & (z <= 1100.0))
    edges = np.expm1(np.arange(int(np.log1p(z.max()) / PANEL_WIDTH) + 3) * PANEL_WIDTH)
    panel = np.searchsorted(edges, z, side="left") - 1
    edges = edges[:panel.max() + 2]
    half, mid = (edges[1:] - edges[:-1]) * 0.5, (edges[1:] + edges[:-1]) * 0.5
    nodes = (mid[:, None] + half[:, None] * GAUSS16_NODES[None, :]).ravel()
    legendre = np.polynomial.legendre.legvander(GAUSS16_NODES, 15).T * GAUSS16_WEIGHTS
    s = (z - mid[panel]) / half[panel]
    ends = ((z - edges[panel]) / half[panel]) * ((z - edges[panel + 1]) / half[panel])
    factors = np.empty((len(z), 16))
    factors[:, 0] = (z - edges[panel]) / half[panel] * 0.5
    p_previous, p, dp_previous, dp = np.ones_like(s), s, np.zeros_like(s), np.ones_like(s)
    points = np.empty((len(z), 16))
    points[:, 0] = 0.5
    for m in range(1, 16):
        factors[:, m] = (2 * m + 1) * ends * dp / (2 * m * (m + 1))
        points[:, m] = (m + 0.5) * p
        p_previous, p, dp_previous, dp = (
            p, ((2 * m + 1) * s * p - m * p_previous) / (m + 1), dp, dp_previous + (2 * m + 1) * p)
    C = np.zeros((len(z), len(nodes)))
    for i, j in enumerate(panel):
        for below in range(j):
            C[i, below * 16:(below + 1) * 16] = half[below] * legendre[0]
        C[i, j * 16:(j + 1) * 16] = half[j] * (factors[i] @ legendre)
    return nodes, half, legendre, panel, factors, points, C


class NumpyChi2:
    """chi^2 with M marginalised on a data set's nodes, in NumPy."""

    def __init__(self, dataset, literal, sparse=True):
        table = dataset.table
        self.zhel, self.m = table.zhel, table.mu
        self.integrals = Quadrature(table.z, sparse)
        self.nodes = self.integrals.nodes
        self.offsets = 5.0 * np.log10((1.0 + table.zhel) * table.z) + 25.0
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
        if self.integrals.interpolates:
            mu = self.offsets + 5.0 * self.integrals.log_ratio(f)
        else:
            mu = 5.0 * np.log10((1.0 + self.zhel) * self.integrals(f)) + 25.0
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
        self.cosmologies = {Om: FlatLambdaCDM(H0=70.0, Om0=Om, Tcmb0=2.7255, Neff=3.044, m_nu=0.0)
                            for Om in oms}

    def __call__(self, Om):
        D = self.cosmologies[Om].comoving_distance(self.z).value
        mu = 5.0 * np.log10((1.0 + self.zhel) * D) + 25.0
        u = self.whiten(self.m - mu)
        B = self.e @ u
        return u @ u - B * B / self.E


SAME = "NumPy + SciPy, the same chi^2, same nodes"
CPP = "the same rows in C++ alone (_timed_rows)"
# What the binding may add to a call of the joint chi^2, in microseconds.
BINDING_GOAL = 0.3
ALONE = "NumPy alone, the same chi^2, same nodes"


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
    """rows: (label, evaluate, points, batch), or (label, timer) with
    timer(seconds) giving (evaluations, wall s, processor s) as timed does;
    the first is ours, the others are what it is compared with."""
    best = {label: (0.0, 0.0) for label, *_ in rows}
    for _ in range(rounds):
        for label, *row in rows:
            timer = row[0] if len(row) == 1 else lambda s, row=row: timed(*row, s)
            count, wall, cpu = timer(seconds)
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
        alone = NumpyChi2(data, literal=False, sparse=False)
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
                (SAME, same, points, 0),
                (ALONE, alone, points, 0),
                ("NumPy + SciPy, literal powers", literal, points, 0),
            ], seconds, rounds)
        for ours in ("dn_model.sn.chi2, one call a point", "dn_model.sn.chi2, batches of 16 (names=)"):
            for theirs, short in ((SAME, "NumPy + SciPy"), (ALONE, "NumPy alone")):
                print("    {:48s} {:10.1f} {:10.1f}".format(
                    f"ratio {ours.split(', ')[1]} / {short}", *ratio(best, ours, theirs)))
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
    prior = probes.from_function("h0", lambda v: [(v["H"][0] - 73.04) / 1.04], 1, [0.0])
    with_prior = probes.Likelihood(list(joint.probes) + [prior])
    row = probes.data_vector([0.5], [20.0], ["DH_over_rs"], [[0.25]], key="bao2")
    with_row = probes.Likelihood(list(joint.probes) + [row])
    order = model.parameter_names
    arrays = [np.array([{**model.stored_values, **d}[n] for n in order]) for d in dicts]
    best = compare(f"first edition, every shipped probe ({joint.keys}, {len(joint)} values)", [
        ("probes.Likelihood.chi2, one call a point", lambda d: joint.chi2(model, d), dicts, 0),
        ("probes.Likelihood.chi2, one call, every value", lambda a: joint.chi2(model, a), arrays, 0),
        ("probes.Likelihood.chi2, batches of 16 (names=)",
         lambda P: joint.chi2(model, P, names=names), points, 16),
        ("probes.Likelihood.chi2, batches of 96, 1 thread",
         lambda P: joint.chi2(model, P, names=names, threads=1), points, 96),
        ("+ a Python H0 prior, one call a point", lambda d: with_prior.chi2(model, d), dicts, 0),
        ("+ a Python H0 prior, batches of 16",
         lambda P: with_prior.chi2(model, P, names=names), points, 16),
        ("+ a data_vector row, one call a point", lambda d: with_row.chi2(model, d), dicts, 0),
        (CPP, lambda s: joint._timed_rows(model, points, names, s)[:3]),
    ], seconds, rounds)
    # What the binding adds to a call: a call's time (from a Python function,
    # as a sampler makes it) less the C++ evaluation of the same points in
    # this process; and less a row of a batch of 96 in one thread, where the
    # call's cost is spread over 96 rows.
    one, many, cpp = (best["probes.Likelihood.chi2, one call a point"],
                      best["probes.Likelihood.chi2, batches of 96, 1 thread"], best[CPP])
    added = [1e6 / one[k] - 1e6 / cpp[k] for k in (0, 1)]
    print("    {:48s} {:10.3f} {:10.3f}".format("the binding's cost a call, us (one call - C++)",
                                                 *added))
    print("    {:48s} {:10.2f} {:10.2f}".format(f"ratio that cost / its goal {BINDING_GOAL} us",
                                                 *(a / BINDING_GOAL for a in added)))
    print("    {:48s} {:10.3f} {:10.3f}".format(
        "the same, us (one call - a row of the batch)",
        *(1e6 / one[k] - 1e6 / many[k] for k in (0, 1))))
    print("    {:48s} {:10.3f} {:10.3f}".format(
        "ratio a row of the batch / C++ (goal 1)",
        *ratio(best, CPP, "probes.Likelihood.chi2, batches of 96, 1 thread")))
    print("    {:48s} {:10.1f} {:10.1f}".format(
        "ratio without / with the Python prior, batches", *ratio(
            best, "probes.Likelihood.chi2, batches of 16 (names=)",
            "+ a Python H0 prior, batches of 16")))


if __name__ == "__main__":
    main(float(sys.argv[1]) if len(sys.argv) > 1 else 1.0,
         int(sys.argv[2]) if len(sys.argv) > 2 else 3)
