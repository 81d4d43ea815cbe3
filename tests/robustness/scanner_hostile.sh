#!/usr/bin/env bash
# exponent_scanner on hostile inputs: anchor files, window and steps texts,
# plug-in paths, a plug-in that throws.  One case per call (see the table
# below); each checks the exit status, standard output byte for byte,
# standard error line by line, and the candidate file: the expected new one
# after a success, the earlier one byte-identical after a failure, and never
# a temporary file left.
#
#   scanner_hostile.sh CASE WORKDIR [LAUNCHER...]
#
# Expected outputs of the runs that succeed are in expected/<case>.stdout and
# expected/<case>.candidates (see expected/reference_scan.py).
source "$(dirname "$0")/common.sh"

fresh_workdir
old_candidates

# run_scanner ARG...: the scanner in the working directory.
run_scanner() {
  (cd "$work" && "${launcher[@]}" "$DN_SCANNER" "$@" >"$work/stdout" 2>"$work/stderr")
  status=$?
}

# expect_success EXPECTED [STDERR_PATTERN]
expect_success() {
  local expected=$1
  shift
  check_status "$status" 0
  check_stderr "$work/stderr" "$@"
  compare_stdout "$work/stdout" "$DN_EXPECTED/$expected.stdout"
  if [[ -f $work/mersenne_candidates.txt ]]; then
    compare_stdout "$work/mersenne_candidates.txt" "$DN_EXPECTED/$expected.candidates"
  else
    fail "no candidate file"
  fi
  check_no_temporary_files
}

# expect_anchor_error NAME REASON_PATTERN
expect_anchor_error() {
  check_status "$status" 1
  check_stderr "$work/stderr" "exponent_scanner: anchor \"$(regex_quote "$1")\" $2" "$usage_pattern"
  compare_stdout "$work/stdout" "$DN_EXPECTED/banner_only.stdout"
  check_old_candidates_intact
  check_no_temporary_files
}

# expect_plugin_error PATTERN: a named plug-in that cannot be used stops the
# run before the anchor is read.
expect_plugin_error() {
  check_status "$status" 1
  check_stderr "$work/stderr" "exponent_scanner: $1"
  compare_stdout "$work/stdout" "$DN_EXPECTED/banner_only.stdout"
  check_old_candidates_intact
  check_no_temporary_files
}

# expect_plugin_warning PATTERN: the default name found but unusable: one
# warning line, then the built-in value's run.
expect_plugin_warning() {
  local stderr_pattern="exponent_scanner: warning: $1; the built-in D_n value is used"
  expect_success plugin_builtin "$stderr_pattern"
}

m127() { printf '127\n' >"$work/M127.txt"; }

# plugin_file SOURCE NAME: a copy under plugins/, named by a path with a
# directory part (loaded exactly as given).
plugin_file() {
  mkdir -p "$work/plugins"
  cp "$1" "$work/plugins/$2"
}

case $case_name in
# --- anchors: window 1, steps 1000 -----------------------------------------
anchor_empty)
  : >"$work/empty.txt"
  run_scanner --mersenne-tune empty.txt 1 1000 ""
  expect_anchor_error empty.txt 'names a file without digits and is not a number'
  ;;
anchor_zeros)
  # Digits whose exponent is below 2 are the no-exponent error, as a number
  # below 1.6 is.
  printf '0000000000\n' >"$work/zeros.txt"
  run_scanner --mersenne-tune zeros.txt 1 1000 ""
  check_status "$status" 1
  check_stderr "$work/stderr" "exponent_scanner: anchor \"zeros\.txt\" holds digits whose exponent p = 0 is below 2 \(they begin 0000000000\), so its window holds no exponent to scan; a Mersenne prime's digits begin with no 0"
  compare_stdout "$work/stdout" "$DN_EXPECTED/banner_only.stdout"
  check_old_candidates_intact
  check_no_temporary_files
  ;;
anchor_noise)
  # Every byte value 0..255, sixteen times: NUL, control bytes, bytes that
  # are not UTF-8, and the digits among them.
  all_bytes=""
  for ((b = 0; b < 256; ++b)); do printf -v octal '%03o' "$b"; all_bytes+="\\$octal"; done
  for ((i = 0; i < 16; ++i)); do printf "$all_bytes"; done >"$work/noise.bin"
  run_scanner --mersenne-tune noise.bin 1 1000 ""
  expect_success anchor_noise "exponent_scanner: warning: anchor \"noise\.bin\" does not hold the digits of a Mersenne prime: its estimated p = 525 is not prime, it ends in 9, where 2\^525 - 1 ends in 1, it begins 123456, where 2\^525 - 1 begins 109836; it does not look truncated"
  ;;
