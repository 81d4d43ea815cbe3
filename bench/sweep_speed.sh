#!/usr/bin/env bash
# Whole-process time of exponent_scanner's 10,000,000-step sweep on one
# thread, as the port runs,
#   exponent_scanner --mersenne-tune 39.681393494792 5 10000000 "" --threads 1
# against literal_sweep, a literal port of the sweep that builds every point
# in full with the C runtime's libm (bench/literal_sweep.cpp), run in turn
# RUNS times each; prints every pair, the medians and the median ratio
# scanner / port (target: at most 0.5).  Both print the same ranked list;
# the script checks that they rank the same exponents.
#
# Usage: bench/sweep_speed.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/exponent_scanner and bin/literal_sweep)
# Environment: RUNS (default 7), STEPS (default 10000000), TMPDIR (where the
# scanner writes its candidate file).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-7}
steps=${STEPS:-10000000}
scanner=$build/bin/exponent_scanner
port=$build/bin/literal_sweep
for program in "$scanner" "$port"; do
  if [[ ! -x $program ]]; then
    echo "sweep_speed: $program is missing; build it first (cmake --build $build)" >&2
    exit 1
  fi
done
source "$repo/bench/paired_timing.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
exponents() { tr '\r' '\n' | grep -o 'p=[0-9]*' | tail -n 12; }
if [[ $("$scanner" --mersenne-tune 39.681393494792 5 "$steps" "" | exponents) == \
      $("$port" 39.681393494792 5 "$steps" | exponents) ]]; then
  echo "== both rank the same exponents"
else
  echo "== the scanner and the port rank different exponents" >&2
fi
echo "== $steps-step sweep, scanner against the literal port, $runs runs of each in turn"
paired_timing "$runs" scanner port -- \
  "$scanner" --mersenne-tune 39.681393494792 5 "$steps" "" --threads 1 -- \
  "$port" 39.681393494792 5 "$steps"
