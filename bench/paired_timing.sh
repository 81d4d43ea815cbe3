# Sourced by bench/sweep_speed.sh (whole-process timings): times two commands in turn
# (A B A B ...), so that a change in the machine's load touches both alike,
# with /usr/bin/time, and prints every pair and the medians of the wall
# and processor times and of the pair-by-pair ratios A / B.
#
#   paired_timing RUNS "label A" "label B" -- command A ... -- command B ...

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs a command with its output thrown away; prints "wall cpu" in seconds.
time_once() {
  local out
  out=$(mktemp)
  /usr/bin/time -f '%e %U %S' -o "$out" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' "$out"
  rm -f "$out"
}

paired_timing() {
  local runs=$1 label_a=$2 label_b=$3
  shift 4
  local a=() b=()
  while (($# > 0)) && [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  "${a[@]}" >/dev/null 2>&1 || true  # warm-up: page cache, dynamic loader
  "${b[@]}" >/dev/null 2>&1 || true
  local table
  table=$(mktemp)
  printf '   run  %10s wall s  %10s wall s   ratio    cpu s A    cpu s B   ratio\n' "$label_a" "$label_b"
  for ((i = 1; i <= runs; ++i)); do
    read -r wa ca <<<"$(time_once "${a[@]}")"
    read -r wb cb <<<"$(time_once "${b[@]}")"
    awk -v i="$i" -v wa="$wa" -v wb="$wb" -v ca="$ca" -v cb="$cb" 'BEGIN {
      rw = wb > 0 ? wa / wb : 0; rc = cb > 0 ? ca / cb : 0
      printf "   %3d  %17.3f  %17.3f  %6.2f  %9.3f  %9.3f  %6.2f\n", i, wa, wb, rw, ca, cb, rc
      printf "%s %s %s %s %s %s\n", wa, wb, rw, ca, cb, rc > "/dev/stderr" }' 2>>"$table"
  done
  local col
  for col in 1 2 3 4 5 6; do
    eval "m$col=\$(awk -v c=$col '{ print \$c }' \"\$table\" | median)"
  done
  printf '   median %15.3f  %17.3f  %6.2f  %9.3f  %9.3f  %6.2f\n' "$m1" "$m2" "$m3" "$m4" "$m5" "$m6"
  printf '   median ratio %s / %s: %.2f (wall), %.2f (processor time)\n' "$label_a" "$label_b" "$m3" "$m6"
  rm -f "$table"
}
