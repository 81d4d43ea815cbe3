"""Array input: every vectorised function gives, element by element, the
bits of its scalar call, in the input's shape, for every kind of input."""
import numpy as np
import pytest

import dn_model
from dn_model import cr
from conftest import EDITIONS, Z_FUNCTIONS, same_bits

Z = np.array([[0.01, 0.5, float("nan")], [1.5, 0.0, 2.26]])

# name -> the function of z alone.
UNARY = {
    f"{edition}.{name}": getattr(EDITIONS[edition], name)
    for edition in EDITIONS
    for name in Z_FUNCTIONS[edition]
}
UNARY.update({
    "a_of_z": dn_model.a_of_z,
    "fibonacci_real": dn_model.fibonacci_real,
    "cr.exp": cr.exp, "cr.log": cr.log, "cr.log10": cr.log10, "cr.sin": cr.sin, "cr.cos": cr.cos,
})


def inputs():
    """(label, input, the float64 values it stands for)."""
    as_float32 = Z.astype(np.float32)
    wide = np.zeros((2, 6))
    wide[:, ::2] = Z
    return [
        ("float", 0.5, np.array(0.5)),
        ("int", 2, np.array(2.0)),
        ("numpy float32 scalar", np.float32(0.3), np.array(np.float32(0.3), dtype=np.float64)),
        ("list", [0.01, 1.5, 3], np.array([0.01, 1.5, 3.0])),
        ("nested tuple", ((0.1, 0.2), (0.3, 0.4)), np.array([[0.1, 0.2], [0.3, 0.4]])),
        ("0-d array", np.array(0.75), np.array(0.75)),
        ("2-d array with NaN", Z, Z),
        ("non-contiguous", wide[:, ::2], Z),
        ("transposed", Z.T, Z.T),
        ("float32", as_float32, as_float32.astype(np.float64)),
        ("int64", np.arange(4), np.arange(4.0)),
        ("uint8", np.arange(3, dtype=np.uint8), np.arange(3.0)),
        ("empty", np.zeros((0, 3)), np.zeros((0, 3))),
    ]


@pytest.mark.parametrize("name", UNARY)
def test_unary_functions_against_scalar_calls(name):
    f = UNARY[name]
    for label, value, as_double in inputs():
        result = f(value)
        if np.ndim(value) == 0 and not isinstance(value, np.ndarray):
            assert type(result) is float, (label, type(result))
        else:
            assert isinstance(result, np.ndarray) and result.dtype == np.float64, label
            assert result.shape == np.shape(value), label
        for got, x in zip(np.ravel(result), np.ravel(as_double)):
            assert same_bits(got, f(float(x))), (name, label, x)


def test_nan_passes_through():
    for f in UNARY.values():
        out = f([float("nan"), 0.5])
        assert np.isnan(out[0]) and not np.isnan(out[1])


def test_broadcasting_of_several_arguments():
    fe, mt = EDITIONS["first_edition"], EDITIONS["micro_tuned"]
    n = np.arange(4.0)[:, None]
    base = np.array([2.0, 1826.0, 3.5])
    for module in (fe, mt):
        out = module.D_n(n, 0.25, 1.5, 0.5, 1.1, base)
        assert out.shape == (4, 3)
        for i in range(4):
            for j in range(3):
                assert same_bits(out[i, j], module.D_n(float(i), 0.25, 1.5, 0.5, 1.1, base[j]))
    assert type(fe.D_n(1, 0.5, 1, 1, 1, 2)) is float
    powers = cr.pow([[2.0], [3.0]], [0.5, 2.0, -1.0])
    assert powers.shape == (2, 3) and powers[1, 1] == 9.0 and same_bits(powers[0, 0], cr.pow(2.0, 0.5))
    assert fe.prime_product_index([0.5, 1.0], [0.75, 49.2]).tolist() == [3.0, 2.0]


def test_integer_results():
    mt = EDITIONS["micro_tuned"]
    assert type(mt.prime_product_index(3.5)) is int
    assert type(dn_model.prime_at_index(-1)) is int and dn_model.prime_at_index(-1) == 229
    out = dn_model.prime_at_index(np.array([[0.0, 49.0], [50.0, float("nan")]]))
    assert out.dtype == np.int32 and out.tolist() == [[2, 229], [2, 2]]
    assert mt.prime_product_index(np.arange(3.0)).tolist() == [2, 3, 5]


def test_linear_regression_takes_any_real_1d_input():
    for module in EDITIONS.values():
        x = np.arange(14)
        exact = module.linear_regression(x, 2 * x + 1)
        assert (exact.slope, exact.intercept, exact.r_squared, exact.std_err) == (2.0, 1.0, 1.0, 0.0)
        wide = np.zeros(28)
        wide[::2] = x
        as_list = module.linear_regression(list(wide[::2]), (2 * x + 1).astype(np.float32))
        assert as_list == exact
        empty = module.linear_regression([], [])
        assert np.isnan(empty.slope) and empty.std_err == 0.0
