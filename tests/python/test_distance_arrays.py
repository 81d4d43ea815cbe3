"""The editions' array distances (distance_moduli, luminosity_distances,
comoving_distances): against an adaptive integral of the closed form,
against the single-z distance_modulus, in any order, in any shape, and
their domain."""
import math

import numpy as np
import pytest
from scipy import integrate

from dn_model import cr, first_edition, micro_tuned
from conftest import EDITIONS, same_bits


def closed_form(edition, p):
    """c/H of the edition's record as one expression:
    299792.458 x^(alpha gamma) / (H0 sqrt(A x^(3 + alpha + beta) + B)), x = 1 + z."""
    if edition == "first_edition":
        A = 0.3 * p.Omega0 * p.k * p.k * p.r0 / p.s0
        B = 0.7
    else:
        A, B = p.Om_m, p.Om_de
    n_c = p.alpha * p.gamma
    n_m = 3.0 + p.alpha + p.beta
    return lambda z: 299792.458 * (1 + z) ** n_c / (p.H0 * math.sqrt(A * (1 + z) ** n_m + B))


def exact_moduli(edition, p, zs):
    f = closed_form(edition, p)
    mu = []
    for z in zs:
        D, error = integrate.quad(f, 0.0, z, epsabs=0.0, epsrel=1e-13, limit=500)
        assert error < 1e-11 * D
        mu.append(5 * math.log10((1 + z) * D) + 25)
    return np.array(mu)


RECORDS = [
    ("stored", {}),
    ("steeper", {"beta": -0.7, "gamma": 1.8, "H0": 67.4}),
]


@pytest.mark.parametrize("edition", EDITIONS)
@pytest.mark.parametrize("label,changes", RECORDS)
def test_moduli_agree_with_an_adaptive_integral(edition, label, changes):
    module = EDITIONS[edition]
    p = module.generate_krel_params().replace(**changes)
    rng = np.random.default_rng(27)
    z = np.concatenate([rng.uniform(0.001, 2.5, 40), [1e-4, 0.01, 3.0, 10.0, 150.0, 1100.0]])
    mu = module.distance_moduli(z, p)
    # 7.1e-15 mag at most measured, one unit in the last place of a modulus
    # between 32 and 64: the bound is two of them (distances_test.cpp holds
    # the same check against a long-double integral to 2e-14).
    np.testing.assert_allclose(mu, exact_moduli(edition, p, z), rtol=0, atol=1.5e-14)


@pytest.mark.parametrize("edition", EDITIONS)
def test_moduli_agree_with_the_single_redshift_function(edition):
    module = EDITIONS[edition]
    z = np.linspace(0.01, 2.5, 30)
    single = np.array([module.distance_modulus(float(x)) for x in z])
    fast = module.distance_moduli(z)
    assert np.max(np.abs(fast - single)) <= 2.5e-7
    # Another rule: not the trapezoid's bits.
    assert np.all(single != fast)


@pytest.mark.parametrize("edition", EDITIONS)
def test_order_and_repetition_do_not_change_the_bits(edition):
    module = EDITIONS[edition]
    rng = np.random.default_rng(5)
    distinct = np.unique(rng.uniform(0.001, 2.3, 2000))
    sorted_mu = module.distance_moduli(distinct)
    repeated = np.concatenate([distinct, distinct[:300], np.full(5, distinct[7])])
    for z in (distinct[::-1], repeated, rng.permutation(repeated)):
        mu = module.distance_moduli(z)
        expected = sorted_mu[np.searchsorted(distinct, z)]
        assert mu.tobytes() == expected.tobytes()


@pytest.mark.parametrize("edition", EDITIONS)
def test_shapes_and_the_three_distances(edition):
    module = EDITIONS[edition]
    z = np.array([[0.5, 1.0, 0.5], [0.1, 2.0, 1e-3]])
    D = module.comoving_distances(z)
    d_L = module.luminosity_distances(z)
    mu = module.distance_moduli(z)
    assert D.shape == d_L.shape == mu.shape == (2, 3)
    assert mu.dtype == np.float64
    assert d_L.tobytes() == ((z + 1.0) * D).tobytes()
    for m, d in zip(mu.ravel(), d_L.ravel()):
        assert same_bits(m, cr.log10(d) * 5.0 + 25.0)
    # A list and a strided view read as the array; a number gives a float.
    assert module.distance_moduli(z.tolist()).tobytes() == mu.tobytes()
    assert module.distance_moduli(z.T).tobytes() == mu.T.copy().tobytes()
    assert isinstance(module.distance_moduli(0.5), float)
    assert module.distance_moduli([]).shape == (0,)


def test_the_record_is_used():
    z = [0.5, 1.5]
    stored = first_edition.distance_moduli(z)
    assert np.array_equal(first_edition.distance_moduli(z, first_edition.generate_krel_params()),
                          stored)
    brighter = first_edition.distance_moduli(z, first_edition.KrelParams(H0=80.0))
    assert np.all(brighter < stored)
    with pytest.raises(TypeError):
        first_edition.distance_moduli(z, micro_tuned.generate_krel_params())


@pytest.mark.parametrize("bad,shown", [
    (0.0, "0"), (-0.5, "-0.5"), (float("nan"), "nan"), (float("inf"), "inf"),
    (-1.0, "-1"), (1100.0000000000002, "1100.0000000000002"),
])
@pytest.mark.parametrize("edition", EDITIONS)
def test_redshifts_outside_the_domain_raise(edition, bad, shown):
    module = EDITIONS[edition]
    with pytest.raises(ValueError, match=rf"^redshift z\[2\] = {shown} is outside 0 < z <= 1100$"):
        module.distance_moduli([0.5, 1.0, bad, -3.0])
    with pytest.raises(ValueError):
        module.luminosity_distances(bad)


def test_input_that_is_not_real_numbers_raises_type_error():
    with pytest.raises(TypeError, match="z must be a real number"):
        first_edition.distance_moduli(["0.5"])
    with pytest.raises(TypeError, match="z must be a real number"):
        micro_tuned.distance_moduli(np.array([0.5 + 1j]))
