"""The source of tests/model/distance_test.cpp's reference rows: the same
1001-node trapezoid of c/H over [0, z] as distance_modulus, evaluated in
40-digit decimal arithmetic from the closed form of c/H
(test_distance_arrays.closed_form), then rounded to the digits the rows
show.  The rows are read back from that file, so a changed row or a changed
model fails here."""
import re
from decimal import Decimal, localcontext
from pathlib import Path

import pytest

from dn_model import first_edition, micro_tuned

DISTANCE_TEST = Path(__file__).resolve().parents[1] / "model" / "distance_test.cpp"


def trapezoid_distance(edition, p, z):
    """d_L = (1 + z) * trapezoid of c/H with 1000 intervals, in Decimal."""
    d = lambda x: Decimal(repr(x))  # noqa: E731  (the double's exact shortest decimal)
    if edition == "FirstEdition":
        A = d(0.3) * d(p.Omega0) * d(p.k) * d(p.k) * d(p.r0) / d(p.s0)
        B = d(0.7)
    else:
        A, B = d(p.Om_m), d(p.Om_de)
    n_c = d(p.alpha) * d(p.gamma)
    n_m = 3 + d(p.alpha) + d(p.beta)

    def c_over_H(x):
        return d(299792.458) * (1 + x) ** n_c / (d(p.H0) * (A * (1 + x) ** n_m + B).sqrt())

    z = d(z)
    h = z / 1000
    inner = sum(c_over_H(i * h) for i in range(1, 1000))
    return (1 + z) * (inner + (c_over_H(Decimal(0)) + c_over_H(z)) / 2) * h


def quoted_rows():
    """(edition, z, d_L text, mu text) of each row of the two reference tests."""
    text = DISTANCE_TEST.read_text()
    rows = []
    for edition in ("FirstEdition", "MicroTuned"):
        body = text[text.index(f"TEST(Distance, {edition}ReferenceValues)"):]
        body = body[:body.index("expect_reference_distances")]
        for z, d_L, mu in re.findall(r"\{([\d.]+), ([\d.]+), [\de.-]+, ([\d.]+)\}", body):
            rows.append((edition, z, d_L, mu))
    return rows


def rounded_like(value, quoted):
    decimals = len(quoted.split(".")[1])
    return f"{value:.{decimals}f}"


@pytest.mark.parametrize("edition,z,d_L,mu", quoted_rows())
def test_reference_rows_are_the_trapezoid_in_40_digits(edition, z, d_L, mu):
    module = {"FirstEdition": first_edition, "MicroTuned": micro_tuned}[edition]
    with localcontext() as context:
        context.prec = 40
        distance = trapezoid_distance(edition, module.generate_krel_params(), float(z))
        modulus = distance.log10() * 5 + 25
        assert rounded_like(distance, d_L) == d_L
        assert rounded_like(modulus, mu) == mu


def test_every_reference_row_is_read():
    assert len(quoted_rows()) == 6
