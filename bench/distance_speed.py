"""Distance moduli of many redshifts: the editions' array path against
astropy's distmod on the same array, in one process.

    PYTHONPATH=build/python /usr/bin/python3 bench/distance_speed.py [N] [REPEATS]

N redshifts (default 10^6) evenly spaced in [0.001, 2.5], sorted and
shuffled; the calls take turns, REPEATS rounds (default 5), and each figure
is the best wall and the best processor time of its call.
astropy's cosmology (FlatLambdaCDM, H0 = 70, Om0 = 0.3, no radiation) is
built once, outside the timing.  Last, the single-z distance_modulus against
distance_moduli on the same 1000 of the redshifts (one round).
"""
import sys
import time

import numpy as np
from astropy.cosmology import FlatLambdaCDM

from dn_model import first_edition, micro_tuned


def timed(work):
    """(wall, processor) seconds of one run of work()."""
    wall, cpu = time.perf_counter(), time.process_time()
    work()
    return time.perf_counter() - wall, time.process_time() - cpu


def interleaved(repeats, works):
    """Each work run REPEATS times in turn (A B C A B C ...); the best wall
    and the best processor time of each."""
    best = [[float("inf"), float("inf")] for _ in works]
    for _ in range(repeats):
        for i, work in enumerate(works):
            wall, cpu = timed(work)
            best[i] = [min(best[i][0], wall), min(best[i][1], cpu)]
    return best


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10**6
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    z = np.linspace(0.001, 2.5, n)
    shuffled = np.random.default_rng(27).permutation(z)
    cosmology = FlatLambdaCDM(H0=70.0, Om0=0.3)

    print(f"distance moduli of {n} redshifts in [0.001, 2.5], best of {repeats} "
          "interleaved runs")
    print(f"  {'':40} {'wall ms':>9} {'cpu ms':>9}   astropy / ours (wall, cpu)")
    for order, zs in (("sorted", z), ("shuffled", shuffled)):
        names = ["astropy FlatLambdaCDM.distmod", "first_edition.distance_moduli",
                 "micro_tuned.distance_moduli"]
        (a_wall, a_cpu), *ours = interleaved(repeats, [
            lambda: cosmology.distmod(zs),
            lambda: first_edition.distance_moduli(zs),
            lambda: micro_tuned.distance_moduli(zs),
        ])
        print(f"  {order}:")
        print(f"    {names[0]:38} {a_wall * 1e3:9.1f} {a_cpu * 1e3:9.1f}")
        for name, (wall, cpu) in zip(names[1:], ours):
            print(f"    {name:38} {wall * 1e3:9.1f} {cpu * 1e3:9.1f}   "
                  f"{a_wall / wall:5.2f} {a_cpu / cpu:5.2f}")

    few = z[:: max(1, n // 1000)][:1000]
    (single, _), (array, _) = interleaved(1, [
        lambda: first_edition.distance_modulus(few),
        lambda: first_edition.distance_moduli(few),
    ])
    print(f"the same {few.size} redshifts, first edition, wall time:")
    print(f"  distance_modulus(array), 1001 nodes each   {single * 1e3:8.1f} ms")
    print(f"  distance_moduli(array)                     {array * 1e3:8.3f} ms"
          f"   ratio {single / array:.0f}x")
    difference = np.max(np.abs(first_edition.distance_modulus(few) -
                               first_edition.distance_moduli(few)))
    print(f"  largest |distance_modulus - distance_moduli| {difference:.2g} mag")


if __name__ == "__main__":
    main()
