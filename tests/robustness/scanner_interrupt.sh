#!/usr/bin/env bash
# A scan interrupted by a signal during its sweep leaves no temporary file and
# the earlier candidate file whole.
#
#   scanner_interrupt.sh CASE WORKDIR
#
# CASE is sigterm_steps_2147483648 or sigint_steps_99999999999: the steps
# text, beyond the 32-bit range, saturates at 2147483647, so the sweep runs
# long enough to be interrupted; its first progress update shows 0.0 %
# (2000 of 2147483647 points; a default sweep of 80000 would show 2.5 %).  The signal is sent once that update is out.
source "$(dirname "$0")/common.sh"

signal=${case_name%%_*}
signal=${signal#sig}
signal=${signal^^}
steps=${case_name##*_}

fresh_workdir
printf '127\n' >"$work/M127.txt"
old_candidates

# A background job of a non-interactive shell ignores SIGINT: reset it.
(cd "$work" && exec env --default-signal="$signal" "$DN_SCANNER" --mersenne-tune M127.txt 1 "$steps" "") \
  >"$work/stdout" 2>"$work/stderr" &
scanner=$!

# A whole first update (its "s" written) before the signal.
update='Progress: +[0-9]+\.[0-9]%  ETA ~ [0-9]+s'
for ((i = 0; i < 600; ++i)); do
  grep -Eq "$update" "$work/stdout" 2>/dev/null && break
  sleep 0.1
done
grep -Eq "$update" "$work/stdout" || fail "no progress update within 60 s"
kill -s "$signal" "$scanner"
wait "$scanner"
status=$?

case $signal in
TERM) check_status "$status" 143 ;;
INT) check_status "$status" 130 ;;
esac
check_stderr "$work/stderr" \
  "exponent_scanner: warning: STEPS \"$steps\" lies beyond the 32-bit range: capped at 2147483647, so 2147483647 steps are swept"
check_old_candidates_intact
check_no_temporary_files

# What was printed before the signal: the head of the run and updates that
# each show 0.0 % of the saturated number of points.
{
  printf '=== QRV + TVEM v3.0 \342\200\224 Ordalix (v12) ===\n\n'
  printf 'Anchor: M127.txt (3 digits)  p=7\n'
  printf 'Anchor QRV = [D_5  \316\270=0.798774776669\317\200  \317\211=4.798774776669]\n'
  printf 'Scanning \302\2611.000000 \317\211 ...\n\n'
} >"$work/.head_expected"
head_bytes=$(wc -c <"$work/.head_expected")
head -c "$head_bytes" "$work/stdout" >"$work/.head_actual"
cmp -s "$work/.head_expected" "$work/.head_actual" || fail "the run's first lines differ: $(cat "$work/.head_actual")"
tail -c +"$((head_bytes + 1))" "$work/stdout" | tr '\r' '\n' | sed '/^$/d' >"$work/.updates"
updates=$(wc -l <"$work/.updates")
((updates >= 1)) || fail "no progress update"
first=$(head -n 1 "$work/.updates")
[[ $first =~ ^Progress:\ \ \ 0\.0%\ \ ETA\ ~\ [0-9]+s$ ]] || fail "first progress update: $first"
# Every update whole, but the last, which the signal may have cut: that one
# is the start of an update.
if head -n -1 "$work/.updates" | grep -Ev "^$update\$" | grep -q .; then
  fail "unexpected progress text: $(head -n -1 "$work/.updates" | grep -Ev "^$update\$" | head -n 1)"
fi
last=$(tail -n 1 "$work/.updates")
if ! [[ $last =~ ^$update$ || "Progress:" == "$last"* || $last =~ ^Progress:[\ 0-9.%ETA~s]*$ ]]; then
  fail "unexpected progress text: $last"
fi
finish
