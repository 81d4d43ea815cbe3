#!/usr/bin/env bash
# Makes the product's two packages:
#   build/packages/dn-suite_<version>_<arch>.deb    Debian package of the Linux build
#   build-win/packages/dn-suite-<version>-win64.zip the Windows x64 programs
# It builds (or brings up to date) the release tree build/ (default CMake
# generator) and the Windows cross tree build-win/ (Ninja), the same trees
# and generators tools/run_tests.sh uses, and runs
# CPack in each.  Needs the packages of tools/install_deps.sh --windows
# (mingw-w64 for the zip; help2man and dpkg-dev for the man pages and the
# dependencies of the .deb).
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "package.sh: the mingw-w64 cross compiler is missing: run tools/install_deps.sh --windows" >&2
  exit 1
fi

jobs=$(nproc)
package() {
  local dir=$1; shift
  echo "=== ${dir}: configure and build"
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  echo "=== ${dir}: package"
  rm -f "$dir"/packages/*.deb "$dir"/packages/*.zip "$dir"/packages/*.sha256
  (cd "$dir" && cpack --config CPackConfig.cmake)
}

package build -DCMAKE_BUILD_TYPE=Release
package build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake

echo "=== packages"
ls -1 build/packages/*.deb build-win/packages/*.zip
