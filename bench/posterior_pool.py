#!/usr/bin/python3
"""What dn-posterior's pool buys: the wall time of the same posterior run
(the first edition's beta and gamma on every shipped probe, WALKERS walkers,
a fixed number of steps, seed 20, the chain in memory) serially and in local
process pools of W workers, in one process, the rows in turns (the best of
ROUNDS):

  with a slow Python probe (slow_probe below: G's mean over 0 < z < 1 by a
    pure-Python trapezoid of NODES nodes, about 1 ms a call here), as a user's own
    probe would be: the pool's workers share the walkers of each step;
  with the probes alone (about 10^5 joint chi^2 a second, batched): the
    pool only adds its messages, and one process is the faster.

Every run makes the same chain (checked), so the rows time the same work.

    /usr/bin/python3 bench/posterior_pool.py [STEPS [ROUNDS [WORKERS,... [WALKERS]]]]

WORKERS 0 is the serial run (default 0,1,2,4; WALKERS default 64).
"""
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor

import numpy as np

from dn_model import posterior

NODES = 20000


def slow_probe(model, params):
    """chi^2 of G's mean over 0 < z < 1, G/G0 = (1 + z)^(alpha + beta),
    against 1 +- 0.01 (no variation), by the trapezoid rule in Python."""
    n = params["alpha"] + params["beta"]
    h = 1.0 / NODES
    total = 0.5 * (1.0 + 2.0 ** n)
    for i in range(1, NODES):
        total += (1.0 + i * h) ** n
    return ((total * h - 1.0) / 0.01) ** 2


def timed_run(setup, steps, workers, walkers):
    pool = ProcessPoolExecutor(workers) if workers else None
    try:
        if pool is not None:  # the workers started and the likelihood built before the clock
            list(pool.map(posterior.chi2_rows, [setup] * workers,
                          [np.array([[-0.34, 0.16]])] * workers))
        started = time.perf_counter()
        result = posterior.run(setup, walkers=walkers, seed=20, max_steps=steps, check_every=steps + 1,
                               pool=pool, workers=workers, progress=False)
        return time.perf_counter() - started, result
    finally:
        if pool is not None:
            pool.shutdown()


# The free set the figures in docs/performance.md were measured with.
FREE = ["beta", "gamma"]


def main(argv):
    steps = int(argv[0]) if argv else 40
    rounds = int(argv[1]) if len(argv) > 1 else 3
    pools = [int(w) for w in argv[2].split(",")] if len(argv) > 2 else [0, 1, 2, 4]
    walkers = int(argv[3]) if len(argv) > 3 else 64
    probes = list(posterior.DEFAULT_PROBES)
    cases = {
        "probes + slow Python probe": posterior.prepare(
            "first_edition", probes, FREE, python_probes=[f"{os.path.abspath(__file__)}:slow_probe"]),
        "probes alone": posterior.prepare("first_edition", probes, FREE),
    }
    print(f"dn-posterior, first edition, beta and gamma, {walkers} walkers x {steps} steps; "
          f"load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores; best of {rounds}")
    for title, setup in cases.items():
        best = {w: float("inf") for w in pools}
        chains = {}
        for _ in range(rounds):
            for workers in pools:
                seconds, result = timed_run(setup, steps, workers, walkers)
                best[workers] = min(best[workers], seconds)
                chains[workers] = result.chain
        assert all(np.array_equal(chains[w], chains[pools[0]]) for w in pools), "the chains differ"
        calls = walkers * (steps + 1)
        print(f"{title}")
        print(f"    {'pool':<24}{'wall /s':>10}{'points /s':>12}{'speed-up':>10}")
        for workers in pools:
            name = "serial" if workers == 0 else f"processes {workers}"
            print(f"    {name:<24}{best[workers]:>10.3f}{calls / best[workers]:>12.0f}"
                  f"{best[pools[0]] / best[workers]:>10.2f}")


if __name__ == "__main__":
    main(sys.argv[1:])
