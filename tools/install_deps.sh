#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Usage: tools/install_deps.sh [--windows]
#   --windows  also the mingw-w64 cross compiler and Wine for the Windows build
set -euo pipefail

# help2man, gzip: man pages; man-db: their test (man --warnings, lexgrog);
# dpkg-dev, file: the .deb and its dependencies;
# pkgconf: the pkg-config test of the installed library; nlohmann-json3-dev:
# the reports' JSON (header-only, also for the Windows build); librsvg2-bin,
# python3: the tests of the reports' figures and JSON; libmpfr-dev: the MPFR
# comparison of portable_math; libeigen3-dev: hubble_fit's linear algebra and
# least squares (header-only, also for the Windows build); pybind11-dev ...
# python3-matplotlib: the Python package dn_model (pybind11 and the
# interpreter's headers), its tests and hubble_fit's (pytest, astropy, SciPy)
# and its example (emcee, matplotlib); dn-posterior's chain, progress bar and
# parallel pool (h5py, tqdm, mpi4py with Open MPI's mpiexec).
packages=(cmake ninja-build g++ libgtest-dev libgmp-dev clang libclang-rt-14-dev clang-format-14
  help2man gzip man-db dpkg-dev file pkgconf nlohmann-json3-dev librsvg2-bin python3 libmpfr-dev
  libeigen3-dev pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest
  python3-astropy python3-scipy python3-emcee python3-matplotlib python3-h5py python3-tqdm
  python3-mpi4py openmpi-bin)
if [[ "${1:-}" == "--windows" ]]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} > 0)); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  echo "installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi
