#!/bin/sh
# Runs a report and checks that every line it prints that holds no digit is
# one string literal, exactly as printed, in a source file under the given
# folder: searching the sources for a printed line finds it.  Lines with
# digits hold numbers set in by a format and are not looked for; empty lines
# are skipped.
#
#   fixed_lines_in_sources.sh <source folder> <program> [<launcher>...]
#
# The optional launcher (Wine for Windows builds) is put in front of the
# program.  Prints how many distinct lines were looked for and each one that
# was not found; exits 1 when any is missing.
sources=$1
program=$2
shift 2

output=$("$@" "$program") || {
    echo "$program failed"
    exit 1
}

# Distinct digit-free, non-empty lines; Windows builds end lines with CRLF.
fixed=$(printf '%s\n' "$output" | sed 's/\r$//' | grep -v '[0-9]' | grep -v '^$' | sort -u)
if [ -z "$fixed" ]; then
    echo "no line without digits in the output"
    exit 1
fi

checked=0
missing=0
while IFS= read -r text; do
    checked=$((checked + 1))
    # The line as a C++ string literal: quotes around, \ and " escaped.
    literal="\"$(printf '%s' "$text" | sed 's/[\\"]/\\&/g')\""
    if ! grep -rqF --include='*.cpp' --include='*.hpp' -e "$literal" "$sources"; then
        echo "not one literal under $sources: $text"
        missing=$((missing + 1))
    fi
done <<EOF_LINES
$fixed
EOF_LINES

echo "$checked lines without digits, $missing not found as a literal"
[ "$missing" -eq 0 ]
