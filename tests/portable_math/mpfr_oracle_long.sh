#!/usr/bin/env bash
# The MPFR comparison on 10^8 random arguments per function or more: runs
# portable_math_mpfr_oracle with successive seeds, JOBS at a time, each
# run on CHUNK arguments per function, until TOTAL per function are
# compared; prints every run's summary and the total, and exits with
# status 1 if any run found a mismatch (its whole output is kept).
#
# Usage: tests/portable_math/mpfr_oracle_long.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/portable_math_mpfr_oracle)
# Environment: TOTAL (default 100000000), CHUNK (default 10000000),
# JOBS (default the number of processors), FIRST_SEED (default 1000),
# LOG_DIR (default a new temporary folder).
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
oracle=$build/bin/portable_math_mpfr_oracle
total=${TOTAL:-100000000}
chunk=${CHUNK:-10000000}
jobs=${JOBS:-$(nproc)}
first_seed=${FIRST_SEED:-1000}
log_dir=${LOG_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/mpfr_oracle.XXXXXX")}
mkdir -p "$log_dir"

if [[ ! -x $oracle ]]; then
  echo "mpfr_oracle_long: $oracle is missing; build it first" >&2
  exit 1
fi

runs=$(((total + chunk - 1) / chunk))
echo "$runs runs of $chunk arguments per function, $jobs at a time; logs in $log_dir"
status=0
seed=$first_seed
while ((seed < first_seed + runs)); do
  pids=()
  for ((j = 0; j < jobs && seed < first_seed + runs; ++j, ++seed)); do
    "$oracle" "$chunk" "$seed" >"$log_dir/seed_$seed.txt" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
done

compared=0
mismatches=0
for log in "$log_dir"/seed_*.txt; do
  summary=$(tail -n 1 "$log")
  echo "$(basename "$log" .txt): $summary"
  read -r c _ m _ <<<"$summary"
  compared=$((compared + c))
  mismatches=$((mismatches + m))
done
echo "in all: $compared arguments (six functions), $mismatches mismatches"
if ((status != 0 || mismatches != 0)); then
  grep -h MISMATCH "$log_dir"/seed_*.txt | head -n 50
  exit 1
fi
