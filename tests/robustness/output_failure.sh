#!/usr/bin/env bash
# Standard output that cannot be written, for every program.
#
#   output_failure.sh PROGRAM_MODE WORKDIR [LAUNCHER...]
#
# PROGRAM is unification, derived, scanner (which runs on the anchor 127 with
# an earlier candidate file in place) or digits (mersenne_digits 61 to
# standard output); MODE is one of
#   full          standard output on /dev/full
#   closed        standard output closed (>&-)
#   pipe_default  a pipe whose reader has gone, SIGPIPE at its default
#   pipe_ignored  the same with SIGPIPE ignored, so the write fails with EPIPE
#   head          piped into `head -c 10`, which leaves after ten bytes
# A write that fails gives exit status 1 and one line on standard error; a
# program killed by SIGPIPE ends quietly (status 128 + 13).  The scanner stops
# before its sweep and leaves the earlier candidate file as it was.
source "$(dirname "$0")/common.sh"

program_key=${case_name%%_*}
mode=${case_name#*_}
args=()
case $program_key in
unification) program=$DN_UNIFICATION name=unification_report golden=$DN_UNIFICATION_GOLDEN ;;
derived) program=$DN_DERIVED name=derived_exponent_report golden=$DN_DERIVED_GOLDEN ;;
scanner)
  program=$DN_SCANNER name=exponent_scanner golden=$DN_EXPECTED/banner_only.stdout
  args=(--mersenne-tune M127.txt 1 1000 "")
  ;;
digits)
  program=$DN_DIGITS name=mersenne_digits golden=$work/.digits
  args=(61)
  ;;
*) fail "unknown program in $case_name"; finish ;;
esac

fresh_workdir
if [[ $program_key == digits ]]; then
  printf '2305843009213693951\n' >"$golden"  # 2^61 - 1
fi
if [[ $program_key == scanner ]]; then
  printf '127\n' >"$work/M127.txt"
  old_candidates
fi
cd "$work" || exit 1
command=("${launcher[@]}" "$program" "${args[@]}")
failure_line="$name: cannot write standard output: .+"

# A pipe with no reader left: a FIFO opened for reading and writing (so the
# next open does not block), a writing end for the program, then the
# reading end closed.
dead_pipe() {
  mkfifo "$work/pipe"
  exec 7<>"$work/pipe"
  exec 8>"$work/pipe"
  exec 7<&-
}

case $mode in
full)
  "${command[@]}" >/dev/full 2>"$work/stderr"
  status=$?
  check_status "$status" 1
  check_stderr "$work/stderr" "$failure_line"
  ;;
closed)
  "${command[@]}" >&- 2>"$work/stderr"
  status=$?
  check_status "$status" 1
  check_stderr "$work/stderr" "$failure_line"
  ;;
pipe_default)
  dead_pipe
  env --default-signal=PIPE "${command[@]}" >&8 2>"$work/stderr"
  status=$?
  exec 8>&-
  check_status "$status" 141
  check_stderr "$work/stderr"
  ;;
pipe_ignored)
  dead_pipe
  env --ignore-signal=PIPE "${command[@]}" >&8 2>"$work/stderr"
  status=$?
  exec 8>&-
  check_status "$status" 1
  check_stderr "$work/stderr" "$name: cannot write standard output: Broken pipe"
  ;;
head)
  # Whether the program still writes after head has left is a race: the
  # whole output may fit into the pipe first.  Every outcome must be clean.
  "${command[@]}" 2>"$work/stderr" | head -c 10 >"$work/head"
  status=${PIPESTATUS[0]}
  head -c 10 "$golden" >"$work/.first_bytes"
  cmp -s "$work/head" "$work/.first_bytes" || fail "head read $(od -c "$work/head" | head -n 2)"
  case $status in
  0 | 141) check_stderr "$work/stderr" ;;
  1) check_stderr "$work/stderr" "$failure_line" ;;
  *) fail "exit status $status" ;;
  esac
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac

if [[ $program_key == scanner && $mode != head ]]; then
  check_old_candidates_intact
  check_no_temporary_files
fi
finish
