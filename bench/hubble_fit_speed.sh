#!/usr/bin/env bash
# hubble_fit on the 1048-supernova Pantheon table against a lean astropy +
# SciPy fit of flat LCDM (bench/hubble_fit_reference.py), two ways:
#
#  1. whole processes (hyperfine, processor time user + system): one
#     hubble_fit run, all five models (flat LCDM, both editions stored and
#     refitted), against one Python run of the reference; the Python run is
#     mostly the interpreter's start and imports, so this figure compares
#     process start-ups as much as fits, and is labelled so;
#  2. in one process: dn_model.sn.fit of flat LCDM against the reference's
#     fit on the same rows, in turns, the best of ROUNDS each: the same work.
#
# Usage: bench/hubble_fit_speed.sh [BUILD_DIR]
#   BUILD_DIR  default build (needs bin/hubble_fit and python/dn_model)
# Environment: RUNS (default 10) whole runs of each, ROUNDS (default 5).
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

echo "== whole processes: hubble_fit (5 models) and Python + astropy + SciPy (flat LCDM), $runs runs each"
hyperfine -N --warmup 2 --runs "$runs" --style none --export-json "$work/times.json" \
  "$program $table" "/usr/bin/python3 $reference $table"
"$program" "$table" | sed -n '/^flat LCDM/p'
/usr/bin/python3 "$reference" "$table" | tee "$work/reference.txt"
python3 - "$work/times.json" "$work/reference.txt" <<'PY'
import json, re, sys
ours, theirs = (r["user"] + r["system"] for r in json.load(open(sys.argv[1]))["results"])
fit_alone = float(re.search(r"fit alone ([0-9.]+) s", open(sys.argv[2]).read()).group(1))
print(f"   processor time of a whole process (start-up and imports included): "
      f"hubble_fit {ours:.3f} s, Python + astropy + SciPy {theirs:.3f} s, ratio {theirs / ours:.1f}")
print(f"   the reference's fit alone ({fit_alone:.3f} s) against the whole hubble_fit run "
      f"(five models): {fit_alone / ours:.1f}")
PY
echo "== in one process: the same fit (flat LCDM, Om free) by dn_model.sn.fit and by astropy + SciPy"
PYTHONPATH=$build/python /usr/bin/python3 "$reference" "$table" --in-process
