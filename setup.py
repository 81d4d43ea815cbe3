"""Builds the Python package dn_model with the project's own CMake build:
the extension module dn_model._core (target dn_model_python) for the
interpreter that runs this script, the package's Python files from
python/dn_model and the shipped data sets of data/ as dn_model/data, where
the package looks for them first.  Used by pip through pyproject.toml.

DN_CMAKE_BUILD_DIR, when set, names a CMake build tree of this source
(configured with DN_PYTHON on) whose module is brought up to date and taken
as it is, instead of a build of its own in build-python/."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent


def project_version():
    """The VERSION of project() in the top CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(\w+ VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        given = os.environ.get("DN_CMAKE_BUILD_DIR")
        build_dir = Path(given).resolve() if given else Path(self.build_temp).resolve() / "cmake"
        if not given:
            subprocess.run(
                ["cmake", "-S", str(ROOT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                 "-DDN_BUILD_TESTS=OFF", "-DDN_PYTHON=ON",
                 f"-DPython3_EXECUTABLE={sys.executable}"],
                check=True)
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", "dn_model_python"], check=True)
        built = next((build_dir / "python" / "dn_model").glob("_core.*"))
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


class BuildWithData(build_py):
    """The package's files, and the data sets under dn_model/data."""

    def run(self):
        super().run()
        target = Path(self.build_lib) / "dn_model" / "data"
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(ROOT / "data", target)


setup(
    version=project_version(),
    packages=["dn_model"],
    package_dir={"": "python"},
    ext_modules=[Extension("dn_model._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild, "build_py": BuildWithData},
    options={"build": {"build_base": "build-python"}},
)
