#!/usr/bin/env bash
# Runs every benchmark of bench/ with settings short enough for a few
# minutes in all, and writes docs/performance.md from their output: the
# machine, the date and the command above, then each benchmark's text, its
# command and what it compares.  Every figure of the page comes from this
# run; the page is written whole or not at all.
#
# Usage: bash bench/run_all.sh [BUILD_DIR [PAGE]]
#   BUILD_DIR  default build (a Release build with the benchmarks and the
#              Python package)
#   PAGE       default docs/performance.md
# Needs hyperfine, /usr/bin/time and Debian's /usr/bin/python3 with NumPy,
# SciPy and astropy; the scanner's benchmarks make the default anchor
# M136279841.txt with mersenne_digits when it is missing.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
page=${2:-$repo/docs/performance.md}
cd "$repo"
draft=$(mktemp "${TMPDIR:-/tmp}/performance.XXXXXX")
trap 'rm -f "$draft"' EXIT

if [[ $build == "$repo/build" ]]; then
  shown_build=""
else
  shown_build=" $build"
fi
started=$(date -u '+%Y-%m-%d %H:%M UTC')
processor=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
flags=$(grep -m1 '^flags' /proc/cpuinfo)
has_flag() { [[ " $flags " == *" $1 "* ]] && echo yes || echo no; }

out() { printf '%s\n' "$@" >> "$draft"; }

