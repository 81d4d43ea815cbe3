#!/usr/bin/env bash
# The scanner's exponent estimate on the known Mersenne primes: for every
# known exponent q up to a bound, mersenne_digits writes 2^q - 1 and
# exponent_scanner, reading that file as its anchor, prints
# "Anchor: Mq.txt (N digits)  p=q" with N = floor(q log10 2) + 1.
# Usage: known_mersenne_primes_test.sh TOOL SCANNER SCRATCH_DIR MAX_EXPONENT [EMULATOR...]
# The emulator (Wine in a Windows cross build) is put in front of the scanner.
set -u
tool=$1
scanner=$2
scratch=$3
max_exponent=$4
shift 4
emulator=("$@")
rm -rf "$scratch" && mkdir -p "$scratch" && cd "$scratch" || exit 1

# Exponents of the known Mersenne primes, in ascending order.
known_exponents=(
  2 3 5 7 13 17 19 31 61 89 107 127 521 607 1279 2203 2281 3217 4253 4423
  9689 9941 11213 19937 21701 23209 44497 86243 110503 132049 216091
  756839 859433 1257787 1398269 2976221 3021377 6972593 13466917 20996011
  24036583 25964951 30402457 32582657 37156667 42643801 43112609 57885161
  74207281 77232917 82589933 136279841
)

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

checked=0
for q in "${known_exponents[@]}"; do
  ((q <= max_exponent)) || break
  anchor="M$q.txt"
  if ! "$tool" "$q" "$anchor" 2>err; then
    fail "q=$q: mersenne_digits failed: $(cat err)"
    continue
  fi
  n=$(decimal_digits "$q")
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
echo "scanner estimate exact for all $checked known Mersenne primes up to 2^$max_exponent - 1"
