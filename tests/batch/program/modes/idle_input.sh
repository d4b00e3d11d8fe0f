#!/usr/bin/env bash
# An input whose rows come late, or that stays open and idle, as a terminal
# or `tail -f` does: waited for, and still a run ends on a signal or a
# failure.
# idle_input.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

# A non-blocking standard input whose rows come late: waited for, not an error.
(sleep 1; printf '2,10\n') | python3 -c 'import fcntl, os, sys
fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)
os.execvp(sys.argv[1], sys.argv[1:])' $runner "$program" --csv - >"$work/out" 2>"$work/err"
[ $? = 0 ] || { fail "a non-blocking standard input: not exit 0"; cat "$work/err"; }
expect_out "2,10,24.773175159298862"

# An input that stays open and idle: its writer sleeps after some rows. Jobs
# get process groups of their own, and signals go to the group, as a
# terminal sends them.
set -m
interrupt() {  # interrupt SIGNAL STATUS
  idle_input "$work/idle" 1000
  $runner "$program" --csv "$work/idle" >"$work/out" 2>"$work/err" &
  local pid=$!
  await_rows "$work/out" 1000 || fail "$1: the rows did not come out"
  kill -"$1" -- -"$pid"
  wait "$pid"
  local status=$?
  end_idle_input
  [ "$status" = "$2" ] || fail "$1 on an idle input: exit $status, not $2"
}
interrupt INT 130
expect_in err "kqa_batch: interrupted after 1000 rows"
expect_in err "computed 1000 rows, 0 bad"
[ "$(wc -l <"$work/out")" = 1000 ] || fail "SIGINT: not the 1000 rows"
if [ -z "$runner" ]; then  # Wine ends a Windows program on SIGTERM itself
  interrupt TERM 143
  expect_in err "kqa_batch: interrupted after 1000 rows"
fi

# A failure ends the program though its input is still open and idle.
idle_input "$work/idle" 200000
start=$(date +%s)
$runner "$program" --csv "$work/idle" 2>"$work/err" | head -c 1000 >/dev/null
status=${PIPESTATUS[0]}
end_idle_input
[ "$status" = 5 ] || fail "a closed pipe, idle input: not exit 5"
[ $(( $(date +%s) - start )) -lt 30 ] || fail "a closed pipe, idle input: waited for the input"
expect_in err "writing standard output failed: the reading end is closed"
set +m

checks_verdict "an input that comes late or stays idle, as expected"
