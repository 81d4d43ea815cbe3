#!/usr/bin/env bash
# Whole-process time of one unification_report run against an empty,
# statically linked C program (int main(void) { return 0; }, built here
# with the system's C compiler), run in turn RUNS times each; prints every
# pair, the medians and the median ratio report / empty (target: at most 5).
#
# Usage: bench/report_speed.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/unification_report)
# Environment: RUNS (default 21), CC (default cc).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-21}
report=$build/bin/unification_report
if [[ ! -x $report ]]; then
  echo "report_speed: $report is missing; build it first (cmake --build $build)" >&2
  exit 1
fi
source "$repo/bench/paired_timing.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
"${CC:-cc}" -O2 -static -o "$work/empty" "$work/empty.c"

echo "== unification_report against an empty static C program, $runs runs of each in turn"
paired_timing "$runs" report empty -- "$report" -- "$work/empty"
