#!/usr/bin/env bash
# Builds the project and runs the whole test suite:
#   1. a release build (build/) with the default CMake generator, by the
#      README's by-hand commands exactly as written there,
#   2. a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
#   3. a Windows x64 cross build run under Wine (build-win/), when the
#      mingw-w64 compiler and Wine are installed (tools/install_deps.sh --windows);
#      with DN_REQUIRE_WINDOWS=1 their absence is an error.
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

build_suite() {
  local dir=$1; shift
  echo "=== ${dir}: configure and build"
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
}

run_suite() {
  build_suite "$@"
  echo "=== $1: tests"
  ctest --test-dir "$1" --output-on-failure -j "$jobs"
}

# Under Wine a test process can die at start-up with no output at all; such
# a test is run once more on its own and named as such.  A test that fails
# twice fails.
run_suite_under_wine() {
  build_suite "$@"
  echo "=== $1: tests"
  if ! ctest --test-dir "$1" --output-on-failure -j "$jobs"; then
    echo "=== $1: running the failed tests once more, one at a time"
    ctest --test-dir "$1" --output-on-failure --rerun-failed
    echo "=== $1: the tests above failed once under Wine and passed when run again"
  fi
}

echo "=== build: the README's by-hand commands"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDN_SANITIZE=ON

if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  # A fresh Wine prefix of our own.  The server is started persistent and
  # warmed up with its standard streams on /dev/null: otherwise every test
  # waits ~3 s for the server to linger out, or Wine's services inherit the
  # first test's pipes and CTest never sees them close.
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dn-wine.XXXXXX")
  export WINEPREFIX WINEDEBUG=-all
  stop_wine() { wineserver -k </dev/null >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"; }
  trap stop_wine EXIT
  wineserver -p </dev/null >/dev/null 2>&1
  wineboot -i </dev/null >/dev/null 2>&1
  run_suite_under_wine build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake
elif [[ "${DN_REQUIRE_WINDOWS:-0}" == 1 ]]; then
  echo "mingw-w64 or Wine missing: run tools/install_deps.sh --windows" >&2
  exit 1
else
  echo "=== build-win: skipped (mingw-w64 or Wine not installed; tools/install_deps.sh --windows)"
fi
