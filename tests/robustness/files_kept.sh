#!/usr/bin/env bash
# A user's files are never overwritten, and a work file keeps every line:
# the scanner's --worktodo file under a closed standard output, concurrent
# runs, a tester changing it meanwhile, links, modes, a full disk; outputs
# that name an input or each other in every program; the anchor and window
# limits; the work file's line forms; the messages.  POSIX only.
#
#   files_kept.sh CASE WORKDIR
source "$(dirname "$0")/common.sh"

fresh_workdir
old_candidates

# Two assignments of a tester, a comment and a section: what must survive.
old_work_file() {
  printf '[Worker #1]\nPRP=N/A,1,2,9697,-1,37,0\n# mine\nTest=86243,60,0\n' >"$work/${1:-w.txt}"
  cp "$work/${1:-w.txt}" "$work/.old_work"
}

check_work_file_intact() {
  cmp -s "$work/.old_work" "$work/${1:-w.txt}" || fail "the work file was changed"
}

# Each line of the old work file still there, in its order, at the start.
check_old_lines_first() {
  local file=$work/${1:-w.txt}
  cmp -s "$work/.old_work" <(head -c "$(stat -c %s "$work/.old_work")" "$file") ||
    fail "the work file lost or changed its old lines"
}

scan() {
  (cd "$work" && "$DN_SCANNER" "$@" >"$work/stdout" 2>"$work/stderr")
  status=$?
}

# The anchors and their survivors at --factor-bits 32, window 3, 1000 steps
# (below the largest known exponent, so handed out with --below-frontier).
first_run=(--factor-bits 32 --below-frontier --mersenne-tune 21.7 3 1000 "")
first_lines=('PRP=1,2,23971,-1,32,2' 'PRP=1,2,23627,-1,32,2')
second_run=(--factor-bits 32 --below-frontier --mersenne-tune 23.1 3 1000 "")
second_lines=('PRP=1,2,46679,-1,32,2' 'PRP=1,2,46747,-1,32,2' 'PRP=1,2,46477,-1,32,2'
  'PRP=1,2,45943,-1,32,2')

check_has_line() {
  grep -qxF -- "$2" "$work/$1" || fail "$1 lacks the line $2"
}

# A full file system of 64 KiB in a mount namespace of the test's own.
on_full_disk() {
  unshare -m bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" && shift && "$@"' _ "$work" "$@"
}

case $case_name in
closed_stdout_worktodo)
  # The work file's temporary once took descriptor 1 and received the text.
  old_work_file
  (cd "$work" && "$DN_SCANNER" "${first_run[@]}" --worktodo w.txt >&- 2>"$work/stderr")
  status=$?
  check_status "$status" 1
  check_stderr "$work/stderr" "exponent_scanner: cannot write standard output: Bad file descriptor"
  check_work_file_intact
  check_old_candidates_intact
  check_no_temporary_files
  ;;
concurrent_scans)
  # Two scans at once on one work file, 40 times: both sets of lines stay.
  for ((round = 0; round < 40; ++round)); do
    old_work_file
    (cd "$work" && "$DN_SCANNER" "${first_run[@]}" --worktodo w.txt >out1 2>&1) &
    one=$!
    (cd "$work" && "$DN_SCANNER" "${second_run[@]}" --worktodo w.txt >out2 2>&1) &
    two=$!
    wait "$one" || fail "round $round: the first scan failed"
    wait "$two" || fail "round $round: the second scan failed"
    check_old_lines_first
    for line in "${first_lines[@]}" "${second_lines[@]}"; do check_has_line w.txt "$line"; done
    (($(wc -l <"$work/w.txt") == 10)) || fail "round $round: $(wc -l <"$work/w.txt") lines, not 10"
    ((failures == 0)) || break
  done
  check_no_temporary_files
  ;;
