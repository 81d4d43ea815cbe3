#!/usr/bin/env bash
# Processor time (user + system, hyperfine's means) of one whole hubble_fit
# run on the 1048-supernova Pantheon table, all five models (flat LCDM, both
# editions stored and refitted), beside one whole run of
# bench/hubble_fit_reference.py, which fits flat LCDM alone to the same
# table with astropy and SciPy.  Prints both times and their ratio
# (targets: hubble_fit at most 1 s, and at least 10 times faster), and the
# reference's time for its fit alone, without Python's start and imports.
#
# Usage: bench/hubble_fit_speed.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/hubble_fit)
# Environment: RUNS (default 10) of each.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
runs=${RUNS:-10}
program=$build/bin/hubble_fit
table=$repo/data/pantheon/lcparam_full_long.txt
reference=$repo/bench/hubble_fit_reference.py
if [[ ! -x $program ]]; then
  echo "hubble_fit_speed: $program is missing; build it first (cmake --build $build)" >&2
  exit 1
fi
if ! command -v hyperfine >/dev/null; then
  echo "hubble_fit_speed: hyperfine is missing (apt-get install hyperfine)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== hubble_fit (5 models) and astropy + SciPy (flat LCDM) on $(basename "$table"), $runs runs each"
hyperfine -N --warmup 2 --runs "$runs" --style none --export-json "$work/times.json" \
  "$program $table" "/usr/bin/python3 $reference $table"
"$program" "$table" | sed -n '/^flat LCDM/p'
/usr/bin/python3 "$reference" "$table" | tee "$work/reference.txt"
python3 - "$work/times.json" "$work/reference.txt" <<'PY'
import json, re, sys
ours, theirs = (r["user"] + r["system"] for r in json.load(open(sys.argv[1]))["results"])
fit_alone = float(re.search(r"fit alone ([0-9.]+) s", open(sys.argv[2]).read()).group(1))
print(f"   processor time, whole run: hubble_fit {ours:.3f} s (target: at most 1 s), "
      f"astropy + SciPy {theirs:.3f} s")
print(f"   ratio astropy + SciPy / hubble_fit: {theirs / ours:.1f} (target: at least 10)")
print(f"   ratio of the reference's fit alone ({fit_alone:.3f} s) to the whole hubble_fit run: "
      f"{fit_alone / ours:.1f}")
PY
