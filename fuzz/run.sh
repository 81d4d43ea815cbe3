#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, address and undefined-behaviour
# sanitizers) and runs each for SECONDS seconds on a scratch copy of its seed
# corpus, so the repository is not modified.
#
#   bash fuzz/run.sh SECONDS [HARNESS...]
#
# With no harness named, all of them run one after the other.  Exits non-zero
# when a harness finds anything (a crash, a sanitizer report, a failed check,
# a time-out or running out of memory); the input that caused it is kept in
# build-fuzz/findings/<harness>/ and the end of the harness's log is printed.
# DN_FUZZ_BUILD_DIR chooses another build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [HARNESS...]" >&2
  exit 2
fi
seconds=$1
shift

all=(anchor_reader_fuzzer command_line_fuzzer lattice_fuzzer offer_candidate_fuzzer dn_model_fuzzer
     dataset_reader_fuzzer probe_reader_fuzzer work_file_fuzzer)
if [[ $# -gt 0 ]]; then harnesses=("$@"); else harnesses=("${all[@]}"); fi

compiler=$(command -v clang++-14 || command -v clang++ || true)
if [[ -z $compiler ]]; then
  echo "fuzz/run.sh: clang++ not found (Debian: clang-14 and libclang-rt-14-dev)" >&2
  exit 2
fi

build=${DN_FUZZ_BUILD_DIR:-build-fuzz}
echo "=== fuzz: configure and build ($build)"
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target "${harnesses[@]}"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/dn-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

status=0
for harness in "${harnesses[@]}"; do
  corpus="$scratch/$harness"
  findings="$build/findings/$harness"
  mkdir -p "$corpus" "$findings"
  cp fuzz/corpus/"$harness"/* "$corpus"/
  log="$scratch/$harness.log"
  echo "=== fuzz: $harness for ${seconds}s"
  if ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     "$build/bin/$harness" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$harness: ${executions:-?} executions, no finding"
  else
    echo "$harness: FINDING (input kept in $findings/)"
    tail -n 60 "$log"
    status=1
  fi
done
exit $status
