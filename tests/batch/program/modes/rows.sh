#!/usr/bin/env bash
# Rows: header, blank lines, bad rows shown safely, numbers read exactly;
# every row in its place, a longer row computed; from a file and from
# standard input.
# rows.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

printf 'kappa,tempt\n2,10\n\nx,1\n1500,1\n1,2,3\n0,1\r\n' >"$work/rows.csv"
run 1 --csv "$work/rows.csv"
expect_out "kappa,tempt,t50\n2,10,24.773175159298862\n\nx,1,\n1500,1,10\n1,2,3,3.356702457139618\n0,1,0.6931468638146776"
expect_in err "row 4, column 1 (kappa): a text 'x'"
expect_in err "computed 4 rows, 1 bad"
# The add-in's life is told with --verbose, or once a step fails (long_module_path.sh):
# otherwise standard error holds only the problems and the summary.
[ "$(wc -l <"$work/err")" = 2 ] || { fail "a CSV run's standard error is more than its problems"; cat "$work/err"; }
run 1 --verbose --csv "$work/rows.csv"
expect_in err "xlAutoClose -> 1"
expect_in err "Thank you for adding KQATessarolind.XLL"
expect_in err "host memory outstanding: 0"
expect_in err "computed 4 rows, 1 bad"
expect_out "kappa,tempt,t50\n2,10,24.773175159298862\n\nx,1,\n1500,1,10\n1,2,3,3.356702457139618\n0,1,0.6931468638146776"

printf '\357\273\2772.788352380314237e+32,1\n+-1,1\n1e400,1\n1,1e-400\nx\000y\033[31m,1\n000.50,2.50\n' >"$work/hard.csv"
run 1 --csv "$work/hard.csv"
expect_out "\357\273\2772.788352380314237e+32,1,0\n+-1,1,\n1e400,1,\n1,1e-400,\nx\000y\033[31m,1,\n000.50,2.50,2.86549165919134"
expect_in err "row 2, column 1 (kappa): a text '+-1'"
expect_in err "row 3, column 1 (kappa): a number out of the range of a double '1e400'"
expect_in err "row 4, column 2 (tempt): a number out of the range of a double '1e-400'"
expect_in err "row 5, column 1 (kappa): a text 'x\\x00y\\x1b[31m'"
expect_in err "computed 2 rows, 4 bad"

printf '2,10\n' >"$work/in"
run 0 --csv -
expect_out "2,10,24.773175159298862"
rm -f "$work/in"

checks_verdict "rows as expected"
