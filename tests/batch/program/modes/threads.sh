#!/usr/bin/env bash
# Any thread count: the same bytes. Memory stays bounded (a ring of slots).
# threads.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

awk 'BEGIN { srand(5); for (i = 0; i < 100000; i++) printf "%.17g,%.17g\n", -1000 + 2100 * rand(), 10 ^ (-3 + 6 * rand()); print "x,1" }' >"$work/full.csv"
$runner "$program" --threads 1 --csv "$work/full.csv" >"$work/one.out" 2>/dev/null
for threads in 3 64; do
  $runner "$program" --threads "$threads" --csv "$work/full.csv" >"$work/out" 2>/dev/null
  [ $? = 1 ] || fail "--threads $threads: not exit 1"
  cmp -s "$work/one.out" "$work/out" || fail "--threads $threads: output differs from one thread's"
done
[ "$(wc -l <"$work/one.out")" = 100001 ] || fail "--threads 1: not 100001 rows"
for bad in 0 65 1.5 x; do
  run 2 --threads "$bad" --csv "$work/full.csv"
  expect_in err "--threads needs a whole number from 1 to 64"
done

checks_verdict "any thread count, the same bytes"
