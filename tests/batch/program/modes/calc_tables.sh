#!/usr/bin/env bash
# Tables LibreOffice Calc saved (libreoffice/make_fixtures.sh): English comma,
# German semicolon, and tab in both. Every row comes back in its place with
# its cells as they were; a cell formatted #,##0 or as a percentage is named,
# never read. Python's csv module reads the answers back.
# calc_tables.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

calc=$(cd "$(dirname "$0")/.." && pwd)/libreoffice
for input in "$calc"/lab_*.csv "$calc"/lab_*.txt; do
  name=$(basename "${input%.*}")
  run 1 --csv "$input"
  cmp -s "$work/out" "$calc/$name.expected" || { fail "$name: not the expected answers"; od -c "$work/out" | head; }
  expect_in err "row 5 (line 6), column 3 (tempt): a thousands separator"
  expect_in err "row 6 (line 7), column 2 (kappa): a percentage '25%'"
  expect_in err "row 8 (line 9), column 2 (kappa): an empty cell"
  expect_in err "row 9 (line 10), column 2 (kappa): a text 'n/a'"
  expect_in err "computed 4 rows, 4 bad"
  python3 - "$input" "$work/out" <<'PY' || fail "$name: the answers do not read back as the table plus t50"
import csv, sys
dialect = {"lab_en_comma": ",", "lab_de_semicolon": ";"}.get(sys.argv[1].rsplit("/", 1)[1].rsplit(".", 1)[0], "\t")
read = lambda p: list(csv.reader(open(p, newline="", encoding="utf-8"), delimiter=dialect))
table, answers = read(sys.argv[1]), read(sys.argv[2])
assert len(table) == len(answers), (len(table), len(answers))
for row, answer in zip(table, answers):
    assert answer[:-1] == row, (row, answer)
assert answers[0][-1] == "t50" and answers[1][-1].replace(",", ".") == "24.773175159298862", answers[:2]
assert [a[-1] for a in answers[4:9]] == [""] * 5, answers[4:9]
PY
done
run 1 --decimal point --csv "$calc/lab_de_tab.txt"  # the user's word holds: commas are named, not read
expect_in err "row 3, column 2 (kappa): a thousands separator '0,5'"
run 2 --kappa Kappa --tempt temp --csv "$calc/lab_en_comma.csv"
expect_in err "no column is headed 'temp' (for tempt); the header: 1 'ID', 2 'kappa', 3 'tempt', 4 'notes'"
run 1 --kappa 2 --tempt " TEMPT " --t50-kind --csv "$calc/lab_en_comma.csv"
expect_in out '"S-003",1500,1,"two'
expect_in out 'lines; and a tab	here",10,interval end'
expect_in out '"ID","kappa","tempt","notes",t50,t50_kind'

checks_verdict "Calc's tables as expected"
