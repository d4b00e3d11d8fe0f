#!/usr/bin/env bash
# The workbook writer takes the module's results only in the batch program's
# number grammar: check_result_fields.sh WRITER CASES
# Each field below, put in place of one number of a good results file, is
# refused with the line named, and no workbook is left; an infinite T50 is
# read as a number and refused as one that no cell can hold.
# A check that fails is reported and the others still run (hence no errexit).
set -uo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
checks_start "WRITER CASES" "$@"
writer=$1
cases=$2

# Results for the cases: any numbers do, the writer checks only their form.
{ echo "kappa,tempt,t50"; tail -n +2 "$cases" | cut -d, -f1,2 | sed 's/$/,1/'; } >"$work/check.csv"
printf 'kappa,tempt,t50\n0,1,0.5\n1,1,0.75\n' >"$work/curve.csv"
write() { "$writer" "$cases" "$1" "$work/curve.csv" 0 "$work/out.xlsx" >"$work/said" 2>&1; }
write "$work/check.csv" || fail "the good results are refused: $(cat "$work/said")"
rm -f "$work/out.xlsx"

for field in nan -nan inf0 infinity INF +1 " 1" "1 " 0x10 1e 1e+ . - -. 1..2 "1,5" ""; do
  sed "2s/,1\$/,$field/" "$work/check.csv" >"$work/bad.csv"
  if write "$work/bad.csv"; then
    fail "'$field' read as a number"
  elif ! grep -q "bad.csv: line 2 (.*): not three numbers" "$work/said"; then
    fail "'$field': $(cat "$work/said")"
  fi
  [ -e "$work/out.xlsx" ] || [ -e "$work/out.xlsx.part" ] && fail "'$field': a workbook is left"
done
for field in inf -inf; do
  sed "2s/,1\$/,$field/" "$work/check.csv" >"$work/bad.csv"
  write "$work/bad.csv" && fail "the result '$field' is stored"
  grep -q "not finite" "$work/said" || fail "'$field': $(cat "$work/said")"
done
for field in -0 1. .5 1e-3 1E+3 2.5e+00; do
  sed "2s/,1\$/,$field/" "$work/check.csv" >"$work/good.csv"
  write "$work/good.csv" || fail "'$field' refused: $(cat "$work/said")"
done

checks_verdict "the writer reads the host's numbers and refuses every other form"
