#!/usr/bin/env bash
# Whole-process time of one unification_report run against an empty,
# statically linked C program (int main(void) { return 0; }, built here
# with the system's C compiler), with hyperfine (apt-get install hyperfine):
# a run takes a few milliseconds, below what /usr/bin/time resolves.  Prints
# each round's median wall times and their ratio report / empty, and the
# median of those ratios (target: at most 5).
#
# Usage: bench/report_speed.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/unification_report)
# Environment: RUNS (default 100) in each of ROUNDS (default 5) rounds, CC
# (default cc).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-100}
rounds=${ROUNDS:-5}
report=$build/bin/unification_report
if [[ ! -x $report ]]; then
  echo "report_speed: $report is missing; build it first (cmake --build $build)" >&2
  exit 1
fi
if ! command -v hyperfine >/dev/null; then
  echo "report_speed: hyperfine is missing (apt-get install hyperfine)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
"${CC:-cc}" -O2 -static -o "$work/empty" "$work/empty.c"

echo "== unification_report against an empty static C program: $rounds rounds of $runs runs of each"
# The machine's speed drifts over a minute; pairing the two programs round
# by round keeps the drift out of most of the ratio.
for ((round = 1; round <= rounds; round++)); do
  hyperfine -N --warmup 20 --runs "$runs" --style none --export-json "$work/round$round.json" \
    "$report" "$work/empty"
done
# Each round's medians, in milliseconds, their ratio, and the median ratio.
python3 - "$work"/round*.json <<'EOF'
import json, statistics, sys
ratios = []
for name in sys.argv[1:]:
    report, empty = (r["median"] for r in json.load(open(name))["results"])
    ratios.append(report / empty)
    print(f"   median wall: report {report * 1e3:.2f} ms, empty {empty * 1e3:.2f} ms, "
          f"ratio report / empty {report / empty:.2f}")
print(f"   median of the rounds' ratios: {statistics.median(ratios):.2f} (target: at most 5)")
EOF
