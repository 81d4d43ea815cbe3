#!/usr/bin/env bash
# mersenne_digits run as a program: exact values, long expansions, argument
# errors (status 2) and failed writes (status 1, one line on standard error,
# the previous file left whole, no temporary file left behind).
# Usage: mersenne_digits_test.sh TOOL SCRATCH_DIR
set -u
tool=$1
scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the tool with the given arguments; sets status, and leaves standard
# output and standard error in the files out and err.
run() {
  "$tool" "$@" >out 2>err
  status=$?
}

# Checks the outcome of a failed write: status 1, nothing on standard output,
# one line on standard error starting with the given text.
expect_write_failure() {
  local what=$1 prefix=$2
  [[ $status -eq 1 ]] || fail "$what: status $status, expected 1"
  [[ ! -s out ]] || fail "$what: wrote to standard output"
  [[ $(wc -l <err) -eq 1 ]] || fail "$what: standard error is not one line: $(cat err)"
  [[ $(head -n 1 err) == "$prefix"* ]] || fail "$what: standard error '$(cat err)', expected '$prefix...'"
}

# No temporary file, under the writer's name FILE.<pid>.tmp or any other,
# is left in the scratch folder.
no_temporary_files() {
  local left
  left=$(find . -name '*.tmp' -print)
  [[ -z $left ]] || fail "$1: temporary file left behind: $left"
}

# --- exact values: 2^P - 1 and one newline, to standard output, "-" and a file.
# Mersenne numbers every reference lists: 2^31 - 1 and 2^61 - 1 are the
# Mersenne primes of 10 and 19 digits, 2^64 - 1 the largest unsigned 64-bit
# value, 2^127 - 1 the 39-digit Mersenne prime.
known_values=(
  "2 3"
  "7 127"
  "31 2147483647"
  "61 2305843009213693951"
  "64 18446744073709551615"
  "127 170141183460469231731687303715884105727"
)
for row in "${known_values[@]}"; do
  read -r p digits <<<"$row"
  printf '%s\n' "$digits" >expected
  for target in "" "-" "M$p.txt"; do
    args=("$p")
    [[ -n $target ]] && args+=("$target")
    run "${args[@]}"
    [[ $status -eq 0 ]] || fail "P=$p FILE='$target': status $status"
    [[ ! -s err ]] || fail "P=$p FILE='$target': standard error: $(cat err)"
    written=out
    [[ $target == M* ]] && written=$target
    cmp -s expected "$written" || fail "P=$p FILE='$target': wrote '$(head -c 80 "$written")', expected $digits"
  done
  no_temporary_files "P=$p"
done

# --- long expansions, where GMP converts by divide and conquer. Digit count
# floor(P log10 2) + 1, leading and trailing digits and the SHA-256 of the
# whole output (digits and newline) were computed with Python's
# arbitrary-precision int, str(2**P - 1) + "\n", and for P = 1000000 with its
# decimal module at unlimited precision. 2^44497 - 1 is a Mersenne prime.
long_values=(
  "1000 302 107150860718 205668069375 e669f61589ef963d22e0bf04dfe5621ed9bb2494d897b92bde6e543be52596b4"
  "44497 13395 854509824303 961011228671 9a472adb80dde9c0e65afcf2e294330be725ad7380a17ce32c9a7f0b6f25b421"
  "100000 30103 999002093014 389883109375 1ea3b03c42e4428b797bb9c4d09ec74621e5f0b289998d60d076e9747711a10b"
  "1000000 301030 990065622929 162747109375 8121d2b6645b3a6c35f6d34dde3c3ae3e9a4d4f15cbdb45570288ed686c32a98"
)
for row in "${long_values[@]}"; do
  read -r p count head tail sha <<<"$row"
  run "$p" "M$p.txt"
  [[ $status -eq 0 && ! -s err ]] || fail "P=$p: status $status, standard error: $(cat err)"
  size=$(wc -c <"M$p.txt")
  [[ $size -eq $((count + 1)) ]] || fail "P=$p: $size bytes, expected $count digits and a newline"
  [[ $(head -c 12 "M$p.txt") == "$head" ]] || fail "P=$p: leading digits $(head -c 12 "M$p.txt")"
  [[ $(tail -c 13 "M$p.txt" | head -c 12) == "$tail" ]] || fail "P=$p: trailing digits $(tail -c 13 "M$p.txt")"
  [[ $(sha256sum <"M$p.txt") == "$sha  -" ]] || fail "P=$p: content differs from 2^$p - 1"
