"""The package's docstrings against the build's list of programs
(<build>/programs.txt, made from cmake/Programs.cmake): every program they
name is one of the list (a program renamed or gone fails here), and the
package's docstring lists exactly the submodules it has."""
import importlib
import os
import pkgutil
import re
import types

import pytest

import dn_model
from dn_model import _core

PROGRAM_LIKE = re.compile(r"\b[a-z]+(?:_[a-z]+)*_(?:report|fit|scanner|digits)\b")


def programs():
    path = os.environ.get("DN_PROGRAM_LIST")
    if not path:
        pytest.skip("DN_PROGRAM_LIST names no program list (run through CTest)")
    with open(path) as listing:
        return {line.split("\t")[0] for line in listing if line.strip()}


def submodules():
    """The extension's submodules and the package's own commands (a module
    with a main(), such as dn_model.posterior); helpers such as corner_plot
    are not listed."""
    extension = {name for name in dir(_core) if isinstance(getattr(_core, name), types.ModuleType)}
    commands = {
        info.name
        for info in pkgutil.iter_modules(dn_model.__path__)
        if not info.name.startswith("_")
        and callable(getattr(importlib.import_module(f"dn_model.{info.name}"), "main", None))
    }
    return sorted(extension | commands)


def test_docstrings_name_only_programs_of_the_list():
    known = programs()
    docstrings = {"dn_model": dn_model.__doc__}
    docstrings.update(
        {f"dn_model.{name}": importlib.import_module(f"dn_model.{name}").__doc__ for name in submodules()}
    )
    named = set()
    for module, text in docstrings.items():
        for name in PROGRAM_LIKE.findall(text):
            assert name in known, f"{module}'s docstring names {name}, not a program of {sorted(known)}"
            named.add(name)
    assert named, "the docstrings name no program"


def test_package_docstring_lists_every_submodule():
    listed = sorted(re.findall(r"^\s+dn_model\.(\w+)\s", dn_model.__doc__, re.MULTILINE))
    assert listed == submodules()
