#!/usr/bin/env bash
# A named pipe as the input, its writer still starting: the run waits for it
# and reads it whole, and Ctrl-C before any row leaves --output as it was.
# named_pipe.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/start.sh"

printf 'earlier results;\r\n\377no line end' >"$work/old"
leftover() { compgen -G "$work/results.csv.kqa_batch-*.tmp"; }
# The rows in two bursts, the second after a pause: a pause is no end.
printf 'kappa,tempt\n2,10\n0,1\n' >"$work/first"
printf -- '-1,1\n1500,1\n' >"$work/second"
cat "$work/first" "$work/second" >"$work/rows.csv"
$runner "$program" --csv "$work/rows.csv" >"$work/expected" 2>/dev/null || fail "the rows from a file"

# start_reader: a run on the pipe onto results.csv (its earlier bytes), once
# it waits for the writer. Natively the open waits; under Wine the program
# opens the pipe at once, and its temporary file shows it has come so far.
start_reader() {
  rm -f "$work/rows.fifo"
  mkfifo "$work/rows.fifo"
  cp "$work/old" "$work/results.csv"
  $runner "$program" --csv "$work/rows.fifo" --output "$work/results.csv" >"$work/out" 2>"$work/err" &
  pid=$!
  if [ -n "$runner" ]; then
    local _
    for _ in $(seq 600); do
      leftover >/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || { fail "the run ended before its pipe had a writer: $(cat "$work/err")"; return 1; }
  [ -z "$runner" ] || leftover >/dev/null || { fail "no temporary file: the run never came to its input"; return 1; }
}

set -m  # the run in a process group of its own, signalled as a terminal does

start_reader
{ cat "$work/first"; sleep 0.3; cat "$work/second"; } >"$work/rows.fifo" &
writer=$!
wait "$pid"
status=$?
# A writer still waiting for a reader (the run ended too soon) is let go.
if kill -0 "$writer" 2>/dev/null; then exec 3<>"$work/rows.fifo"; wait "$writer"; exec 3<&-; fi
[ "$status" = 0 ] || { fail "a writer that opens late: exit $status"; cat "$work/err"; }
cmp -s "$work/expected" "$work/results.csv" || { fail "a writer that opens late: not the rows' results"; od -c "$work/results.csv" | head; }
expect_in err "computed 4 rows, 0 bad"
if leftover >/dev/null; then fail "a writer that opens late: a temporary file stayed"; fi

# Under Wine, a Ctrl-C before the program has set up its handler is lost:
# only sent once it has come to its input.
if start_reader; then
  kill -INT -- -"$pid" 2>/dev/null
  for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
fi
kill -0 "$pid" 2>/dev/null && { fail "Ctrl-C before any row: the run goes on waiting"; kill -KILL -- -"$pid"; }
wait "$pid"
status=$?
[ "$status" = 130 ] || { fail "Ctrl-C before any row: exit $status, not 130"; cat "$work/err"; }
cmp -s "$work/old" "$work/results.csv" || { fail "Ctrl-C before any row: the file changed"; od -c "$work/results.csv" | head -3; }
if leftover >/dev/null; then fail "Ctrl-C before any row: a temporary file stayed"; fi
expect_in err "interrupted after 0 rows"
expect_in err "is left as it was, and the temporary file is removed"
set +m

if [ "$failures" = 0 ]; then echo "a named pipe as expected"; fi
[ "$failures" = 0 ]
