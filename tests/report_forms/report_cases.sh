#!/usr/bin/env bash
# --json and --plot of both reports.
#
#   report_cases.sh CASE WORKDIR [LAUNCHER...]
#
# CASE is <report>_<check>, <report> one of unification, derived, and
# <check> one of
#   json        --json is one JSON document whose every value, printed with
#               the text report's own format, gives the text report's digits
#               (check_json.py); with --plot beside it the same document and
#               the golden figure
#   figure      --plot FILE prints the text report byte for byte and writes
#               FILE identical to the golden figure, leaving no temporary file
#   render      the written figure rendered to PNG by rsvg-convert is not
#               blank and shows the colours of its points and curves
#               (check_png.py); skipped (status 77) without rsvg-convert
#   bad_plot    --plot without a file name, into a missing folder, over a
#               folder, and with a name too long for its temporary file: one
#               line on standard error, status 1, the text report in full, an
#               earlier file at the path untouched, no temporary file left
#   json_full   --json with standard output on /dev/full: status 1, one line
#   mistyped    a table of mistyped command lines: an unknown option ignored
#               with a warning, --plot followed by an option or by nothing an
#               error, a figure name without .svg a warning; standard output
#               as without the mistake, and no file made from an option
# Besides common.sh's variables: DN_UNIFICATION_FIGURE, DN_DERIVED_FIGURE
# (the golden figures) and DN_FORMS_TESTS (this folder, for the checkers).
source "$(dirname "$0")/../robustness/common.sh"

report_key=${case_name%%_*}
check=${case_name#*_}
case $report_key in
unification)
  program=$DN_UNIFICATION name=unification_report golden=$DN_UNIFICATION_GOLDEN
  figure=$DN_UNIFICATION_FIGURE
  # data and curve, model, and the grades PERFECT and EXCELLENT; the
  # evolution of c
  colours=("#222222" "#0072B2" "#009E73" "#E69F00")
  ;;
derived)
  program=$DN_DERIVED name=derived_exponent_report golden=$DN_DERIVED_GOLDEN
  figure=$DN_DERIVED_FIGURE
  colours=("#222222" "#0072B2" "#009E73")  # data, model, PERFECT
  ;;
*) fail "unknown report in $case_name"; finish ;;
esac

fresh_workdir
cd "$work" || exit 1

# run NAME ARG...: standard output and error in NAME.out and NAME.err, the
# status in $status.
run() {
  local tag=$1
  shift
  "${launcher[@]}" "$program" "$@" >"$tag.out" 2>"$tag.err"
  status=$?
}

check_figure() {
  if [[ ! -f $1 ]]; then
    fail "no figure $1"
  elif ! cmp -s "$1" "$figure"; then
    fail "$1 differs from $(basename "$figure")"
  fi
}

# An earlier file at the path, bytes no run writes.
earlier_file() {
  printf 'an earlier file\r\n\377' >"$1"
  cp "$1" earlier.bytes
}

# bad_plot_case TAG EXPECTED_STDERR ARG...
bad_plot_case() {
  local tag=$1 pattern=$2
  shift 2
  run "$tag" "$@"
  check_status "$status" 1
  check_stderr "$tag.err" "$pattern"
  compare_stdout "$tag.out" "$golden"
  check_no_temporary_files
}

case $check in
json)
  run text
  run json --json
  check_status "$status" 0
  check_stderr json.err
  python3 "$DN_FORMS_TESTS/check_json.py" "$name" json.out text.out || fail "check_json.py"
  run both --plot both.svg --json
  check_status "$status" 0
  check_stderr both.err
  cmp -s json.out both.out || fail "--json with --plot writes another document"
  check_figure both.svg
  ;;
figure)
  run text --plot figure.svg
  check_status "$status" 0
  check_stderr text.err
  compare_stdout text.out "$golden"
  check_figure figure.svg
  check_no_temporary_files
  ;;
render)
  if ! command -v rsvg-convert >/dev/null; then
    echo "rsvg-convert not installed (Debian: librsvg2-bin): skipped"
    exit 77
  fi
  run text --plot figure.svg
  check_status "$status" 0
  rsvg-convert figure.svg -o figure.png || fail "rsvg-convert"
  python3 "$DN_FORMS_TESTS/check_png.py" figure.svg figure.png "${colours[@]}" || fail "check_png.py"
  ;;
bad_plot)
  bad_plot_case no_name "$name: --plot needs a file name" --plot
  bad_plot_case no_name_last "$name: --plot needs a file name" extra --plot
  bad_plot_case missing_folder "$name: cannot write missing/figure\\.svg: .+" --plot missing/figure.svg
  mkdir folder.svg
  bad_plot_case over_folder "$name: cannot write folder\\.svg: .+" --plot folder.svg
  [[ -d folder.svg ]] || fail "the folder at the figure's path is gone"
  # 251 characters: a file of its own, but ".<pid>.tmp" makes it too long.
  long=$(printf 'f%.0s' {1..247}).svg
  earlier_file "$long"
  bad_plot_case long_name "$name: cannot write $long: .+" --plot "$long"
  cmp -s "$long" earlier.bytes || fail "the earlier file at the figure's path changed"
  ;;
mistyped)
  run text
  run json --json
  # TAG STATUS STDOUT(text or json) ARGS... -- STDERR_PATTERN...
  while IFS='|' read -r tag expected_status expected_out args patterns; do
    read -ra arg_list <<<"$args"
    read -ra pattern_list <<<"$patterns"
    for i in "${!pattern_list[@]}"; do pattern_list[i]=${pattern_list[i]//_/ }; done
    run "$tag" "${arg_list[@]}"
    check_status "$status" "$expected_status"
    check_stderr "$tag.err" "${pattern_list[@]/#/$name: }"
    cmp -s <(sed 's/\r$//' "$tag.out") <(sed 's/\r$//' "$expected_out.out") ||
      fail "$tag: standard output differs from the run without the mistake"
  done <<'CASES'
unknown_option|0|text|--jsn|warning:_unknown_option_--jsn_ignored
unknown_options|0|json|-v --json --JSON|warning:_unknown_option_-v_ignored warning:_unknown_option_--JSON_ignored
requests_elsewhere|0|text|extra --help -h --version|
plot_then_option|1|json|--plot --json|--plot_needs_a_file_name
plot_then_unknown|1|text|--plot -o figure.svg|warning:_unknown_option_-o_ignored --plot_needs_a_file_name
plot_last|1|text|extra --plot|--plot_needs_a_file_name
plot_png|0|text|--plot figure.png|warning:_figure\.png_will_hold_an_SVG_figure_whatever_its_name_says
plot_upper_case|0|text|--plot upper.SVG|
CASES
  [[ ! -e --json && ! -e -o && ! -e figure.svg ]] || fail "a file was named after an option"
  check_figure figure.png
  check_figure upper.SVG
  check_no_temporary_files
  ;;
json_full)
  "${launcher[@]}" "$program" --json >/dev/full 2>full.err
  check_status "$?" 1
  check_stderr full.err "$name: cannot write standard output: .+"
  ;;
*) fail "unknown check in $case_name" ;;
esac
finish