anchor_noise_without_digits)
  no_digits=""
  for ((b = 0; b < 256; ++b)); do
    ((b >= 48 && b <= 57)) || { printf -v octal '%03o' "$b"; no_digits+="\\$octal"; }
  done
  printf "$no_digits" >"$work/noise.bin"
  run_scanner --mersenne-tune noise.bin 1 1000 ""
  expect_anchor_error noise.bin 'names a file without digits and is not a number'
  ;;
anchor_directory)
  mkdir "$work/digits.txt"
  run_scanner --mersenne-tune digits.txt 1 1000 ""
  expect_anchor_error digits.txt '.+ and is not a number'
  ;;
anchor_fifo | anchor_fifo_closed_empty)
  # Only regular files are anchors: a FIFO is never opened, whether a writer
  # waits on it or not (the read would wait, or never end).
  mkfifo "$work/anchor.fifo"
  if [[ $case_name == anchor_fifo ]]; then
    { printf '12'; sleep 0.3; printf '7\n'; } >"$work/anchor.fifo" &
    writer=$!
  fi
  run_scanner --mersenne-tune anchor.fifo 1 1000 ""
  [[ $case_name == anchor_fifo ]] && { kill "$writer" 2>/dev/null; wait "$writer" 2>/dev/null; }
  expect_anchor_error anchor.fifo 'names a FIFO, not a regular file and is not a number'
  ;;
anchor_device)
  # A device without end: refused at once, not read forever.
  run_scanner --mersenne-tune /dev/zero 1 1000 ""
  expect_anchor_error /dev/zero 'names a device, not a regular file and is not a number'
  ;;
anchor_sparse)
  # "12", a hole that takes the file past 4 GiB, then "7": 127 in 3 digits.
  printf '12' >"$work/sparse.txt"
  truncate -s 4294967300 "$work/sparse.txt"
  printf '7\n' >>"$work/sparse.txt"
  run_scanner --mersenne-tune sparse.txt 1 1000 ""
  expect_success anchor_sparse
  rm -f "$work/sparse.txt"
  ;;
anchor_crlf)
  printf '12\r\n7\r\n' >"$work/crlf.txt"
  run_scanner --mersenne-tune crlf.txt 1 1000 ""
  expect_success anchor_crlf
  ;;
anchor_bom)
  printf '\357\273\277127\n' >"$work/bom.txt"
  run_scanner --mersenne-tune bom.txt 1 1000 ""
  expect_success anchor_bom
  ;;
anchor_ctrl_z)
  # A Ctrl-Z byte (0x1A), which ends a file read in text mode on Windows,
  # between the digits: the anchor is read in binary, to its real end.
  printf '1\x1a2\x1a7\n' >"$work/ctrl_z.txt"
  run_scanner --mersenne-tune ctrl_z.txt 1 1000 ""
  expect_success anchor_ctrl_z
  ;;
anchor_name_with_spaces)
  printf '127\n' >"$work/my anchor 127.txt"
  run_scanner --mersenne-tune "my anchor 127.txt" 1 1000 ""
  expect_success anchor_name_with_spaces
  ;;
anchor_name_with_dash)
  printf '127\n' >"$work/-127.txt"
  run_scanner --mersenne-tune -127.txt 1 1000 ""
  expect_success anchor_name_with_dash
  ;;
# --- window texts: anchor M127.txt, steps 1000 -------------------------------
window_nan) m127; run_scanner --mersenne-tune M127.txt nan 1000 ""; expect_success window_nan ;;
window_inf) m127; run_scanner --mersenne-tune M127.txt inf 1000 ""; expect_success window_inf ;;
window_minus_inf) m127; run_scanner --mersenne-tune M127.txt -inf 1000 ""; expect_success window_minus_inf ;;
window_1e308) m127; run_scanner --mersenne-tune M127.txt 1e308 1000 ""; expect_success window_1e308 ;;
window_minus_zero) m127; run_scanner --mersenne-tune M127.txt -0 1000 ""; expect_success window_minus_zero ;;
window_hex) m127; run_scanner --mersenne-tune M127.txt 0x1p3 1000 ""; expect_success window_hex ;;
window_trailing_text)
  m127
  run_scanner --mersenne-tune M127.txt "  2.5xyz" 1000 ""
  expect_success window_trailing_text \
    'exponent_scanner: warning: WINDOW "  2\.5xyz" is not a plain number: read as 2\.5, so the window is ±2\.5'
  ;;
# --- steps texts: anchor M127.txt, window 1 ----------------------------------
# ("2147483648" and "99999999999" saturate to a sweep of 2^31 - 1 points:
# see scanner_interrupt.sh.)
steps_negative) m127; run_scanner --mersenne-tune M127.txt 1 -5 ""; expect_success steps_negative ;;
steps_trailing_text)
  m127
  run_scanner --mersenne-tune M127.txt 1 " 12abc" ""
  expect_success steps_trailing_text \
    'exponent_scanner: warning: STEPS " 12abc" is not a plain whole number: read as 12, so 80000 steps are swept'
  ;;
