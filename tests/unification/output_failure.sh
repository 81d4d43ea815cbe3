#!/bin/sh
# Runs a report with standard output on a full device and checks that it
# exits with status 1 and writes exactly one line to standard error.
#
#   output_failure.sh <program> [<launcher>...]
#
# The optional launcher (Wine for Windows builds) is put in front of the
# program.
program=$1
shift

err=$("$@" "$program" 2>&1 >/dev/full)
status=$?
# Windows builds end the line with CRLF.
err=$(printf '%s\n' "$err" | sed 's/\r$//')

if [ "$status" -ne 1 ]; then
    echo "exit status $status, expected 1"
    exit 1
fi
lines=$(printf '%s\n' "$err" | wc -l)
if [ -z "$err" ] || [ "$lines" -ne 1 ]; then
    echo "expected one line on standard error, got:"
    printf '%s\n' "$err"
    exit 1
fi
case $err in
"unification_report: cannot write standard output: "?*) ;;
*)
    echo "unexpected message: $err"
    exit 1
    ;;
esac
echo "status 1, standard error: $err"
