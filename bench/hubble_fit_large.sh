#!/usr/bin/env bash
# hubble_fit on large inputs, whole runs measured by /usr/bin/time -v (wall
# time, processor time, peak resident memory), the best of RUNS each:
#
#  1. a table of 1,000,840 supernova rows: the shipped 1048 rows of
#     lcparam_full_long.txt 955 times over (goals: under 200 MB, under 1 s);
#  2. a dense covariance of N = 2000 rows: the shipped rows 1 to 1048 and 1
#     to 952 again, with the covariance 0.0004 exp(-|z_i - z_j| / 0.2)
#     written with 9 significant digits, 60 MB of text (goal: under 0.3 s).
#
# The inputs are made in a temporary folder.
#
# Usage: bench/hubble_fit_large.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/hubble_fit)
# Environment: RUNS (default 3), TMPDIR (where the inputs are made).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/hubble_fit_large.XXXXXX")
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$repo/data/pantheon/lcparam_full_long.txt" "$work" <<'EOF'
import math
import sys

source, work = sys.argv[1], sys.argv[2]
header, *rows = open(source).read().splitlines(keepends=True)
with open(work + "/million.txt", "w") as out:
    out.write(header)
    for _ in range(955):
        out.writelines(rows)
dense = (rows + rows)[:2000]
with open(work + "/dense.txt", "w") as out:
    out.write(header)
    out.writelines(dense)
z = [float(row.split()[1]) for row in dense]
with open(work + "/dense_cov.txt", "w") as out:
    out.write("2000\n")
    for a in z:
        out.write(" ".join("%.8e" % (0.0004 * math.exp(-abs(a - b) / 0.2)) for b in z) + "\n")
EOF

# "WALL USER+SYS PEAK_KB" of the best (least wall time) of RUNS runs.
best_of() {
  local best="" line wall
  for ((i = 0; i < runs; ++i)); do
    line=$( { /usr/bin/time -f "%e %U %S %M" "$@" > /dev/null; } 2>&1 | tail -n 1)
    wall=${line%% *}
    if [[ -z $best ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      best=$line
    fi
  done
  echo "$best"
}

report() {
  local label=$1 goal=$2
  shift 2
  read -r wall user system peak <<<"$(best_of "$@")"
  printf '  %-40s %8.2f s wall %8.2f s processor %9.1f MB peak   %s\n' "$label" "$wall" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$goal"
}

echo "whole runs, the best of $runs each (/usr/bin/time: wall, user + system, maximum resident set)"
echo "1,000,840 supernova rows ($(du -m "$work/million.txt" | cut -f1) MB of text):"
report "hubble_fit million.txt" "(goals: 200 MB, 1 s)" "$build/bin/hubble_fit" "$work/million.txt"
echo "dense covariance, N = 2000 ($(du -m "$work/dense_cov.txt" | cut -f1) MB of text):"
report "hubble_fit dense.txt dense_cov.txt" "(goal: 0.3 s)" \
  "$build/bin/hubble_fit" "$work/dense.txt" "$work/dense_cov.txt"
