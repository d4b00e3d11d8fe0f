#!/usr/bin/env bash
# The program on tables laid out as R, pandas and Miller write them, end to
# end: its options carried into the batch, its statuses and its summary.
# table_layouts.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/start.sh"

expect_out() {  # expect_out TEXT: standard output is exactly TEXT (printf form)
  if [ "$(cat "$work/out")" != "$(printf "$1")" ]; then
    fail "output is not '$1'"; od -c "$work/out" | head
  fi
}

# R's write.table: the row names' column under no header.
printf '"kappa"\t"tempt"\n"1"\t2\t10\n' >"$work/r.txt"
run 0 --csv "$work/r.txt"
expect_out '"kappa"\t"tempt"\tt50\n"1"\t2\t10\t24.773175159298862'

# A second run on its own output is refused, and goes ahead with a name.
cp "$work/out" "$work/again.txt"
run 2 --csv "$work/again.txt"
expect_in err "already has a column headed 't50' (column 3)"
expect_in err "--t50-header NAME"
expect_in err "computed 0 rows, 0 bad"
run 0 --t50-header "t50 (2nd)" --t50-kind --csv "$work/again.txt"
expect_out '"kappa"\t"tempt"\tt50\tt50 (2nd)\tt50 (2nd)_kind\n"1"\t2\t10\t24.773175159298862\t24.773175159298862\thalf-time'

# A semicolon file with decimal points; --decimal forces either reading.
printf 'kappa;tempt\n0;2.5\n' >"$work/points.csv"
run 0 --csv "$work/points.csv"
expect_out 'kappa;tempt;t50\n0;2.5;1.7328671595366938'
run 1 --decimal comma --csv "$work/points.csv"
expect_in err "say so with --decimal point (this cell is then 2.5)"
printf 'kappa;tempt\n2;2.500\n' >"$work/unclear.csv"
run 2 --csv "$work/unclear.csv"
expect_in err "--decimal comma or --decimal point"

# Tiny time scales: counted in a note before the summary, named by kind.
printf 'kappa,tempt\n0,0.00002\n0,1\n' >"$work/tiny.csv"
run 0 --t50-kind --csv "$work/tiny.csv"
expect_in out ",coarse half-time"
expect_in err "kqa_batch: note: 1 row has a t50 below 0.1 in absolute value"
[ "$(tail -1 "$work/err")" = "computed 2 rows, 0 bad" ] || fail "the summary is not the last line"

# UTF-16 without a byte-order mark, as R's fileEncoding = "UTF-16LE" writes it.
printf 'k\0a\0p\0p\0a\0\n\0' >"$work/utf16.csv"
run 2 --csv "$work/utf16.csv"
expect_in err "UTF-16 text without a byte-order mark"
expect_in err "iconv -f UTF-16LE -t UTF-8"

if [ "$failures" = 0 ]; then echo "all table layouts as expected"; fi
[ "$failures" = 0 ]
