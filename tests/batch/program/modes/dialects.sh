#!/usr/bin/env bash
# The dialects spreadsheets write: one small file each, with its answers.
# UTF-16 text is refused, with the encoding and the remedy named; so is a tab
# file with decimal points and commas both.
# dialects.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

dialects=$(cd "$(dirname "$0")/.." && pwd)/dialects
for input in "$dialects"/*.csv "$dialects"/*.txt; do
  name=$(basename "${input%.*}")
  expected=0
  [ "$name" = utf16 ] || [ "$name" = tab ] && expected=2
  run "$expected" --csv "$input"
  cmp -s "$work/out" "$dialects/$name.expected" || { fail "$name: not the expected answers"; od -c "$work/out" | head; }
done
expect_in err "UTF-16 text"
expect_in err "iconv -f UTF-16 -t UTF-8"
run 2 --csv "$dialects/tab.txt"
expect_in err "decimal points in some cells and decimal commas in others"
expect_in err "--decimal comma or --decimal point"
run 2 --dialect semicolon --csv "$dialects/comma_lf.csv"  # forced: one field per row
expect_out ""
expect_in err "in the semicolon dialect, the first row is one field, with ',' in it: 'kappa,tempt'; if ',' separates the fields, say so with --dialect comma"
run 0 --dialect comma --csv "$dialects/comma_cr.csv"
cmp -s "$work/out" "$dialects/comma_cr.expected" || fail "--dialect comma: not the expected answers"
run 2 --dialect colon --csv "$dialects/comma_lf.csv"
expect_in err "--dialect is comma, semicolon, tab or pipe"

checks_verdict "dialects as expected"