tester_changes_meanwhile)
  # While the sweep runs, a tester appends an assignment and then finishes
  # one (its file rewritten without the line): both changes stay.
  old_work_file
  (cd "$work" && exec "$DN_SCANNER" --factor-bits 32 --below-frontier --mersenne-tune 23.1 3 20000000 "" \
    --worktodo w.txt >stdout 2>stderr) &
  scanner=$!
  for ((i = 0; i < 300; ++i)); do
    grep -q 'Progress:' "$work/stdout" 2>/dev/null && break
    sleep 0.02
  done
  printf 'PRP=1,2,110503,-1,60,0\n' >>"$work/w.txt"
  grep -v '^Test=86243' "$work/w.txt" >"$work/w.new" && mv "$work/w.new" "$work/w.txt"
  wait "$scanner"
  check_status $? 0
  grep -q 'Progress:' "$work/stdout" || fail "the sweep ended before the file was changed"
  check_has_line w.txt 'PRP=1,2,110503,-1,60,0'
  grep -q '^Test=86243' "$work/w.txt" && fail "the finished assignment came back"
  check_has_line w.txt 'PRP=1,2,46679,-1,32,2'
  check_has_line w.txt 'PRP=N/A,1,2,9697,-1,37,0'
  check_no_temporary_files
  ;;
link_to_candidate_file)
  # The candidate file not made yet: a link to it is still the candidate file.
  rm -f "$work/mersenne_candidates.txt"
  ln -s mersenne_candidates.txt "$work/link.txt"
  scan "${first_run[@]}" --worktodo link.txt
  check_status "$status" 1
  check_stderr "$work/stderr" 'exponent_scanner: --worktodo link\.txt names the candidate file mersenne_candidates\.txt, which the run replaces; give the work file another name'
  [[ -e $work/mersenne_candidates.txt ]] && fail "the candidate file was made"
  ;;
work_file_is_anchor)
  printf '127\n' >"$work/M127.txt"
  cp "$work/M127.txt" "$work/.old_anchor"
  scan --mersenne-tune M127.txt 1 1000 "" --worktodo ./M127.txt
  check_status "$status" 1
  check_stderr "$work/stderr" 'exponent_scanner: --worktodo \./M127\.txt is the anchor file M127\.txt; an output never replaces an input'
  cmp -s "$work/.old_anchor" "$work/M127.txt" || fail "the anchor was changed"
  check_old_candidates_intact
  ;;
mode_kept)
  old_work_file
  chmod 0600 "$work/w.txt"
  scan "${first_run[@]}" --worktodo w.txt
  check_status "$status" 0
  [[ $(stat -c %a "$work/w.txt") == 600 ]] || fail "mode $(stat -c %a "$work/w.txt"), not 600"
  check_old_lines_first
  ;;
read_only)
  old_work_file
  chmod 0444 "$work/w.txt"
  scan "${first_run[@]}" --worktodo w.txt
  check_status "$status" 1
  check_stderr "$work/stderr" 'exponent_scanner: --worktodo w\.txt is read-only; it is left as it was'
  check_work_file_intact
  [[ $(stat -c %a "$work/w.txt") == 444 ]] || fail "mode $(stat -c %a "$work/w.txt"), not 444"
  check_old_candidates_intact
  ;;
hard_link)
  old_work_file
  ln "$work/w.txt" "$work/other.txt"
  scan "${first_run[@]}" --worktodo w.txt
  check_status "$status" 1
  check_stderr "$work/stderr" 'exponent_scanner: --worktodo w\.txt has 2 hard links, which a rewrite would split; give a work file of one name'
  check_work_file_intact
  [[ $(stat -c %h "$work/w.txt") == 2 ]] || fail "the hard link was split"
  check_old_candidates_intact
  ;;
full_disk)
  # The disk full before the run: refused before the sweep, every file kept.
  if ! unshare -m true 2>/dev/null; then
    echo "skipped: no mount namespace"
    exit 77
  fi
  results=$work/../full_disk_results
  rm -rf "$results"
  mkdir -p "$results"
  on_full_disk bash -c '
    cd "$1" && printf "PRP=N/A,1,2,9697,-1,37,0\n" >w.txt && cp w.txt .old_work &&
    printf "old\n" >mersenne_candidates.txt && cp mersenne_candidates.txt .old_candidates &&
    { dd if=/dev/zero of=filler bs=4k 2>/dev/null; true; }
    "$2" --factor-bits 32 --below-frontier --mersenne-tune 21.7 3 1000 "" --worktodo w.txt >"$3/stdout" 2>"$3/stderr"
    echo $? >"$3/status"
    cmp -s .old_work w.txt && echo work_kept >>"$3/kept"
    cmp -s .old_candidates mersenne_candidates.txt && echo candidates_kept >>"$3/kept"
    find . -name "*.tmp" >"$3/temporaries"' _ "$work" "$DN_SCANNER" "$results"
  status=$(cat "$results/status")
  check_status "$status" 1
  check_stderr "$results/stderr" 'exponent_scanner: cannot write w\.txt: No space left on device: [0-9]+ bytes free, [0-9]+ needed'
  grep -q work_kept "$results/kept" || fail "the work file was changed"
  grep -q candidates_kept "$results/kept" || fail "the candidate file was changed"
  [[ -s $results/temporaries ]] && fail "temporary files left: $(cat "$results/temporaries")"
  grep -q Scanning "$results/stdout" && fail "the sweep ran"
  rm -rf "$results"
  ;;
