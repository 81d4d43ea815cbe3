#!/usr/bin/env bash
# Builds the project and runs the whole test suite:
#   1. a release build (build/),
#   2. a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  echo "=== ${dir}: configure and build"
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  echo "=== ${dir}: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDN_SANITIZE=ON
