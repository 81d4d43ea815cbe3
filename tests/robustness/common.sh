# Shared by the robustness scripts (sourced by bash).
#
# Every script is called as
#   <script> CASE WORKDIR [LAUNCHER...]
# with the programs and data named by the environment that CTest sets:
#   DN_SCANNER, DN_UNIFICATION, DN_DERIVED   the built programs
#   DN_DIGITS                                mersenne_digits, where it is built
#   DN_EXPECTED                              tests/robustness/expected
#   DN_UNIFICATION_GOLDEN, DN_DERIVED_GOLDEN the reports' expected outputs
# and the optional launcher (Wine for Windows builds) in front of a program.

set -u

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed in $work"
    exit 1
  fi
  echo "ok"
  exit 0
}

# A scratch working directory of the case's own, emptied first.
fresh_workdir() {
  rm -rf "$work"
  mkdir -p "$work"
}

# An earlier run's candidate file, bytes that no run writes (CRLF, a bare CR,
# a byte that is not UTF-8, no final newline).
old_candidates() {
  printf '# an earlier run\r\np = 7    # kept\rbyte \377 end' >"$work/mersenne_candidates.txt"
  cp "$work/mersenne_candidates.txt" "$work/.old_candidates"
}

check_old_candidates_intact() {
  if [[ ! -f $work/mersenne_candidates.txt ]]; then
    fail "the earlier candidate file is gone"
  elif ! cmp -s "$work/.old_candidates" "$work/mersenne_candidates.txt"; then
    fail "the earlier candidate file was changed"
  fi
}

check_no_temporary_files() {
  local leftovers
  leftovers=$(find "$work" -maxdepth 1 -name '*.tmp' -print)
  [[ -z $leftovers ]] || fail "temporary files left behind: $leftovers"
}

# Text as the tests compare it: CRLF (text mode on Windows) becomes LF, a
# bare CR stays; the wall-clock ETA of progress updates is masked.
normalised() {
  sed -e 's/\r$//' -e 's/ETA ~ [0-9]*s/ETA ~ Ns/g' "$1"
}

# compare_stdout FILE EXPECTED: byte for byte after normalising both.
compare_stdout() {
  local actual=$1 expected=$2
  normalised "$expected" >"$work/.expected"
  # The Windows C runtime prints every NaN as "nan"; glibc prints the sign.
  if [[ -n $launcher_text ]]; then sed -i 's/-nan/nan/g' "$work/.expected"; fi
  normalised "$actual" >"$work/.actual"
  if ! cmp -s "$work/.expected" "$work/.actual"; then
    fail "$(basename "$actual") differs from $(basename "$expected"):"
    diff -a "$work/.expected" "$work/.actual" | head -n 20
  fi
}

# check_stderr FILE PATTERN...: one extended regular expression per line,
# each matching its whole line; no pattern means empty.
check_stderr() {
  local file=$1
  shift
  local -a lines=()
  mapfile -t lines < <(sed 's/\r$//' "$file")
  if (($# == 0)); then
    [[ ! -s $file ]] || { fail "unexpected standard error:"; cat "$file"; }
    return
  fi
  if ((${#lines[@]} != $#)) || [[ -n $(tail -c 1 "$file") ]]; then
    fail "standard error has ${#lines[@]} lines, expected $#:"
    cat "$file"
    return
  fi
  local i=0 pattern
  for pattern in "$@"; do
    [[ ${lines[i]} =~ ^${pattern}$ ]] || fail "standard error line $((i + 1)) does not match ^${pattern}\$: ${lines[i]}"
    i=$((i + 1))
  done
}

check_status() {
  [[ $1 == "$2" ]] || fail "exit status $1, expected $2"
}

# The program's texts, as regular expressions.
usage_pattern='usage: exponent_scanner --mersenne-tune ANCHOR \[WINDOW \[STEPS \[PLUGIN\]\]\]'

regex_quote() {
  printf '%s' "$1" | sed -e 's/[][\.*^$(){}?+|/]/\\&/g'
}

case_name=$1
work=$2
shift 2
launcher=("$@")
launcher_text="${launcher[*]}"