window_beyond_64_bits)
  scan --mersenne-tune 91.45 5 1000 ""
  check_status "$status" 0
  check_stderr "$work/stderr" 'exponent_scanner: warning: [0-9]+ points of the window lie beyond ω ≈ 91\.5, whose exponents do not fit in 64 bits; they are left out'
  grep -q '^p = 0 ' "$work/mersenne_candidates.txt" && fail "a candidate p = 0"
  grep -q 'gpuowl -p 0$' "$work/mersenne_candidates.txt" && fail "a command line for p = 0"
  ;;
anchor_digits_without_exponent)
  # 40 zeros before M127's digits: the 31-digit prefix is all zeros.
  printf '%040d170141183460469231731687303715884105727\n' 0 >"$work/zeros_first.txt"
  printf '1\n' >"$work/one.txt"
  for anchor in zeros_first.txt one.txt; do
    scan --mersenne-tune "$anchor" 1 1000 ""
    check_status "$status" 1
    check_stderr "$work/stderr" "exponent_scanner: anchor \"$(regex_quote "$anchor")\" holds digits whose exponent p = 0 is below 2 \\(they begin [01]+\\), so its window holds no exponent to scan.*"
    check_old_candidates_intact
  done
  ;;
quoted_and_cr_lines)
  # The survivors already listed in the quoted form, and in a file of lone
  # CR line ends, with a byte-order mark: nothing to add.
  printf '\357\273\277PRP="1,2,23971,-1,75,0"\rPRP=1,2,23627,-1,75,0\r' >"$work/w.txt"
  cp "$work/w.txt" "$work/.old_work"
  scan "${first_run[@]}" --worktodo w.txt
  check_status "$status" 0
  grep -q 'No new exponent: w.txt already lists 23971, 23627; left as it was' "$work/stdout" ||
    fail "the listed exponents were not recognised: $(tail -n 1 "$work/stdout")"
  check_work_file_intact
  ;;
cr_line_end_kept)
  # A lone-CR file takes its own line end for the lines added.
  printf 'Test=86243,60,0\r' >"$work/w.txt"
  scan "${first_run[@]}" --worktodo w.txt
  check_status "$status" 0
  [[ $(cat "$work/w.txt") == $'Test=86243,60,0\rPRP=1,2,23971,-1,32,2\rPRP=1,2,23627,-1,32,2\r' ]] ||
    fail "not appended with CR: $(od -c "$work/w.txt" | head -n 3)"
  ;;
signals_leave_no_temporary)
  # SIGHUP, SIGQUIT and SIGPIPE during the sweep, while the work file's
  # temporary exists.
  printf '127\n' >"$work/M127.txt"
  for signal in HUP QUIT PIPE; do
    old_work_file
    rm -f "$work/stdout"
    (cd "$work" && exec env --default-signal="$signal" "$DN_SCANNER" --mersenne-tune M127.txt 1 \
      2147483647 "" --worktodo w.txt >stdout 2>stderr) &
    scanner=$!
    for ((i = 0; i < 300; ++i)); do
      grep -q 'Progress:' "$work/stdout" 2>/dev/null && break
      sleep 0.02
    done
    kill -s "$signal" "$scanner"
    wait "$scanner"
    status=$?
    check_status "$status" $((128 + $(kill -l "$signal")))
    check_no_temporary_files
    check_work_file_intact
    check_old_candidates_intact
    rm -f "$work"/core*
  done
  ;;
