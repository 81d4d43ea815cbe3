"""Bad input raises TypeError or ValueError with a message that names the
problem; nothing crashes the interpreter."""
import pickle
import re

import numpy as np
import pytest

from dn_model import cr
from conftest import EDITIONS

fe, mt = EDITIONS["first_edition"], EDITIONS["micro_tuned"]

BAD_Z = [
    ("string", "0.5", TypeError, "got a string"),
    ("complex", [1 + 2j], TypeError, "got dtype complex128"),
    ("bool", np.array([True]), TypeError, "got dtype bool"),
    ("None", None, TypeError, "got dtype object"),
    ("objects", [0.5, None], TypeError, "got dtype object"),
    ("strings", np.array(["a", "b"]), TypeError, "got dtype <U1"),
    ("ragged", [[0.1, 0.2], [0.3]], ValueError, "NumPy cannot read"),
]


@pytest.mark.parametrize("label, value, error, message", BAD_Z, ids=[c[0] for c in BAD_Z])
def test_bad_z(label, value, error, message):
    for f in (fe.distance_modulus, mt.H_z, cr.exp):
        with pytest.raises(error, match=message):
            f(value)


def test_bad_arguments_of_functions_of_several_arguments():
    with pytest.raises(ValueError, match="broadcast"):
        cr.pow([1.0, 2.0], [1.0, 2.0, 3.0])
    with pytest.raises(TypeError, match="base must be a real number"):
        fe.D_n(1, 0.5, 1, 1, 1, "2")
    with pytest.raises(ValueError, match=r"1-d arrays of one length, got shapes \(2,\) and \(3,\)"):
        fe.linear_regression([1, 2], [1, 2, 3])
    with pytest.raises(ValueError, match=r"got shapes \(2, 2\) and \(2, 2\)"):
        mt.linear_regression(np.eye(2), np.eye(2))
    with pytest.raises(TypeError, match="y must be a real number"):
        mt.linear_regression([1.0], ["a"])


def test_records_refuse_what_they_do_not_hold():
    with pytest.raises(TypeError, match="KrelParams has no field 'bta'; its fields are k, r0,"):
        fe.KrelParams(bta=0.4)
    with pytest.raises(TypeError, match="has no field 'M'"):
        mt.KrelParams(M=-19.3)
    with pytest.raises(TypeError, match="has no field 'Om_m'"):
        fe.generate_krel_params().replace(Om_m=0.3)
    with pytest.raises(TypeError, match=r"KrelParams\.beta takes a real number, got a string"):
        fe.KrelParams(beta="0.4")
    p = fe.KrelParams()
    with pytest.raises(TypeError, match=r"KrelParams\.H0 takes a real number"):
        p.H0 = None
    with pytest.raises(TypeError):
        fe.KrelParams(1.0)  # fields only by name
    # What pickle calls: the class with a tag and the fields, nothing else.
    with pytest.raises(ValueError, match="pickle holds 2 values, not 10"):
        fe.KrelParams("KrelParams/1", (1.0, 2.0))
    with pytest.raises(ValueError, match="not a pickle of KrelParams: its tag is 'RegressionResult/1'"):
        fe.KrelParams("RegressionResult/1", (1.0,) * 10)
    with pytest.raises(TypeError, match=r"KrelParams\.k takes a real number"):
        fe.KrelParams("KrelParams/1", ("1",) + (1.0,) * 9)
    with pytest.raises(TypeError, match="incompatible function arguments"):
        fe.H_z(0.5, mt.generate_krel_params())  # the other edition's record
    with pytest.raises(TypeError, match="RegressionResult needs every field; missing: r_squared, std_err"):
        type(fe.linear_regression([0, 1, 2], [0, 1, 3]))(slope=1.0, intercept=0.0)
    assert p == fe.generate_krel_params()  # nothing above changed it



# The fit library's errors in Python's words: the subject is the argument
# (free=, columns=) or the table's source, never the command line's option.
def _binned():
    from dn_model import sn
    return sn.shipped_binned_dataset()


SN_ERRORS = [
    ("unknown free name",
     lambda sn: sn.fit(sn.first_edition(), _binned(), free=["beta", "delta"]),
     r"free: the first edition has no parameter 'delta' \(it has k, r0, .*\)"),
    ("free name twice",
     lambda sn: sn.fit(sn.first_edition(), _binned(), free=["gamma", "gamma"]),
     r"free=gamma,gamma: gamma is named twice"),
    ("free set the data cannot determine",
     lambda sn: sn.fit(sn.first_edition(), _binned(), free=["alpha", "beta", "gamma"]),
     r"free=alpha,beta,gamma: the first edition's alpha, beta and gamma cannot be told apart "
     r"by the data \(singular curvature matrix\)"),
    ("unknown column key",
     lambda sn: sn.read_table(sn.shipped_data_directory() + "/lcparam_DS17f.txt", columns="q=zcmb"),
     r"columns: unknown name 'q' \(expected z, zhel, mu, err\)"),
    ("column key twice",
     lambda sn: sn.read_table(sn.shipped_data_directory() + "/lcparam_DS17f.txt",
                              columns="z=zcmb,z=zhel"),
     r"columns: 'z' is given twice"),
    ("column not in the header",
     lambda sn: sn.read_table(sn.shipped_data_directory() + "/lcparam_DS17f.txt",
                              columns={"mu": "MU_SH0ES"}),
     r".*lcparam_DS17f.txt:1: no column named 'MU_SH0ES' in the header; name the columns with "
     r"the columns= argument \(the header has name, zcmb, .*\)"),
    ("arrays of two lengths",
     lambda sn: sn.Table([0.1, 0.2], [20.0], [0.1, 0.1], source="mine"),
     r"mine: z, zhel, mu and err must be of one length, at least 1 \(not 2, 2, 1, 2\)"),
    ("a bad row of arrays",
     lambda sn: sn.Table([0.1, 0.2, 0.3], [20.0, 21.0, 22.0], [0.1, 0.0, 0.1]),
     r"arrays: row 2: err must be >= 1e-05 and <= 100, not 0"),
]


@pytest.mark.parametrize("label, call, message", SN_ERRORS, ids=[c[0] for c in SN_ERRORS])
def test_sn_errors_speak_python(label, call, message):
    from dn_model import sn
    with pytest.raises(sn.InputError) as error:
        call(sn)
    assert isinstance(error.value, ValueError)
    assert re.fullmatch(message, str(error.value)), str(error.value)
    assert "--" not in str(error.value)
