#!/usr/bin/env bash
# A named file is read by the workers in ranges, each its own, once the
# table's shape is settled: whatever its lines hold, the answers, messages
# and status are those of the same bytes read in turn from standard input.
# file_ranges.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/start.sh"

# table NAME LINE: a header, rows enough for many ranges, LINE among them
# two thirds of the way down (none: plain rows throughout).
table() {
  { echo kappa,tempt; many_rows 200000; printf '%b' "$2"; many_rows 100000 1500 3 5; } >"$work/$1.csv"
}
table plain ''
table bad_cells 'NA,2\n1.5,\n'
table quoted '"1\n2",3\n'
table crlf '1,2\r\n'
table new_block '\ntempt,kappa\n4,2\n'
table not_utf8 '1\377,2\n'

for name in plain bad_cells quoted crlf new_block not_utf8; do
  $runner "$program" --csv - --threads 1 <"$work/$name.csv" >"$work/want" 2>"$work/want_err"
  want_status=$?
  $runner "$program" --csv "$work/$name.csv" --threads 6 >"$work/got" 2>"$work/got_err"
  status=$?
  [ "$status" = "$want_status" ] || fail "$name: status $status, not $want_status"
  cmp -s "$work/want" "$work/got" || fail "$name: the answers differ from those read in turn ($(cmp "$work/want" "$work/got"))"
  # The same messages, but for the input's name.
  sed 's/standard input/FILE/' "$work/want_err" >"$work/want_said"
  sed "s|'$work/$name.csv'|FILE|; s|$work/$name.csv|FILE|" "$work/got_err" >"$work/got_said"
  cmp -s "$work/want_said" "$work/got_said" ||
    { fail "$name: the messages differ"; diff "$work/want_said" "$work/got_said" | head -5; }
done
[ "$(wc -l <"$work/got")" -gt 200000 ] || fail "not_utf8: the rows before the bad byte are not out"

checks_verdict "a file read in ranges answers as one read in turn: 6 tables"
