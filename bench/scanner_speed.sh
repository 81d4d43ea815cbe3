#!/usr/bin/env bash
# Speed of exponent_scanner on the default anchor, 2^136279841 - 1
# (41,024,320 digits), with the file in the page cache:
#
#   1. a whole run with steps 1000 against `cat M136279841.txt > /dev/null`,
#      printed as times and their ratio (target: at most 1.5);
#   2. a 10,000,000-step sweep testing the D index first, against the same
#      sweep building every point in full (scanner_sweep_bench).
#
# It also checks that the scanner reads the anchor as 41024320 digits, p = 136279841.
#
# Usage: bench/scanner_speed.sh [BUILD_DIR [ANCHOR_FILE]]
#   BUILD_DIR    default build (needs bin/exponent_scanner, bin/scanner_sweep_bench
#                and, to make a missing anchor, bin/mersenne_digits)
#   ANCHOR_FILE  default M136279841.txt in the repository's top folder; made
#                with mersenne_digits when missing
# Environment: RUNS (default 30) timed runs of each command, SWEEP_STEPS
# (default 10000000).  Uses hyperfine when installed, else a timing loop.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
anchor=${2:-$repo/M136279841.txt}
runs=${RUNS:-30}
sweep_steps=${SWEEP_STEPS:-10000000}

scanner=$build/bin/exponent_scanner
sweep_bench=$build/bin/scanner_sweep_bench
digits_tool=$build/bin/mersenne_digits

for program in "$scanner" "$sweep_bench"; do
  if [[ ! -x $program ]]; then
    echo "scanner_speed: $program is missing; build it first (cmake --build $build)" >&2
    exit 1
  fi
done

if [[ ! -s $anchor ]]; then
  if [[ ! -x $digits_tool ]]; then
    echo "scanner_speed: the anchor $anchor is missing and $digits_tool, which makes it," >&2
    echo "scanner_speed: is not built (it needs GMP: apt-get install libgmp-dev, then rebuild)" >&2
    exit 1
  fi
  echo "making the anchor: $digits_tool 136279841 $anchor"
  "$digits_tool" 136279841 "$anchor"
fi
anchor=$(cd "$(dirname "$anchor")" && pwd)/$(basename "$anchor")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"  # the scanner writes mersenne_candidates.txt here

# The scanner must find the anchor's exponent exactly.
expected_line="Anchor: $anchor (41024320 digits)  p=136279841"
if ! "$scanner" --mersenne-tune "$anchor" 5 1000 | grep -qxF "$expected_line"; then
  echo "scanner_speed: the scanner does not report: $expected_line" >&2
  exit 1
fi
echo "anchor check: 41024320 digits, p = 136279841"

cat "$anchor" > /dev/null  # into the page cache

scan_command=("$scanner" --mersenne-tune "$anchor" 5 1000)

# Median wall time in seconds of RUNS runs, output to /dev/null.
median_of_runs() {
  local times=() start end
  for ((i = 0; i < 3; ++i)); do "$@" > /dev/null; done  # warm-up
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{t[NR] = $1} END {
    m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.6f\n", m / 1e9 }'
}

echo
echo "== whole run, steps 1000, against cat (median of $runs runs, page cache warm)"
if command -v hyperfine > /dev/null; then
  hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
    -n cat "cat $anchor" -n scanner "${scan_command[*]}" > /dev/null
  cat_time=$(awk -F, '$1 == "cat" {print $4}' "$work/times.csv")
  scan_time=$(awk -F, '$1 == "scanner" {print $4}' "$work/times.csv")
  # Processor time (user + system, means) is less disturbed than wall time
  # when other work shares the machine.
  cat_cpu=$(awk -F, '$1 == "cat" {print $5 + $6}' "$work/times.csv")
  scan_cpu=$(awk -F, '$1 == "scanner" {print $5 + $6}' "$work/times.csv")
  timer="hyperfine $(hyperfine --version | awk '{print $2}')"
else
  cat_time=$(median_of_runs cat "$anchor")
  scan_time=$(median_of_runs "${scan_command[@]}")
  timer="shell loop"
fi
awk -v c="$cat_time" -v s="$scan_time" -v t="$timer" 'BEGIN {
  printf "  cat M136279841.txt > /dev/null:      %8.2f ms wall (median)\n", c * 1000
  printf "  exponent_scanner ... 5 1000:          %8.2f ms wall (median)\n", s * 1000
  printf "  ratio scanner / cat:                  %8.2f   (target <= 1.5; timer: %s)\n", s / c, t
}'
if [[ -n ${cat_cpu:-} ]]; then
  awk -v c="$cat_cpu" -v s="$scan_cpu" 'BEGIN {
    printf "  processor time, cat / scanner:        %8.2f / %.2f ms (user + system, means)\n", c * 1000, s * 1000
    printf "  ratio of processor times:             %8.2f\n", s / c
  }'
fi

echo
echo "== sweep of $sweep_steps points, D index first against every point in full"
"$sweep_bench" "$sweep_steps" 3

echo
echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