# --- plug-ins: anchor M127.txt, window 1, steps 1000 -------------------------
plugin_text_file)
  m127
  mkdir -p "$work/plugins"
  printf 'double compute_Dn_r(int k, double r, double omega);\n' >"$work/plugins/text.so"
  run_scanner --mersenne-tune M127.txt 1 1000 plugins/text.so
  expect_plugin_error 'cannot load plug-in "plugins/text\.so": .+'
  ;;
plugin_directory)
  m127
  mkdir -p "$work/plugins/directory.so"
  run_scanner --mersenne-tune M127.txt 1 1000 plugins/directory.so
  expect_plugin_error 'cannot load plug-in "plugins/directory\.so": .+'
  ;;
plugin_missing)
  m127
  run_scanner --mersenne-tune M127.txt 1 1000 plugins/missing.so
  expect_plugin_error 'cannot load plug-in "plugins/missing\.so": .+'
  ;;
plugin_without_export)
  m127
  plugin_file "$DN_PLUGIN_NO_EXPORT" no_export.so
  run_scanner --mersenne-tune M127.txt 1 1000 plugins/no_export.so
  expect_plugin_error 'plug-in "plugins/no_export\.so" has no export compute_Dn_r: .+'
  ;;
# --- the default plug-in name (no fifth argument) ----------------------------
plugin_default_absent)
  m127
  run_scanner --mersenne-tune M127.txt 1 1000
  expect_success plugin_builtin
  ;;
plugin_default_text_file)
  m127
  printf 'not a library\n' >"$work/tvem_analog_v30.so"
  run_scanner --mersenne-tune M127.txt 1 1000
  expect_plugin_warning 'cannot load plug-in "tvem_analog_v30\.so": .+'
  ;;
plugin_default_without_export)
  m127
  cp "$DN_PLUGIN_NO_EXPORT" "$work/tvem_analog_v30.so"
  run_scanner --mersenne-tune M127.txt 1 1000
  expect_plugin_warning 'plug-in "tvem_analog_v30\.so" has no export compute_Dn_r: .+'
  ;;
plugin_nan | plugin_plus_infinity | plugin_minus_infinity | plugin_negative)
  m127
  variable=DN_$(tr '[:lower:]' '[:upper:]' <<<"$case_name")
  plugin_file "${!variable}" "$case_name.so"
  run_scanner --mersenne-tune M127.txt 1 1000 "plugins/$case_name.so"
  expect_success "$case_name"
  ;;
plugin_throws)
  # Thrown in a library with a C++ run time of its own (on Windows a static
  # one), caught by the scanner's catch-all: status 2, every old file kept.
  m127
  plugin_file "$DN_PLUGIN_THROWS" throws.so
  printf 'PRP=N/A,1,2,9697,-1,37,0\n' >"$work/w.txt"
  cp "$work/w.txt" "$work/.old_work"
  run_scanner --mersenne-tune M127.txt 1 1000 plugins/throws.so --worktodo w.txt
  check_status "$status" 2
  check_stderr "$work/stderr" "exponent_scanner: internal error: the plug-in's compute_Dn_r threw: the test plug-in fails"
  cmp -s "$work/.old_work" "$work/w.txt" || fail "the work file was changed"
  check_old_candidates_intact
  check_no_temporary_files
  ;;
# --- the work file ---------------------------------------------------------
worktodo_interrupted)
  # A run stopped by SIGTERM while it trial factors (to 2^64: days, so only
  # with --force; the refusal without it: tests/scanner): the work
  # file with its earlier entries is left byte for byte, and the temporary
  # file that held the new one is gone.
  printf 'PRP=ABCDEF0123456789ABCDEF0123456789,1,2,332192831,-1,77,0\n# mine\nTest=N/A,23971,70,0\n' \
    >"$work/w.txt"
  cp "$work/w.txt" "$work/w.before"
  (cd "$work" && exec "${launcher[@]}" "$DN_SCANNER" --mersenne-tune 21.7 3 1000 "" \
    --factor-bits 64 --force --worktodo w.txt >"$work/stdout" 2>"$work/stderr") &
  scanner=$!
  # The warning about the trial factoring's time comes just before it starts.
  for ((i = 0; i < 100; ++i)); do
    grep -q 'trial factoring to 2^64' "$work/stderr" 2>/dev/null && break
    sleep 0.1
  done
  [[ -n $(find "$work" -maxdepth 1 -name 'w.txt.*.tmp') ]] || fail "no temporary work file while running"
  kill -TERM "$scanner"
  wait "$scanner"
  status=$?
  check_status "$status" 143
  cmp -s "$work/w.txt" "$work/w.before" || fail "the work file was changed"
  rm -f "$work/w.before"
  check_no_temporary_files
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
finish
