"""The package's values are the C++ library's, bit for bit: at the fitted
records and at random ones, for every function of both editions, the shared
functions and the correctly rounded ones."""
import numpy as np
import pytest

import dn_model
from dn_model import cr
from conftest import EDITIONS, Z_FUNCTIONS, same_bits

# Redshifts of the reports' range and beyond, the edges the library states
# (z = 0: distance 0, modulus -inf; -1 < z < 0: negative distance, NaN
# modulus; z = -1: division by zero) and NaN.
FIXED_Z = [0.0, 0.01, 0.5, 1.0, 1.5, 2.26, 10.0, -0.5, -1.0, float("nan"), float("inf")]


def random_record(edition, rng):
    """The fitted record with every field scaled by a factor in [0.8, 1.2]."""
    p = EDITIONS[edition].generate_krel_params()
    return p.replace(**{k: v * rng.uniform(0.8, 1.2) for k, v in p.to_dict().items()})


def check_z_functions(reference, edition, records, zs):
    module = EDITIONS[edition]
    calls, ours = [], []
    for p in records:
        fields = list(p.to_dict().values())
        for name in Z_FUNCTIONS[edition]:
            f = getattr(module, name)
            for z in zs:
                calls.append((edition + "." + name, [z] + fields))
                ours.append(f(z, p))
            # The array call gives the same bits as the scalar ones.
            ours_array = f(np.array(zs), p)
            assert all(same_bits(a, b) for a, b in zip(ours_array, ours[-len(zs):])), name
    theirs = reference(calls)
    for (name, args), mine, (want,) in zip(calls, ours, theirs):
        assert same_bits(mine, want), (name, args[0], mine, want)


@pytest.mark.parametrize("edition", EDITIONS)
def test_z_functions_at_the_fitted_record(reference, edition):
    p = EDITIONS[edition].generate_krel_params()
    check_z_functions(reference, edition, [p], FIXED_Z)


@pytest.mark.parametrize("edition", EDITIONS)
def test_z_functions_at_random_records(reference, edition):
    rng = np.random.default_rng(20 if edition == "first_edition" else 21)
    records = [random_record(edition, rng) for _ in range(8)]
    check_z_functions(reference, edition, records, list(rng.uniform(0.0, 2.5, 6)))


def test_operator_regression_and_shared_functions(reference):
    rng = np.random.default_rng(22)
    calls, ours = [], []

    def add(name, f, *args):
        calls.append((name, list(args)))
        result = f(*args)
        ours.append(list(result.to_dict().values()) if hasattr(result, "to_dict") else [result])

    for edition, module in EDITIONS.items():
        for _ in range(40):
            n, beta = rng.uniform(-60, 60), rng.uniform(-1, 1)
            add(edition + ".D_n", module.D_n, n, beta, rng.uniform(0.1, 5), rng.uniform(-2, 2),
                rng.uniform(-1, 3), rng.choice([2.0, 1826.0, rng.uniform(0.5, 10)]))
        add(edition + ".D_n", module.D_n, 1.0, float("nan"), 1.0, 1.0, 1.0, 2.0)
        for n in (0, 1, 2, 3, 14, 50):
            x, y = rng.normal(size=n), rng.normal(size=n)
            calls.append((edition + ".linear_regression", list(x) + list(y)))
            ours.append(list(module.linear_regression(x, y).to_dict().values()))
    for x in list(rng.uniform(-200, 200, 30)) + [float("nan"), float("inf"), -1e300, 1e300]:
        add("first_edition.prime_product_index", EDITIONS["first_edition"].prime_product_index, x, 0.25)
        add("micro_tuned.prime_product_index", EDITIONS["micro_tuned"].prime_product_index, x)
        add("prime_at_index", dn_model.prime_at_index, x)
        add("fibonacci_real", dn_model.fibonacci_real, x / 4)
        add("a_of_z", dn_model.a_of_z, x / 50)
    for x in list(rng.uniform(-40, 40, 30)) + [0.0, -0.0, 1e-300, 1e22, float("nan"), float("inf")]:
        for name in ("exp", "log", "log10", "sin", "cos"):
            add("cr." + name, getattr(cr, name), x if name not in ("log", "log10") else abs(x))
        add("cr.pow", cr.pow, abs(x), rng.uniform(-20, 20))
    add("cr.pow", cr.pow, -2.0, 3.0)
    add("cr.pow", cr.pow, -2.0, 0.5)
    for (name, args), mine, want in zip(calls, ours, reference(calls)):
        assert len(mine) == len(want)
        assert all(same_bits(a, b) for a, b in zip(mine, want)), (name, args, mine, want)


def test_stated_values():
    # Values the library's headers state, as a check that the package is
    # wired to the right edition.
    fe, mt = EDITIONS["first_edition"], EDITIONS["micro_tuned"]
    assert fe.H_z(0.0) == 72.27209916691761
    assert mt.H_z(0.0) == 70.0
    assert mt.integrand(0.0) == 299792.458 / 70.0
    assert fe.distance_modulus(0.0) == float("-inf")
    assert dn_model.fibonacci_real(10) == 55.000000000000014
    assert dn_model.PRIMES[0] == 2 and dn_model.PRIMES[49] == 229 and len(dn_model.PRIMES) == 50
    assert dn_model.phi == 1.618033988749895 and dn_model.inv_phi == 0.6180339887498948
