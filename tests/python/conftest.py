"""Shared fixtures: the C++ library's own values, through the helper
program reference_values (its path in DN_REFERENCE_VALUES)."""
import math
import os
import struct
import subprocess

import pytest

from dn_model import first_edition, micro_tuned


def bits(x):
    """The float's 64 bits; every NaN counts as one value."""
    if math.isnan(x):
        return "nan"
    return struct.pack("<d", x)


def same_bits(a, b):
    return bits(float(a)) == bits(float(b))


class Reference:
    """Evaluates calls in the C++ library, many per run of the helper."""

    def __init__(self, program):
        self.program = program

    def __call__(self, calls):
        """calls: [(name, [args])]; returns [[results]] in the same order."""
        text = "".join(
            name + " " + " ".join(float(a).hex() for a in args) + "\n" for name, args in calls
        )
        done = subprocess.run(
            [self.program], input=text, capture_output=True, text=True, check=True
        )
        lines = done.stdout.splitlines()
        assert len(lines) == len(calls), done.stderr
        return [[float.fromhex(word) for word in line.split()] for line in lines]


@pytest.fixture(scope="session")
def reference():
    program = os.environ.get("DN_REFERENCE_VALUES")
    if not program:
        pytest.skip("DN_REFERENCE_VALUES names no helper program (run through CTest)")
    return Reference(program)


EDITIONS = {"first_edition": first_edition, "micro_tuned": micro_tuned}
Z_FUNCTIONS = {
    "first_edition": [
        "Omega_z", "s_z", "G_z", "c_z", "H_z", "luminosity_distance", "distance_modulus",
    ],
    "micro_tuned": [
        "Omega_z", "s_z", "G_z", "c_z", "H_z", "integrand", "luminosity_distance",
        "distance_modulus",
    ],
}
