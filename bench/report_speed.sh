#!/usr/bin/env bash
# Whole-process time of one unification_report run against an empty,
# statically linked C program (int main(void) { return 0; }, built here
# with the system's C compiler), with hyperfine (apt-get install hyperfine):
# a run takes a few milliseconds, below what /usr/bin/time resolves.  Prints
# hyperfine's summary, each program's median wall time and the ratio of the
# medians report / empty (target: at most 5).
#
# Usage: bench/report_speed.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/unification_report)
# Environment: RUNS (default 300), CC (default cc).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-300}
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

echo "== unification_report against an empty static C program, $runs runs of each"
hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/times.json" \
  "$report" "$work/empty"
# The medians, in milliseconds, and their ratio.
python3 - "$work/times.json" <<'EOF'
import json, sys
report, empty = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"   median wall: report {report * 1e3:.2f} ms, empty {empty * 1e3:.2f} ms, "
      f"ratio report / empty {report / empty:.2f}")
EOF
