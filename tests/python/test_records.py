"""KrelParams and RegressionResult as Python values: construction by
keyword, repr, equality, to_dict, replace, copying and pickling."""
import copy
import math
import pickle

import pytest

import dn_model
from conftest import EDITIONS, same_bits


@pytest.mark.parametrize("edition", EDITIONS)
def test_record_round_trips(edition):
    module = EDITIONS[edition]
    p = module.generate_krel_params()
    # Every field changed to a value whose repr needs all 17 digits.
    q = p.replace(**{name: value * (1 + 2**-52) for name, value in p.to_dict().items()})
    assert q != p
    assert list(q.to_dict()) == list(module.KrelParams.fields)
    assert module.KrelParams(**q.to_dict()) == q
    assert eval(repr(q), {"KrelParams": module.KrelParams}) == q
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        back = pickle.loads(pickle.dumps(q, protocol))
        assert type(back) is module.KrelParams and back == q
    assert copy.deepcopy(q) == q and copy.copy(q) == q
    assert all(same_bits(a, b) for a, b in zip(q.to_dict().values(), pickle.loads(pickle.dumps(q)).to_dict().values()))


@pytest.mark.parametrize("edition", EDITIONS)
def test_keyword_construction_starts_from_the_fitted_record(edition):
    module = EDITIONS[edition]
    p = module.KrelParams(beta=0.5, H0=68)
    fitted = module.generate_krel_params()
    assert p.beta == 0.5 and p.H0 == 68.0
    assert p.replace(beta=fitted.beta, H0=fitted.H0) == fitted
    assert module.KrelParams() == fitted
    # The functions take the record given, and the fitted one without it.
    assert module.H_z(1.0, p) != module.H_z(1.0)
    assert module.H_z(1.0, fitted) == module.H_z(1.0)


def test_repr_and_equality():
    fe, mt = EDITIONS["first_edition"], EDITIONS["micro_tuned"]
    assert repr(fe.generate_krel_params()) == (
        "KrelParams(k=1.049342, r0=1.049676, Omega0=1.049675, s0=0.994533, alpha=0.340052, "
        "beta=0.360942, gamma=0.993975, c0=3303.402087, H0=70.0, M=-19.3)")
    assert mt.generate_krel_params().n_c == 0.3380031867
    # Records of the two editions never compare equal, nor with other types.
    assert fe.generate_krel_params() != mt.generate_krel_params()
    assert fe.generate_krel_params() != fe.generate_krel_params().to_dict()
    with pytest.raises(TypeError):
        hash(fe.generate_krel_params())  # mutable, so unhashable
    nan_record = fe.KrelParams(M=float("nan"))
    assert nan_record != nan_record  # field-wise IEEE equality
    p = fe.KrelParams()
    p.gamma = 1
    assert type(p.gamma) is float and p.gamma == 1.0
    assert fe.KrelParams.__module__ == "dn_model.first_edition"


def test_regression_result():
    r = EDITIONS["micro_tuned"].linear_regression([0.0, 1.0, 2.0, 4.0], [1.0, 3.0, 4.0, 9.0])
    assert type(r) is dn_model.RegressionResult
    assert r.to_dict() == {
        "slope": r.slope, "intercept": r.intercept, "r_squared": r.r_squared, "std_err": r.std_err}
    assert pickle.loads(pickle.dumps(r)) == r
    assert eval(repr(r), {"RegressionResult": dn_model.RegressionResult}) == r
    one = EDITIONS["first_edition"].linear_regression([1.0], [2.0])
    assert all(math.isnan(v) for v in one.to_dict().values())
