#!/usr/bin/env bash
# Write errors: a status of their own, and the rows counted are the rows written.
# write_errors.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

many_rows 200000 >"$work/many.csv"
$runner "$program" --csv "$work/many.csv" >/dev/full 2>"$work/err"
[ $? = 5 ] || fail "a full disk: not exit 5"
expect_in err "writing standard output failed: no space left on the device"
expect_in err "computed 0 rows"
$runner "$program" --csv "$work/many.csv" >&- 2>"$work/err"
[ $? = 5 ] || fail "a closed standard output: not exit 5"
expect_in err "writing standard output failed: the stream is closed"

# A file that cannot grow (a size limit, as a full disk): it ends at the last
# whole row.
(ulimit -f 64; trap '' XFSZ; exec $runner "$program" --csv "$work/many.csv" >"$work/limited" 2>"$work/err")
[ $? = 5 ] || fail "a file at its size limit: not exit 5"
expect_in err "writing standard output failed"
# Wine refuses to shorten the file a Windows program is given as standard
# output (SetEndOfFile: invalid handle): there the cut row stays.
if [ -z "$runner" ]; then
  [ "$(tail -c 1 "$work/limited" | od -An -c | tr -d ' ')" = '\n' ] || fail "a file at its size limit: a cut last row"
fi
[ "$(wc -l <"$work/limited")" -gt 1000 ] || fail "a file at its size limit: rows lost"
expect_in err "computed $(wc -l <"$work/limited") rows"
$runner "$program" --csv "$work/many.csv" 2>"$work/err" | head -c 1000 >/dev/null
[ "${PIPESTATUS[0]}" = 5 ] || fail "a closed pipe: not exit 5"
expect_in err "writing standard output failed: the reading end is closed"
expect_not_in err "computed 200000 rows"
$runner "$program" 2 10 >/dev/full 2>"$work/err"
[ $? = 5 ] || fail "the table to a full disk: not exit 5"

checks_verdict "write errors as expected"
