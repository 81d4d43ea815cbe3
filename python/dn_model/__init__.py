"""The D_n model library from Python.

Submodules:
    dn_model.first_edition  the edition behind unification_report
    dn_model.micro_tuned    the edition behind derived_exponent_report
    dn_model.cr             correctly rounded exp, log, log10, pow, sin, cos
    dn_model.sn             the supernova fit: data sets, chi^2 with M marginalised, fits
    dn_model.probes         BAO, cosmic chronometers, Gdot/G and the joint chi^2 over any probes

Shared by both editions, here: PRIMES, prime_at_index, fibonacci_real,
a_of_z, phi, inv_phi, sqrt5, pi and RegressionResult.

The functions of z take a number or any array-like z and return a float or
a NumPy array of the same shape; the values are those of the C++ library,
bit for bit.  Units: z dimensionless, c in km/s, H in km/s/Mpc, distances
in Mpc, distance moduli in mag.
"""
import sys as _sys

from . import _core
from ._core import (
    PRIMES,
    RegressionResult,
    a_of_z,
    fibonacci_real,
    inv_phi,
    phi,
    pi,
    prime_at_index,
    sqrt5,
)

__version__ = _core.__version__

first_edition = _core.first_edition
micro_tuned = _core.micro_tuned
cr = _core.cr
sn = _core.sn
probes = _core.probes

# The compiled submodules, importable by their names (import
# dn_model.first_edition; pickles of their classes).
for _name in ("first_edition", "micro_tuned", "cr", "sn", "probes"):
    _sys.modules[__name__ + "." + _name] = getattr(_core, _name)
del _name

__all__ = [
    "PRIMES",
    "RegressionResult",
    "a_of_z",
    "cr",
    "fibonacci_real",
    "first_edition",
    "inv_phi",
    "micro_tuned",
    "phi",
    "pi",
    "prime_at_index",
    "probes",
    "sn",
    "sqrt5",
]
