#!/usr/bin/env bash
# --help, -h and --version of every program.
#
#   help_version.sh CASE WORKDIR [LAUNCHER...]
#
# CASE is <program>_<check> with <program> one of unification, derived,
# scanner, digits, hubble and <check> one of
#   help       --help and -h print the same help (usage, options, files, exit
#              status) with status 0, and read or write nothing: the working
#              directory, which holds an anchor under the scanner's default
#              name and an earlier candidate file, stays byte for byte
#   version    --version prints "<program> <project version>", status 0
#   full       both on /dev/full: status 1, one line on standard error
#   not_asked  near misses (--HELP, -help, --help=1, help, -H, --versions) and
#              requests after the first argument are no requests: a report
#              prints its usual bytes (with one warning line for a near miss
#              that starts with '-'), the scanner runs its defaults
# Besides common.sh's variables: DN_MERSENNE_DIGITS (the tool, when built)
# and DN_VERSION (the project version).
source "$(dirname "$0")/../robustness/common.sh"

program_key=${case_name%%_*}
check=${case_name#*_}
case $program_key in
unification) program=$DN_UNIFICATION name=unification_report ;;
derived) program=$DN_DERIVED name=derived_exponent_report ;;
scanner) program=$DN_SCANNER name=exponent_scanner ;;
digits) program=$DN_MERSENNE_DIGITS name=mersenne_digits ;;
hubble) program=$DN_HUBBLE name=hubble_fit ;;
*) fail "unknown program in $case_name"; finish ;;
esac

fresh_workdir
printf '127\n' >"$work/M136279841.txt"
old_candidates
cd "$work" || exit 1
mkdir .runs  # the runs' own output, outside the snapshots below

# Every file of the working directory with its content.
snapshot() { find . -path ./.runs -prune -o -type f -print0 | sort -z | xargs -0 sha256sum; }
snapshot >.runs/before

# run NAME ARG...: the program's standard output and error in .runs/NAME.out
# and .runs/NAME.err, its status in $status.
run() {
  local tag=$1
  shift
  "${launcher[@]}" "$program" "$@" >".runs/$tag.out" 2>".runs/$tag.err"
  status=$?
}

check_nothing_touched() {
  snapshot >.runs/after
  cmp -s .runs/before .runs/after || { fail "$1 changed the working directory:"; diff .runs/before .runs/after; }
}

case $check in
help)
  run help --help
  check_status "$status" 0
  check_stderr .runs/help.err
  normalised .runs/help.out >.runs/help.text
  [[ $(head -n 1 .runs/help.text) == "Usage: $name "* ]] || fail "--help does not begin with 'Usage: $name'"
  for heading in "Options:" "Files:" "Exit status:"; do
    grep -qx "$heading" .runs/help.text || fail "--help has no '$heading' section"
  done
  grep -q -- "--version" .runs/help.text || fail "--help does not mention --version"
  run short -h
  check_status "$status" 0
  check_stderr .runs/short.err
  cmp -s .runs/help.out .runs/short.out || fail "-h and --help print different texts"
  check_nothing_touched "--help or -h"
  ;;
version)
  run version --version
  check_status "$status" 0
  check_stderr .runs/version.err
  [[ $(normalised .runs/version.out) == "$name $DN_VERSION" && $(wc -l <.runs/version.out) == 1 ]] ||
    fail "--version printed '$(cat .runs/version.out)', expected '$name $DN_VERSION'"
  check_nothing_touched "--version"
  ;;
full)
  for request in --help --version; do
    "${launcher[@]}" "$program" "$request" >/dev/full 2>.runs/full.err
    status=$?
    check_status "$status" 1
    check_stderr .runs/full.err "$name: cannot write standard output: .+"
  done
  check_nothing_touched "a failed --help or --version"
  ;;
not_asked)
  case $program_key in
  unification | derived)
    golden=$DN_UNIFICATION_GOLDEN
    [[ $program_key == derived ]] && golden=$DN_DERIVED_GOLDEN
    for args in --HELP -help --help=1 help -H --versions "extra --help" "extra --version"; do
      read -r -a argv <<<"$args"
      run report "${argv[@]}"
      check_status "$status" 0
      if [[ $args == -* ]]; then
        check_stderr .runs/report.err "$name: warning: unknown option $(regex_quote "$args") ignored"
      else
        check_stderr .runs/report.err
      fi
      compare_stdout .runs/report.out "$golden"
    done
    ;;
  scanner)
    # The defaults' run spelled out, on the anchor 127 under the default name
    # (the plug-in left at its default name: named on the command line, a
    # missing plug-in would be an error).
    run spelled --mersenne-tune M136279841.txt 5 80000
    check_status "$status" 0
    cp mersenne_candidates.txt .runs/spelled.candidates
    # An option-looking near miss gets one warning line naming it; "help"
    # looks like no option and gets none.
    default_scan='the default scan runs instead \(anchor M136279841\.txt, window 5, 80000 steps\)'
    for args in --HELP -help --help=1 help -H --versions "extra --help"; do
      read -r -a argv <<<"$args"
      rm mersenne_candidates.txt
      run default "${argv[@]}"
      check_status "$status" 0
      case $args in
      help) check_stderr .runs/default.err ;;
      "extra --help")
        check_stderr .runs/default.err \
          "exponent_scanner: warning: \"--help\" counts only as the first argument; $default_scan"
        ;;
      *) check_stderr .runs/default.err "exponent_scanner: warning: unknown option \"$args\"; $default_scan" ;;
      esac
      compare_stdout .runs/default.out .runs/spelled.out
      cmp -s mersenne_candidates.txt .runs/spelled.candidates ||
        fail "[$args]: the candidate file differs from the defaults' run"
    done
    ;;
  *) fail "no near misses for $program_key" ;;
  esac
  ;;
*) fail "unknown check in $case_name" ;;
esac
finish
