"""Properties of the Python API under any input (Hypothesis, derandomized so
that every run tries the same cases): arrays of any dtype, shape and stride,
and records of any fields, either raise TypeError or ValueError or agree
with the scalar call on the same values as floats."""
import math
import pickle

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

from dn_model import first_edition, micro_tuned, sn
from conftest import same_bits

settings.register_profile(
    "dn", derandomize=True, deadline=None, max_examples=150, database=None,
    suppress_health_check=[HealthCheck.too_slow])
settings.load_profile("dn")

# Every dtype NumPy has a strategy for: the real ones are taken, the others
# (bool, complex, strings, dates) refused with a TypeError.
DTYPES = st.one_of(
    hnp.integer_dtypes(), hnp.unsigned_integer_dtypes(), hnp.floating_dtypes(),
    hnp.boolean_dtypes(), hnp.complex_number_dtypes(), hnp.byte_string_dtypes(max_len=3),
    hnp.unicode_string_dtypes(max_len=3), hnp.datetime64_dtypes())
# Redshifts around the domain's edges, and some beyond them.
Z_VALUES = st.one_of(st.floats(allow_nan=True, allow_infinity=True),
                     st.floats(1e-6, 1200.0), st.sampled_from([0.0, -0.0, 1100.0, 1100.5, 1e-300]))


@st.composite
def arrays(draw, elements=Z_VALUES, max_dims=2):
    """An array of any dtype and shape, contiguous or a strided view."""
    dtype = draw(DTYPES)
    shape = draw(hnp.array_shapes(min_dims=0, max_dims=max_dims, min_side=1, max_side=3))
    if dtype.kind == "f":
        def cast(x):
            with np.errstate(over="ignore"):
                return dtype.type(x)

        a = draw(hnp.arrays(dtype, shape, elements=elements.map(cast)))
    else:
        a = draw(hnp.arrays(dtype, shape))
    how = draw(st.sampled_from(["as is", "reversed", "strided", "transposed"]))
    if how == "reversed" and a.ndim:
        a = a[::-1]
    elif how == "strided" and a.ndim:
        a = np.repeat(a, 2, axis=0)[::2]
    elif how == "transposed":
        a = a.T
    return a


def as_floats(value):
    return np.asarray(value, dtype=np.float64)


def raises_or(call):
    """The call's result, or None when it raised TypeError or ValueError."""
    try:
        return call()
    except (TypeError, ValueError):
        return None


@given(arrays(), st.one_of(st.floats(0.05, 1.0), arrays(st.floats(0.05, 1.0), max_dims=1)))
def test_flat_lcdm_distance_modulus_is_one_pass_per_Om(z, Om):
    """Broadcast as NumPy does; the redshifts of each Om in one pass, which
    gives the bits of distance_moduli over them, and within the quadrature's
    same bits as one redshift at a time (a value at z depends on z alone)."""
    got = raises_or(lambda: sn.flat_lcdm_distance_modulus(z, Om))
    if got is None:
        return
    zs, oms = np.broadcast_arrays(as_floats(z), as_floats(Om))
    assert np.shape(got) == zs.shape
    got = np.asarray(got)
    for om in np.unique(oms):
        where = oms == om
        expected = sn.distance_moduli(sn.flat_lcdm(), {"Om": float(om)}, zs[where])
        assert all(same_bits(a, b) for a, b in zip(got[where], expected))
    for index in np.ndindex(zs.shape):
        alone = sn.flat_lcdm_distance_modulus(float(zs[index]), float(oms[index]))
        assert same_bits(got[index], alone)


@given(arrays(max_dims=1))
def test_distance_moduli_refuse_or_agree_with_one_redshift_at_a_time(z):
    model = sn.flat_lcdm()
    got = raises_or(lambda: sn.distance_moduli(model, None, z))
    values = as_floats(z).reshape(-1) if z.dtype.kind in "iuf" else None
    if got is None:
        # Refused: the dtype is not real, or a value lies outside 0 < z <= 1100.
        assert values is None or values.size == 0 or not np.all(
            (values > 0) & (values <= 1100)) or z.ndim != 1
        return
    assert z.ndim == 1 and np.all((values > 0) & (values <= 1100))
    for zi, mu in zip(values, got):
        # A value at z depends on z alone, whatever else the call holds: the bits.
        assert same_bits(mu, sn.flat_lcdm_distance_modulus(float(zi), 0.3))


