#!/usr/bin/env bash
# The scanner's table of known Mersenne primes and its exponent estimate on
# them: for every row of scanner/include/scanner/known_mersenne_primes.hpp up
# to a bound, mersenne_digits writes the whole expansion of 2^q - 1 (by GMP's
# radix conversion of the number, where the table's rows come from division
# by powers of 10), whose length and first 31 digits must be the row's; and
# exponent_scanner, reading that file as its anchor, prints
# "Anchor: Mq.txt (N digits)  p=q" with N = floor(q log10 2) + 1.
# Usage: known_mersenne_primes_test.sh TOOL SCANNER TABLE SCRATCH_DIR MAX_EXPONENT [EMULATOR...]
# The emulator (Wine in a Windows cross build) is put in front of the scanner.
set -u
tool=$1
scanner=$2
table=$3
scratch=$4
max_exponent=$5
shift 5
emulator=("$@")
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1

# The table's rows "q digits leading", in its order.
mapfile -t rows < <(sed -n 's/^ *{\([0-9]*\), \([0-9]*\), "\([0-9]*\)"},$/\1 \2 \3/p' "$table")

# Digits of 2^q - 1 (as many as of 2^q, which is no power of 10):
# floor(q log10 2) + 1, in integer arithmetic. log10 2 =
# 0.301029995 663981195 213738894 72..., taken as three groups of nine digits;
# the part left out moves q log10 2 by less than q * 1e-27, far too little to
# cross an integer for q < 10^9.
decimal_digits() {
  local q=$1 e9=1000000000
  local low=$((q * 213738894 / e9))
  local mid=$(((q * 663981195 + low) / e9))
  echo $(((q * 301029995 + mid) / e9 + 1))
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The formula against digit counts that every table of Mersenne primes
# lists: 2^127 - 1 has 39 digits, 2^44497 - 1 13,395, 2^136279841 - 1
# 41,024,320.
for row in "127 39" "44497 13395" "136279841 41024320"; do
  read -r q n <<<"$row"
  [[ $(decimal_digits "$q") -eq $n ]] || fail "digit count formula at q=$q gives $(decimal_digits "$q"), not $n"
done

# The table: the 52 known exponents, ascending, with the digit count of the
# formula and as many leading digits as the number has, up to 31.
[[ ${#rows[@]} -eq 52 ]] || fail "the table has ${#rows[@]} rows, expected 52"
previous=0
for row in "${rows[@]}"; do
  read -r q n leading <<<"$row"
  ((q > previous)) || fail "table: $q follows $previous"
  previous=$q
  [[ $n -eq $(decimal_digits "$q") ]] || fail "table: q=$q has $n digits, the formula gives $(decimal_digits "$q")"
  [[ ${#leading} -eq $((n < 31 ? n : 31)) ]] || fail "table: q=$q has ${#leading} leading digits"
done
read -r q _ <<<"${rows[-1]}"
[[ $q -eq 136279841 ]] || fail "table: the last exponent is $q, expected 136279841"

checked=0
for row in "${rows[@]}"; do
  read -r q n leading <<<"$row"
  ((q <= max_exponent)) || break
  anchor="M$q.txt"
  if ! "$tool" "$q" "$anchor" 2>err; then
    fail "q=$q: mersenne_digits failed: $(cat err)"
    continue
  fi
  written=$(($(wc -c <"$anchor") - 1))  # the digits and one newline
  [[ $written -eq $n ]] || fail "q=$q: the expansion has $written digits, the table $n"
  [[ $(head -c "${#leading}" "$anchor") == "$leading" ]] || fail "q=$q: the expansion begins $(head -c 31 "$anchor"), the table $leading"
  expected="Anchor: $anchor ($n digits)  p=$q"
  "${emulator[@]}" "$scanner" --mersenne-tune "$anchor" 1 1000 "" >out 2>err
  status=$?
  [[ $status -eq 0 ]] || fail "q=$q: scanner status $status"
  [[ ! -s err ]] || fail "q=$q: scanner standard error: $(cat err)"
  sed 's/\r$//' out >out.lf  # a Windows build ends its lines with CRLF
  anchor_lines=$(grep -c '^Anchor: ' out.lf)
  if [[ $anchor_lines -ne 1 ]] || ! grep -q -x -F -- "$expected" out.lf; then
    fail "q=$q: expected '$expected', got: $(grep '^Anchor: ' out.lf)"
  fi
  rm -f "$anchor"
  checked=$((checked + 1))
done
((checked > 0)) || fail "no exponent up to $max_exponent was checked"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "table rows and scanner estimate exact for all $checked known Mersenne primes up to 2^$max_exponent - 1"
