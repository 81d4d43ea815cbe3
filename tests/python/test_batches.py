"""Batched chi^2 for samplers (sn.chi2 and probes.Likelihood.chi2 with
names=): the bits of one call a row, the same on any number of threads, the
GIL released; and flat_lcdm_distance_modulus as one pass."""
import threading
import time

import numpy as np
import pytest

from dn_model import probes, sn
from conftest import same_bits

BINS = sn.shipped_binned_dataset()
JOINT = probes.Likelihood([probes.shipped(key) for key in ("sn", "bao", "cc", "gdot")])

# (model, names, points): random points around the stored values, and a
# row far out (H^2 < 0 somewhere: NaN, which must come out alike too).
RNG = np.random.default_rng(27)
CASES = [
    (sn.first_edition(), ["beta", "gamma"], RNG.uniform(-3, 3, (37, 2))),
    (sn.micro_tuned(), ["gamma", "beta", "H0"],
     np.column_stack([RNG.uniform(-2, 2, 21), RNG.uniform(-2, 2, 21), RNG.uniform(60, 80, 21)])),
    (sn.flat_lcdm(), ["Om"], np.vstack([RNG.uniform(0.1, 0.5, (9, 1)), [[-5.0]]])),
]
EVALUATORS = {
    "sn.chi2": (lambda model, params, **kw: sn.chi2(model, params, BINS, **kw)),
    "Likelihood.chi2": (lambda model, params, **kw: JOINT.chi2(model, params, **kw)),
}


def all_same_bits(a, b):
    return len(a) == len(b) and all(same_bits(x, y) for x, y in zip(a, b))


@pytest.mark.parametrize("evaluator", EVALUATORS)
@pytest.mark.parametrize("model, names, points", CASES, ids=lambda c: getattr(c, "name", None))
def test_a_batch_gives_the_bits_of_one_call_a_row_on_any_threads(evaluator, model, names, points):
    chi2 = EVALUATORS[evaluator]
    one_by_one = [chi2(model, dict(zip(names, map(float, row)))) for row in points]
    serial = chi2(model, points, names=names, threads=1)
    assert isinstance(serial, np.ndarray) and serial.shape == (len(points),)
    assert all_same_bits(serial, one_by_one)
    for threads in (2, 3, None):
        assert all_same_bits(chi2(model, points, names=names, threads=threads), serial), threads
    # Any layout NumPy can give: a transposed (Fortran-order) view, a list.
    assert all_same_bits(chi2(model, np.asfortranarray(points), names=names), serial)
    assert all_same_bits(chi2(model, points.tolist(), names=names), serial)


def test_an_empty_batch_is_an_empty_array():
    got = JOINT.chi2(sn.first_edition(), np.empty((0, 2)), names=["beta", "gamma"])
    assert got.shape == (0,)


@pytest.mark.parametrize("kwargs, error, message", [
    ({"names": ["bta"]}, ValueError, "has no parameter 'bta'"),
    ({"names": ["beta", "beta"]}, ValueError, "'beta' named twice"),
    ({"names": "beta"}, TypeError, "names must be a list"),
    ({"names": [1]}, TypeError, "names must be a list of parameter names"),
    ({"names": []}, ValueError, "one parameter at least"),
    ({"names": ["beta", "gamma"], "threads": 0}, ValueError, "threads must be"),
])
def test_bad_batches_raise(kwargs, error, message):
    model = sn.first_edition()
    points = kwargs.pop("points", np.zeros((3, len(kwargs["names"]) or 1)))
    for chi2 in EVALUATORS.values():
        with pytest.raises(error, match=message):
            chi2(model, points, **kwargs)


@pytest.mark.parametrize("points", [np.zeros(2), np.zeros((3, 3)), np.zeros((2, 2, 2)), "ab"])
def test_batches_of_the_wrong_shape_raise(points):
    for chi2 in EVALUATORS.values():
        with pytest.raises((ValueError, TypeError), match="params"):
            chi2(sn.first_edition(), points, names=["beta", "gamma"])


def test_a_batch_releases_the_gil():
    """Another Python thread keeps running while a long batch computes (some
    tens of milliseconds, so that a loaded machine's late wake-ups still
    leave the ticker several turns inside it)."""
    model = sn.first_edition()
    points = RNG.uniform(-1, 1, (40000, 2))
    ticks = []
    done = threading.Event()

    def tick():
        while not done.is_set():
            ticks.append(time.perf_counter())
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    time.sleep(0.01)
    before = len(ticks)
    start = time.perf_counter()
    JOINT.chi2(model, points, names=["beta", "gamma"], threads=1)
    elapsed = time.perf_counter() - start
    done.set()
    ticker.join()
    during = sum(1 for t in ticks if start <= t <= start + elapsed)
    assert len(ticks) > before and during >= 3, (during, elapsed)


def test_flat_lcdm_distance_modulus_is_one_pass():
    """Scalar Om and H0: the bits of distance_moduli over the whole array, in
    any order; arrays of Om: one pass for each; the errors name the value."""
    z = np.concatenate([RNG.uniform(0.001, 2.5, 500), [0.5, 0.5, 1100.0]])
    model = sn.flat_lcdm()
    expected = sn.distance_moduli(model, {"Om": 0.31, "H0": 68.0}, z)
    assert all_same_bits(sn.flat_lcdm_distance_modulus(z, 0.31, 68.0), expected)
    order = RNG.permutation(len(z))
    assert all_same_bits(sn.flat_lcdm_distance_modulus(z[order], 0.31, 68.0), expected[order])
    grid = sn.flat_lcdm_distance_modulus(z[:, None], np.array([0.2, 0.4]))
    assert grid.shape == (len(z), 2)
    for column, Om in enumerate((0.2, 0.4)):
        assert all_same_bits(grid[:, column], sn.distance_moduli(model, {"Om": Om}, z))
    assert isinstance(sn.flat_lcdm_distance_modulus(1.0, 0.3), float)
    for bad, shown in [(0.0, "0"), (-0.5, "-0.5"), (np.nan, "nan"), (1101.0, "1101")]:
        with pytest.raises(sn.InputError, match=f"flat_lcdm_distance_modulus: z = {shown} "):
            sn.flat_lcdm_distance_modulus(np.array([0.5, bad]), 0.3)