# A benchmark: its heading, what it measures (Markdown), the command as the
# page shows it, and the command itself (run from the repository's root).
# The output goes into the page as it is.
bench() {
  local heading=$1 text=$2 shown=$3
  shift 3
  echo "== $heading: $shown" >&2
  local output
  output=$("$@" 2>&1)
  output=${output//"$repo/"/}  # paths as from the repository's root
  out "## $heading" "" "$text" "" '```sh' "$shown" '```' "" '```text' "$output" '```' ""
}

out "# Performance" "" \
  "Made by \`bash bench/run_all.sh${shown_build}\`, which runs every benchmark below and" \
  "writes this page; every figure on it comes from that run. Run it again to" \
  "measure another machine or build: figures from other processors are in" \
  "the history of this file, never beside these. Timings are measured by" \
  "scripts and benchmark programs, never by the tests." "" \
  "| | |" "|---|---|" \
  "| measured | $started |" \
  "| processor | $processor, $(nproc) logical cores (\`nproc\`) |" \
  "| FMA, AVX2 | $(has_flag fma), $(has_flag avx2) (portable_math's quick phase takes fused multiply-adds, and the supernovae's interpolant four lanes a vector, where the processor has them) |" \
  "| load average at the start | $(cut -d' ' -f1-3 /proc/loadavg) |" \
  "| system | $(. /etc/os-release && echo "$PRETTY_NAME"), $(uname -sr) |" \
  "| compiler | $(c++ --version | head -n 1) |" \
  "" \
  "All figures hold for this processor alone. On a shared machine wall times" \
  "scatter more than processor times; each benchmark says which it prints." ""

# The main job, again: nothing to rebuild, the anchor kept (only for the
# repository's own build folder, which tools/setup_and_run.sh uses).
main_job() {
  local times
  times=$(mktemp "${TMPDIR:-/tmp}/main_job.XXXXXX")
  bash tools/setup_and_run.sh > /dev/null 2>&1
  /usr/bin/time -p -o "$times" bash tools/setup_and_run.sh > /dev/null 2>&1
  cat "$times"
  rm -f "$times"
}
if [[ $build == "$repo/build" ]]; then
  bench "The main job" \
    "A repeated run of \`tools/setup_and_run.sh\` (nothing to rebuild, the anchor kept): both reports and the scanner's default run, after one run that makes whatever is missing (the first run on a new machine also builds everything and makes the anchor)." \
    "/usr/bin/time -p bash tools/setup_and_run.sh" \
    main_job
fi

bench "portable_math against the C runtime" \
  "Calls per second of each correctly rounded function and of the runtime's, on the argument sets of \`portable_math/arguments/argument_sets.hpp\`, the best of 5 passes in processor time, with the quick phase without and with fused multiply-adds (the public functions take FMA where the processor has it), and how many arguments the quick phase leaves to the next. Ratio: the runtime's calls per second over ours, that is how many times as long ours takes." \
  "build/bin/portable_math_bench 1000000" \
  "$build/bin/portable_math_bench" 1000000

bench "hubble_fit on large inputs" \
  "Whole \`hubble_fit\` runs on a table of a million supernova rows (the shipped 1048 rows 955 times over) and on 2000 rows with a dense covariance (60 MB of text), the best of 3 runs each with \`/usr/bin/time\`: wall time, processor time and the peak resident memory." \
  "RUNS=3 bash bench/hubble_fit_large.sh" \
  env RUNS=3 bash bench/hubble_fit_large.sh "$build"

bench "A fit against astropy + SciPy" \
  "\`hubble_fit\` on the 1048 supernovae (five models) beside a whole Python run of \`bench/hubble_fit_reference.py\` (flat ΛCDM with astropy and SciPy), a comparison of process start-ups as much as of fits and labelled so, then the same flat ΛCDM fit in one process, \`dn_model.sn.fit\` against the reference, in turns." \
  "RUNS=3 ROUNDS=3 bash bench/hubble_fit_speed.sh" \
  env RUNS=3 ROUNDS=3 bash bench/hubble_fit_speed.sh "$build"

bench "The joint chi^2 in C++" \
  "Evaluations per second of the joint chi^2 over every shipped probe and of each probe alone (\`bench/joint_chi2.cpp\`), one thread, with the model evaluations each takes. \`perf record build/bin/joint_chi2 3 joint\` shows where the time goes." \
  "build/bin/joint_chi2 1" \
  "$build/bin/joint_chi2" 1

bench "The joint chi^2 against its floor" \
  "\`Likelihood::chi2\` over every shipped probe beside the same chi^2 written as the plainest tight C++ (\`bench/joint_chi2_floor.cpp\`): glibc's \`exp\`, \`sqrt\`, \`log10\` and \`cbrt\`, 24 Gauss-Legendre nodes in ln(1 + z) on one panel up to the data's largest redshift and the 7 BAO redshifts, one integration matrix made once, the Cholesky factors and column-wise forward substitution; the product's and the floor's ns a call, medians of the rounds, the sides in turns, pinned to one core, and their largest relative difference in chi^2 (the run fails beyond 1e-9). The floor's values depend on the other redshifts (its panel ends at the largest): it measures the speed within reach. Its agreement is bounded by chi^2 = A - B^2/E itself, A and B^2/E being some 10^5 times chi^2." \
  "taskset -c 0 build/bin/joint_chi2_floor 7 300" \
  taskset -c 0 "$build/bin/joint_chi2_floor" 7 300

bench "chi^2 from Python" \
  "chi^2 evaluations per second of \`dn_model.sn.chi2\` and of the joint likelihood beside NumPy + SciPy, NumPy alone and astropy on the same work, each comparison in one process, its rows in turns, and what the binding adds to a call of the joint chi^2 (one call less the same rows evaluated in C++ alone in the same process, goal 0.3 µs, and less a row of a batch of 96 in one thread) (see [python.md](python.md#speed-of-the-likelihood) for what each row computes)." \
  "PYTHONPATH=build/python /usr/bin/python3 bench/python_likelihood.py 1 3" \
  env PYTHONPATH="$build/python" /usr/bin/python3 bench/python_likelihood.py 1 3

bench "Distances of many redshifts, from Python" \
  "The editions' \`distance_moduli\` on 10^6 redshifts in [0.001, 2.5], sorted and shuffled, against astropy's \`FlatLambdaCDM(H0=70, Om0=0.3).distmod\` on the same array (the cosmology built once), the calls in turns, the best of 3; then \`distance_modulus\` against \`distance_moduli\` on the same 1000 redshifts." \
  "PYTHONPATH=build/python /usr/bin/python3 bench/distance_speed.py 1000000 3" \
  env PYTHONPATH="$build/python" /usr/bin/python3 bench/distance_speed.py 1000000 3

bench "Distances per node, in C++" \
  "Nodes per second of \`c_z / H_z\`, of the c/H inside \`luminosity_distance\`, of \`Rates::c_over_H\`, of \`H_z\` and of \`Rates::H\` over 10^6 nodes in [0, 2.5), each the best of 5 passes in processor time; then the array path on 10^6 redshifts and against \`distance_modulus\` on 2000 of them (\`bench/distance_speed.cpp\`)." \
  "build/bin/distance_speed" \
  "$build/bin/distance_speed"

bench "A report run" \
  "\`unification_report\` against an empty statically linked C program with hyperfine (a run takes a few milliseconds, below what \`/usr/bin/time\` resolves): each round's medians, their ratio and the median of the ratios (target: at most 5)." \
  "ROUNDS=3 RUNS=50 bash bench/report_speed.sh" \
  env ROUNDS=3 RUNS=50 bash bench/report_speed.sh "$build"

bench "A scanner run against reading its anchor" \
  "A whole scanner run with steps 1000 against \`cat M136279841.txt > /dev/null\`, both with the file in the page cache (hyperfine: median wall and processor times and their ratios; target: at most 1.5), and a 10,000,000-step sweep that tests each point's D index first against the same sweep building every point in full, with a check that both leave bit-identical candidate lists." \
  "ROUNDS=3 RUNS=10 bash bench/scanner_speed.sh" \
  env ROUNDS=3 RUNS=10 bash bench/scanner_speed.sh "$build"

bench "The sweep against a literal port" \
  "Whole processes in turn: the 10,000,000-step sweep of \`exponent_scanner\` against \`literal_sweep\` (\`bench/literal_sweep.cpp\`), a literal port that builds every point in full with the C runtime's functions; both rank the same exponents." \
  "RUNS=3 bash bench/sweep_speed.sh" \
  env RUNS=3 bash bench/sweep_speed.sh "$build"

bench "The triage" \
  "The default scan with and without \`--triage\`, the triage's worst case near p = 1.4e8 (the 12 prime exponents from 140000000 on, each trial factored to the default depth unless a factor turns up first), and the costs behind the scanner's estimates ([exponent_scanner.md](exponent_scanner.md))." \
  "bash bench/triage_speed.sh" \
  bash bench/triage_speed.sh "$build"

bench "Posterior sampling in process pools" \
  "The same \`dn-posterior\` run (first edition, beta and gamma, 64 walkers) serially and in local process pools, in one process, the rows in turns, the chains checked equal: with the shipped probes alone, whose chi^2 costs less than a message between processes, and with a slow pure-Python probe added, which a pool shares out ([posterior.md](posterior.md#parallel-pools))." \
  "PYTHONPATH=build/python /usr/bin/python3 bench/posterior_pool.py 20 2 0,2,4 64" \
  env PYTHONPATH="$build/python" /usr/bin/python3 bench/posterior_pool.py 20 2 0,2,4 64

chmod 644 "$draft"
mv "$draft" "$page"
trap - EXIT
echo "wrote $page" >&2
