"""The D_n model library from Python.

Submodules:
    dn_model.first_edition  the edition behind unification_report
    dn_model.micro_tuned    the edition behind derived_exponent_report
    dn_model.cr             correctly rounded exp, log, log10, pow, sin, cos
    dn_model.sn             the supernova fit: data sets, chi^2 with M marginalised, fits
    dn_model.probes         BAO, cosmic chronometers, Gdot/G and the joint chi^2 over any probes
    dn_model.posterior      dn-posterior: posteriors with emcee, saved chains, convergence, corner plots

Shared by both editions, here: PRIMES, prime_at_index, fibonacci_real,
a_of_z, phi, inv_phi, sqrt5, pi and RegressionResult.

The functions of z take a number or any array-like z and return a float or
a NumPy array of the same shape; the values are those of the C++ library,
bit for bit.  Units: z dimensionless, c in km/s, H in km/s/Mpc, distances
in Mpc, distance moduli in mag.

The shipped data sets (sn.shipped_data_directory()) are found from the
package's own folder, wherever it was installed: see _shipped_data_directory.
"""
import os as _os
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


def _shipped_data_directory(name):
    """The folder of the shipped data set `name` (such as "pantheon") that
    goes with this package, or None.  Looked for relative to the package's
    own folder, so that it holds after the package is moved with its
    prefix and without the source tree:
      dn_model/data/NAME                           in the wheel, which carries the data;
      ../../../../share/dn-suite/data/NAME         under the prefix of `cmake --install`
                                                   (PREFIX/lib/python3.X/site-packages/dn_model,
                                                   /usr/lib/python3/dist-packages/dn_model);
      ../../share/dn-suite/data/NAME               in a build tree (BUILD/python/dn_model).
    dn_model.sn falls back on the places the programs search (beside the
    running program, the configured prefix, the source tree)."""
    package = _os.path.dirname(_os.path.abspath(__file__))
    for parts in (("data",),
                  (_os.pardir,) * 4 + ("share", "dn-suite", "data"),
                  (_os.pardir,) * 2 + ("share", "dn-suite", "data")):
        directory = _os.path.normpath(_os.path.join(package, *parts, name))
        if _os.path.isdir(directory):
            return directory
    return None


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
