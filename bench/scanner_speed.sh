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
# Environment: ROUNDS (default 5) rounds of RUNS (default 20) timed runs of
# each command (every round times both, so that a change in the machine's
# load between rounds touches both alike); SWEEP_STEPS (default 10000000); TMPDIR
# (where the runs write their candidate file); TIMER=shell to time with the
# shell loop even where hyperfine is installed.
# Uses hyperfine when installed, else a timing loop.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
anchor=${2:-$repo/M136279841.txt}
runs=${RUNS:-20}
rounds=${ROUNDS:-5}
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

# The scanner writes mersenne_candidates.txt in its working directory, a
# scratch directory under TMPDIR (default /tmp).  Replacing that file by
# rename costs a few milliseconds on a journalling file system that other
# processes keep busy; TMPDIR=/dev/shm measures the run without that cost.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The scanner must find the anchor's exponent exactly.
expected_line="Anchor: $anchor (41024320 digits)  p=136279841"
if ! "$scanner" --mersenne-tune "$anchor" 5 1000 | grep -xF "$expected_line" > /dev/null; then
  echo "scanner_speed: the scanner does not report: $expected_line" >&2
  exit 1
fi
echo "anchor check: 41024320 digits, p = 136279841"

cat "$anchor" > /dev/null  # into the page cache

scan_command=("$scanner" --mersenne-tune "$anchor" 5 1000)

# Median wall time in seconds of RUNS runs, output to /dev/null (used when
# hyperfine is not installed; the time of starting `date` is in every figure).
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

# One round: "cat_wall scan_wall cat_cpu scan_cpu" in seconds (medians of
# wall time; processor time, user + system, as means, or "- -" without hyperfine).
measure_round() {
  if [[ $use_hyperfine == yes ]]; then
    hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
      -n cat "cat $anchor" -n scanner "${scan_command[*]}" > /dev/null 2>&1
    awk -F, '$1 == "cat" {cw = $4; cc = $5 + $6} $1 == "scanner" {sw = $4; sc = $5 + $6}
      END {print cw, sw, cc, sc}' "$work/times.csv"
  else
    echo "$(median_of_runs cat "$anchor") $(median_of_runs "${scan_command[@]}") - -"
  fi
}

use_hyperfine=no
timer="shell loop with date"
if [[ ${TIMER:-} != shell ]] && command -v hyperfine > /dev/null; then
  use_hyperfine=yes
  timer="hyperfine $(hyperfine --version | awk '{print $2}')"
fi

echo
echo "== whole run, steps 1000, against cat; page cache warm; $rounds rounds of $runs runs each ($timer)"
echo "   candidate file written in $work ($(stat -f -c %T "$work"))"
echo "   round   cat ms  scanner ms   ratio    cpu: cat ms  scanner ms   ratio"
for ((r = 1; r <= rounds; ++r)); do
  measure_round
done | awk '
function median(a, n,    i, j, t) {  # sorts a[1..n] in place (plain awk has no sort)
  for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{
  ratios[NR] = $2 / $1
  if ($3 == "-") cpu = "           -           -       -"
  else { cpu = sprintf("%12.2f %11.2f %7.2f", $3 * 1000, $4 * 1000, $4 / $3); cpu_ratios[++k] = $4 / $3 }
  printf "   %5d %8.2f %11.2f %7.2f %s\n", NR, $1 * 1000, $2 * 1000, ratios[NR], cpu
}
END {
  m = median(ratios, NR)
  printf "   median ratio scanner / cat (wall): %.2f   (target <= 1.5; rounds from %.2f to %.2f)\n", m, ratios[1], ratios[NR]
  if (k > 0) printf "   median ratio of processor times:   %.2f\n", median(cpu_ratios, k)
}'

echo
echo "== sweep of $sweep_steps points, D index first against every point in full"
"$sweep_bench" "$sweep_steps" 3

echo
echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
