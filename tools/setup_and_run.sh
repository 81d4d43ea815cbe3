#!/usr/bin/env bash
# Quick start, the main job: installs what is missing, builds everything into
# build/bin, makes the default anchor M136279841.txt in the repository root
# when it is missing, prints both validation reports and runs the exponent
# scanner with its defaults in the repository root.
# Running it again rebuilds only what changed and keeps an existing anchor.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

# The default anchor: the decimal digits of the Mersenne prime
# 2^136279841 - 1. mersenne_digits writes it whole or not at all.
anchor=M136279841.txt
if [[ ! -f $anchor ]]; then
  if [[ ! -x build/bin/mersenne_digits ]]; then
    echo "cannot make $anchor: build/bin/mersenne_digits was not built (it needs libgmp-dev)" >&2
    exit 1
  fi
  echo "=== making $anchor (2^136279841 - 1, 41,024,320 digits)"
  build/bin/mersenne_digits 136279841 "$anchor"
fi

for report in unification_report derived_exponent_report; do
  echo "=== $report"
  "build/bin/$report"
done

echo "=== exponent_scanner (defaults: anchor $anchor)"
build/bin/exponent_scanner

echo "=== hubble_fit (every shipped probe: supernovae, BAO, cosmic chronometers, Gdot/G)"
build/bin/hubble_fit
