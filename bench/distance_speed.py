"""Distance moduli of many redshifts: the editions' array path against
astropy's distmod on the same array, in one process.

    PYTHONPATH=build/python /usr/bin/python3 bench/distance_speed.py [N] [REPEATS]

N redshifts (default 10^6) evenly spaced in [0.001, 2.5], sorted and
shuffled; each figure is the best of REPEATS (default 5) wall times.
astropy's cosmology (FlatLambdaCDM, H0 = 70, Om0 = 0.3, no radiation) is
built once, outside the timing.  Last, the single-z distance_modulus against
distance_moduli on the same 1000 of the redshifts.
"""
import sys
import time

import numpy as np
from astropy.cosmology import FlatLambdaCDM

from dn_model import first_edition, micro_tuned


def best(repeats, work):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 10**6
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    z = np.linspace(0.001, 2.5, n)
    shuffled = np.random.default_rng(27).permutation(z)
    cosmology = FlatLambdaCDM(H0=70.0, Om0=0.3)

    print(f"distance moduli of {n} redshifts in [0.001, 2.5], best of {repeats}, wall time")
    for order, zs in (("sorted", z), ("shuffled", shuffled)):
        astropy = best(repeats, lambda: cosmology.distmod(zs))
        print(f"  {order}:")
        print(f"    astropy FlatLambdaCDM.distmod       {astropy * 1e3:8.1f} ms")
        for name, module in (("first_edition", first_edition), ("micro_tuned", micro_tuned)):
            ours = best(repeats, lambda: module.distance_moduli(zs))
            print(f"    {name + '.distance_moduli':34}  {ours * 1e3:8.1f} ms"
                  f"   astropy / ours {astropy / ours:5.2f}")

    few = z[:: max(1, n // 1000)][:1000]
    single = best(1, lambda: [first_edition.distance_modulus(float(x)) for x in few])
    array = best(repeats, lambda: first_edition.distance_moduli(few))
    per_element = best(1, lambda: first_edition.distance_modulus(few))
    print(f"the same {few.size} redshifts, first edition:")
    print(f"  distance_modulus, one call each       {single * 1e3:8.1f} ms")
    print(f"  distance_modulus(array)               {per_element * 1e3:8.1f} ms")
    print(f"  distance_moduli(array)                {array * 1e3:8.3f} ms"
          f"   ratio {per_element / array:.0f}x")
    difference = np.max(np.abs(first_edition.distance_modulus(few) - first_edition.distance_moduli(few)))
    print(f"  largest |distance_modulus - distance_moduli| {difference:.2g} mag")


if __name__ == "__main__":
    main()