FIELD_VALUES = st.one_of(
    st.floats(allow_nan=True, allow_infinity=True), st.integers(-2**70, 2**70), st.booleans(),
    st.text(max_size=3), st.none(), st.binary(max_size=2),
    st.floats(width=32).map(np.float32), st.integers(-100, 100).map(np.int16),
    st.complex_numbers(max_magnitude=2.0), st.lists(st.floats(), max_size=1))


def exactly_float(value):
    """float(value) when a record field takes it, else None."""
    if isinstance(value, (str, bytes, list, complex)) or value is None:
        return None
    try:
        return float(value)
    except (TypeError, ValueError, OverflowError):
        return None


@pytest.mark.parametrize("edition", [first_edition, micro_tuned], ids=["first", "micro"])
@given(data=st.data())
def test_records_take_real_numbers_only_and_pickle_back(edition, data):
    names = data.draw(st.lists(st.sampled_from(edition.KrelParams.fields), unique=True,
                               max_size=4))
    fields = {name: data.draw(FIELD_VALUES) for name in names}
    record = raises_or(lambda: edition.KrelParams(**fields))
    expected = {name: exactly_float(value) for name, value in fields.items()}
    if record is None:
        assert any(v is None for v in expected.values())
        return
    assert all(v is not None for v in expected.values())
    for name, value in expected.items():
        assert same_bits(getattr(record, name), value)
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        back = pickle.loads(pickle.dumps(record, protocol))
        assert all(same_bits(a, b) for a, b in
                   zip(back.to_dict().values(), record.to_dict().values()))


STATE_ITEMS = st.one_of(st.floats(), st.integers(-5, 5), st.text(max_size=2), st.none())


@given(tag=st.one_of(st.just("KrelParams/1"), st.text(max_size=12)),
       state=st.lists(STATE_ITEMS, max_size=12).map(tuple))
def test_record_pickles_of_other_states_are_refused(tag, state):
    """What a pickle calls, KrelParams(tag, fields), with anything else in it."""
    record = raises_or(lambda: first_edition.KrelParams(tag, state))
    if record is None:
        return
    assert tag == "KrelParams/1" and len(state) == 10
    assert all(same_bits(getattr(record, name), float(v))
               for name, v in zip(first_edition.KrelParams.fields, state))


ROW_VALUES = st.one_of(st.floats(allow_nan=True, allow_infinity=True, allow_subnormal=True),
                       st.floats(0.01, 2.0), st.floats(10.0, 30.0), st.floats(0.01, 0.5))


@given(n=st.integers(1, 4), data=st.data())
def test_tables_from_arrays_hold_rows_within_the_limits_or_are_refused(n, data):
    columns = [data.draw(st.one_of(
        hnp.arrays(np.float64, n, elements=ROW_VALUES),
        hnp.arrays(data.draw(DTYPES), data.draw(st.integers(0, 5)))))
        for _ in range(4)]
    table = raises_or(lambda: sn.Table(columns[0], columns[2], columns[3], columns[1]))
    if table is None:
        return
    z, zhel, mu, err = (as_floats(c) for c in columns)
    assert len(table) == z.size == zhel.size == mu.size == err.size
    assert np.all((z >= 1e-5) & (z <= 1100) & (zhel > -0.5) & (zhel <= 1100))
    assert np.all((np.abs(mu) <= 100) & (err >= 1e-5) & (err <= 100))
    for got, given_column in zip((table.z, table.zhel, table.mu, table.err), (z, zhel, mu, err)):
        assert all(same_bits(a, b) for a, b in zip(got, given_column))
    back = pickle.loads(pickle.dumps(sn.Dataset(table)))
    assert all(same_bits(a, b) for a, b in zip(back.table.mu, table.mu))
    assert not math.isnan(sn.chi2(sn.flat_lcdm(), None, back))
