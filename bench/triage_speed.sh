#!/usr/bin/env bash
# Speed of the triage (exponent_scanner --triage) with the default depth:
#
#   1. the default scan of 2^136279841 - 1 with and without --triage (its 12
#      candidates are the anchor and 11 composite exponents, so the triage
#      adds almost nothing);
#   2. the worst case near p = 1.4e8: 12 prime exponents from 140000000 on,
#      each trial factored to the default depth of 51 bits unless a factor
#      turns up first (triage_bench); 12 survivors would be the most costly.
#   3. the points behind the scanner's estimates (docs/exponent_scanner.md,
#      Estimates): trial factoring to a fixed depth at three sizes of p, and
#      one squaring mod 2^p - 1 at p = 2^13 ... 2^27 (triage_prp_cost).
#
# Usage: bench/triage_speed.sh [BUILD_DIR [ANCHOR_FILE]]
#   BUILD_DIR    default build (needs bin/exponent_scanner, bin/triage_bench and,
#                to make a missing anchor, bin/mersenne_digits)
#   ANCHOR_FILE  default M136279841.txt in the repository's top folder
# Needs hyperfine.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
anchor=$(realpath "${2:-$repo/M136279841.txt}")
scanner=$build/bin/exponent_scanner
bench=$build/bin/triage_bench

for program in "$scanner" "$bench"; do
  if [[ ! -x $program ]]; then
    echo "triage_speed: $program is missing; build it first (cmake --build $build)" >&2
    exit 1
  fi
done
if [[ ! -f $anchor ]]; then
  "$build/bin/mersenne_digits" 136279841 "$anchor"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/triage_speed.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "== the default scan, without and with --triage"
hyperfine --warmup 2 --runs 10 \
  "$scanner --mersenne-tune $anchor" \
  "$scanner --mersenne-tune $anchor --triage"
echo
echo "== 12 prime exponents from 140000000 on, the default depth"
"$bench" 140000000 12
hyperfine --warmup 1 --runs 10 "$bench 140000000 12"
echo
echo "== the trial-factoring estimate's points: whole searches without a factor"
echo "   (ns per k = seconds / (2^B / 2p); the scanner's fit: 11.2 + 0.16 log2 p)"
for point in "23971 42" "1000003 47" "140000041 55"; do
  read -r p bits <<<"$point"
  start=$(date +%s.%N)
  "$bench" "$p" 1 "$bits"
  end=$(date +%s.%N)
  awk -v p="$p" -v b="$bits" -v s="$start" -v e="$end" 'BEGIN {
    t = e - s; k = 2 ^ b / (2 * p)
    printf "p = %d to 2^%d: %.2f s, %.1f ns per k\n", p, b, t, t / k * 1e9 }'
done
echo
echo "== the PRP estimate's points: seconds per squaring mod 2^p - 1 (GMP, one core)"
if [[ -x $build/bin/triage_prp_cost ]]; then
  "$build/bin/triage_prp_cost"
else
  echo "(triage_prp_cost not built: it needs GMP)"
fi