output_names_input)
  # hubble_fit: an output that is one of its inputs, by any name.
  # (the shipped tables, which the old code read and then replaced)
  data=$(dirname "$0")/../../data
  cp "$data/pantheon/lcparam_DS17f.txt" "$work/d.txt"
  cp "$data/pantheon/sys_DS17f.txt" "$work/c.txt"
  cp "$data/cosmic_chronometers/cc_hz.txt" "$work/cc.txt"
  ln -s d.txt "$work/link.txt"
  for f in d.txt c.txt cc.txt; do cp "$work/$f" "$work/.old_$f"; done
  run_fit() {
    (cd "$work" && "$DN_HUBBLE" "$@" >stdout 2>stderr)
    status=$?
  }
  run_fit d.txt --json d.txt
  check_stderr "$work/stderr" "hubble_fit: --json 'd\\.txt' is the supernova table 'd\\.txt'; an output never replaces an input"
  run_fit d.txt c.txt --plot c.txt
  check_stderr "$work/stderr" "hubble_fit: --plot 'c\\.txt' is the supernova covariance 'c\\.txt'; an output never replaces an input"
  run_fit --probes cc --cc cc.txt --json ./cc.txt
  check_stderr "$work/stderr" "hubble_fit: --json '\\./cc\\.txt' is the --cc file 'cc\\.txt'; an output never replaces an input"
  run_fit link.txt --json d.txt
  check_stderr "$work/stderr" "hubble_fit: --json 'd\\.txt' is the supernova table 'link\\.txt'; an output never replaces an input"
  check_status "$status" 1
  for f in d.txt c.txt cc.txt; do
    cmp -s "$work/.old_$f" "$work/$f" || fail "$f was replaced"
  done
  ;;
outputs_name_each_other)
  # --json o.x --plot ./o.x, or through a link, in hubble_fit and both
  # reports: refused, nothing written.
  ln -s o.x "$work/to_o.x"
  for program in "$DN_HUBBLE" "$DN_UNIFICATION" "$DN_DERIVED"; do
    for second in ./o.x to_o.x; do
      (cd "$work" && "$program" --json o.x --plot "$second" >stdout 2>stderr)
      status=$?
      check_status "$status" 1
      grep -qE "^[a-z_]+: --json and --plot name the same file 'o\\.x' \\(as '$(regex_quote "$second")'\\)$" "$work/stderr" ||
        fail "$(basename "$program") $second: $(cat "$work/stderr")"
      [[ -e $work/o.x ]] && fail "$(basename "$program") wrote o.x"
    done
  done
  ;;
report_option_twice)
  # A second --json once silently won, and the first file was never written.
  for program in "$DN_UNIFICATION" "$DN_DERIVED"; do
    (cd "$work" && "$program" --json a.json --json b.json >stdout 2>stderr)
    status=$?
    check_status "$status" 1
    check_stderr "$work/stderr" "$(basename "$program"): --json given twice"
    [[ -e $work/a.json || -e $work/b.json ]] && fail "$(basename "$program") wrote a file"
  done
  ;;
refused_values_printable)
  # A line end or control byte in a refused value: still one line.
  (cd "$work" && "$DN_HUBBLE" $'no\nsuch.txt' >stdout 2>stderr)
  check_stderr "$work/stderr" 'hubble_fit: no\\x0Asuch\.txt: cannot open: No such file or directory'
  (cd "$work" && "$DN_UNIFICATION" --plot $'no\x01such/dir/f.svg' >stdout 2>stderr)
  check_stderr "$work/stderr" 'unification_report: cannot write no\\x01such/dir/f\.svg: No such file or directory'
  scan --factor-bits $'3\n2' --mersenne-tune 21.7 3 1000 ""
  check_stderr "$work/stderr" 'exponent_scanner: --factor-bits needs a whole number of bits from 1 to 64 or auto, not "3\\x0A2"'
  ;;
number_forms_alike)
  # Leading zeros are read alike by every numeric option.
  scan --factor-bits 032 --survivors 02 --mersenne-tune 21.7 3 1000 ""
  check_status "$status" 0
  cp "$work/stdout" "$work/.zeros"
  scan --factor-bits 32 --survivors 2 --mersenne-tune 21.7 3 1000 ""
  cmp -s "$work/.zeros" "$work/stdout" || fail "032 and 02 were not read as 32 and 2"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
finish