done

# --- --leading N P: the digit count and the first N digits, from the values
# above (a number shorter than N digits is printed whole; 10^301 < 2^1000 - 1,
# whose count is decided by the comparison with a power of 10).
leading_values=(
  "31 2 2 1 3"
  "31 127 127 39 1701411834604692317316873037158"
  "39 127 127 39 170141183460469231731687303715884105727"
  "1000 127 127 39 170141183460469231731687303715884105727"
  "12 1000 1000 302 107150860718"
  "1 44497 44497 13395 8"
  "12 1000000 1000000 301030 990065622929"
)
for row in "${leading_values[@]}"; do
  read -r n p expected <<<"$row"
  run --leading "$n" "$p"
  [[ $status -eq 0 && ! -s err ]] || fail "--leading $n $p: status $status, standard error: $(cat err)"
  [[ $(cat out) == "$expected" ]] || fail "--leading $n $p: printed '$(cat out)', expected '$expected'"
done

# --- an existing file is replaced whole.
printf 'old anchor\n' >replaced.txt
run 7 replaced.txt
[[ $status -eq 0 && $(cat replaced.txt) == 127 ]] ||
  fail "replacing a file: status $status, content '$(cat replaced.txt)'"
no_temporary_files "replacing a file"

# --- bad arguments: the usage text on standard error, nothing written,
# status 2. P must be decimal digits only, from 2 to 4294967295 (2^32 - 1).
bad_arguments=(
  ""                                  # no argument at all
  "''"                                # empty P
  "1" "0" "-7" "+7" "' 7'" "'7 '" "7x" "0x10" "1e3" "abc"
  "4294967296"                        # 2^32, one past the largest exponent
  "18446744073709551623"              # 2^64 + 7: wraps to 7 in 64 bits
  "99999999999999999999999999999"
  "7 out.txt extra"                   # a third argument
  "7 ''"                              # empty FILE
  "--leading 31"                      # no P
  "--leading 0 7" "--leading 1001 7"  # N from 1 to 1000
  "--leading x 7" "--leading 31 1"
  "--leading 31 7 extra"
)
for case in "${bad_arguments[@]}"; do
  eval "args=($case)"
  run "${args[@]}"
  [[ $status -eq 2 ]] || fail "arguments [$case]: status $status, expected 2"
  [[ ! -s out ]] || fail "arguments [$case]: wrote to standard output"
  [[ $(head -n 1 err) == "usage: mersenne_digits P [FILE]" ]] ||
    fail "arguments [$case]: no usage line: $(cat err)"
done
[[ -z $(ls -A | grep -v -x -e out -e err -e expected -e 'M.*\.txt' -e replaced.txt) ]] ||
  fail "bad arguments created files: $(ls -A)"

# --help prints the same text on standard output, status 0; it says that one
# newline follows the digits.
run --help
[[ $status -eq 0 && ! -s err && $(head -n 1 out) == "Usage: mersenne_digits P [FILE]" ]] ||
  fail "--help: status $status"
grep -q "then one newline" out || fail "--help does not state the trailing newline"

# --- failed writes.
# A directory that does not exist: nothing is created.
run 61 missing/M61.txt
expect_write_failure "missing directory" "mersenne_digits: cannot write missing/M61.txt: "
[[ ! -e missing ]] || fail "missing directory: created something"

# The name of an existing directory: the digits cannot replace it; the
# directory and its content stay, the temporary file is removed.
mkdir -p anchor_dir && touch anchor_dir/keep
run 61 anchor_dir
expect_write_failure "directory as FILE" "mersenne_digits: cannot replace anchor_dir: "
[[ -d anchor_dir && -e anchor_dir/keep ]] || fail "directory as FILE: not left as it was"
no_temporary_files "directory as FILE"

# The file system refuses the write half way (a file size limit of 8 KiB,
# 2^100000 - 1 needs 30,104 bytes): the previous file stays whole.
printf 'previous anchor\n' >limited.txt
(
  trap '' XFSZ   # the write fails with EFBIG instead of stopping the process
  ulimit -f 8
  exec "$tool" 100000 limited.txt >out 2>err
)
status=$?
expect_write_failure "write refused half way" "mersenne_digits: cannot write limited.txt: "
[[ $(cat limited.txt) == "previous anchor" ]] || fail "write refused half way: previous file damaged"
no_temporary_files "write refused half way"

# Standard output that cannot be written: tests/robustness (output_failure.sh).

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all mersenne_digits checks passed"
