#!/usr/bin/env bash
# --output as a hostile user meets it: whatever ends the run, the file holds
# either its earlier bytes or the whole results, and no temporary file stays.
# output.sh PROGRAM FAILING_EVALUATION_LIBRARY|"" [RUNNER]
# (the library, natively: a preloaded host whose evaluation fails)
set -uo pipefail
program=$1
failing_evaluation=$2
runner=${3:-}
work=$(mktemp -d)
# A job signalled at once (below) can take the signal before it has dropped
# this shell's handlers, and run the trap as its own: only this shell cleans up.
cleanup() {
  [ "$BASHPID" = "$$" ] || return 0
  mountpoint -q "$work/small" 2>/dev/null && umount "$work/small"
  rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/batch/program/checks.sh
. "$(dirname "$0")/checks.sh"

# The earlier contents of the file: odd bytes, no line end at the end.
printf 'earlier results;\r\n\377no line end' >"$work/old"
leftover() { compgen -G "$1.kqa_batch-*.tmp"; }
unchanged() {  # unchanged FILE WHAT: its earlier bytes, nothing beside it
  cmp -s "$work/old" "$1" || { fail "$2: the file changed"; od -c "$1" | head -3; }
  if leftover "$1" >/dev/null; then fail "$2: a temporary file stayed: $(leftover "$1")"; fi
}
unchanged_but_left() {  # unchanged_but_left WHAT: killed.csv as it was, its temporary file left by its name
  cmp -s "$work/old" "$work/killed.csv" || fail "$1: the file changed"
  leftover "$work/killed.csv" >/dev/null || fail "$1: no temporary file by its name"
  rm -f "$work"/killed.csv.kqa_batch-*.tmp
}
expect_results() {  # expect_results FILE EXPECTED WHAT
  cmp -s "$2" "$1" || fail "$3: not the results"
  if leftover "$1" >/dev/null; then fail "$3: a temporary file stayed"; fi
}

{ echo kappa,tempt; many_rows 300000; } >"$work/many.csv"
$runner "$program" --csv "$work/many.csv" >"$work/many.expected" 2>/dev/null || fail "the results to standard output"

# Kept: a new file, a file replaced, status 1 kept too; standard output empty.
run 0 --csv "$work/many.csv" --output "$work/new.csv"
expect_results "$work/new.csv" "$work/many.expected" "a new file"
[ -s "$work/out" ] && fail "--output: rows on standard output"
printf '2,10\nx,1\n' >"$work/bad.csv"
cp "$work/old" "$work/replaced.csv"
run 1 --output "$work/replaced.csv" --csv "$work/bad.csv"
printf '2,10,24.773175159298862\nx,1,\n' >"$work/bad.expected"
expect_results "$work/replaced.csv" "$work/bad.expected" "bad rows"
expect_in err "computed 1 rows, 1 bad"
name="$work/Ωμέγα данные 数据.csv"
run 0 --csv "$work/many.csv" --output "$name"
expect_results "$name" "$work/many.expected" "a name outside ASCII"

# The input itself, by its name and as standard input: read whole from the
# original while the results go to the temporary file.
cp "$work/many.csv" "$work/self.csv"
run 0 --csv "$work/self.csv" --output "$work/self.csv"
expect_results "$work/self.csv" "$work/many.expected" "the input itself"
cp "$work/many.csv" "$work/self.csv"
# shellcheck disable=SC2094  # the same file in and out is the case shown
$runner "$program" --csv - --output "$work/self.csv" <"$work/self.csv" >/dev/null 2>"$work/err" ||
  fail "the input itself as standard input: exit $?"
expect_results "$work/self.csv" "$work/many.expected" "the input itself as standard input"

# Refused before anything is computed, each with its fix; nothing changed.
mkdir "$work/dir"
run 2 --csv "$work/bad.csv" --output "$work/dir"
expect_in err "a directory: name a file in it"
[ -z "$(ls -A "$work/dir")" ] || fail "a directory: something written into it"
run 2 --csv "$work/bad.csv" --output "$work/missing/out.csv"
expect_in err "no such directory"
run 2 --csv "$work/bad.csv" --output ""
expect_in err "--output needs a file name"
run 2 --csv "$work/bad.csv" --output -
expect_in err "for a file named '-', write ./-"
run 2 2 10 --output "$work/pairs.csv"
expect_in err "--output is for the CSV mode"
[ -e "$work/pairs.csv" ] && fail "the pairs mode wrote its output file"
if [ -n "$runner" ]; then
  for device in nul aux.csv "$work/dir/com1.txt"; do
    run 2 --csv "$work/bad.csv" --output "$device"
    expect_in err "a device name, not a file"
  done
else
  run 2 --csv "$work/bad.csv" --output /dev/null
  expect_in err "not a regular file"
  [ -c /dev/null ] || fail "/dev/null is no longer a device"
  mkfifo "$work/fifo"
  run 2 --csv "$work/bad.csv" --output "$work/fifo"
  [ -p "$work/fifo" ] || fail "a pipe replaced"
fi
cp "$work/old" "$work/readonly.csv"
chmod 444 "$work/readonly.csv"
if [ -n "$runner" ] || [ "$(id -u)" != 0 ]; then  # root writes a read-only file, as its shell would
  run 2 --csv "$work/bad.csv" --output "$work/readonly.csv"
  expect_in err "the file is read-only"
  unchanged "$work/readonly.csv" "a read-only file"
fi
# A directory that does not allow creating files: as nobody when root.
if [ -z "$runner" ]; then
  chmod 755 "$work"
  mkdir "$work/closed"
  cp "$work/old" "$work/closed/results.csv"
  chmod 777 "$work/closed/results.csv"
  chmod 555 "$work/closed"
  if as_plain_user "$program" 2 10 >/dev/null 2>&1; then
    as_plain_user "$program" --csv "$work/bad.csv" --output "$work/closed/results.csv" >"$work/out" 2>"$work/err"
    [ $? = 2 ] || fail "a directory without write permission: not exit 2"
    expect_in err "the directory '$work/closed' does not allow creating files (permission denied)"
    expect_in err "chmod u+w '$work/closed'"
    unchanged "$work/closed/results.csv" "a directory without write permission"
  else
    echo "note: the program is out of nobody's reach here; the closed directory is not tried"
  fi
  chmod 755 "$work/closed"
fi

# A link: its target gets the results, the link stays. The file's
# permissions stay (the Linux build).
mkdir "$work/linked"
cp "$work/old" "$work/linked/target.csv"
ln -s linked/target.csv "$work/link.csv"
run 1 --csv "$work/bad.csv" --output "$work/link.csv"
[ -L "$work/link.csv" ] || fail "a link: replaced by a file"
expect_results "$work/linked/target.csv" "$work/bad.expected" "a link's target"
if [ -z "$runner" ]; then
  chmod 604 "$work/linked/target.csv"
  run 1 --csv "$work/bad.csv" --output "$work/linked/target.csv"
  [ "$(stat -c %a "$work/linked/target.csv")" = 604 ] || fail "the file's permissions: $(stat -c %a "$work/linked/target.csv")"
fi

# Two runs at once onto one file: it ends as one of them wrote it, whole.
many_rows 300000 1000 2 5 >"$work/other.csv"
$runner "$program" --csv "$work/other.csv" >"$work/other.expected" 2>/dev/null
for _ in 1 2 3; do
  $runner "$program" --csv "$work/many.csv" --output "$work/both.csv" 2>/dev/null &
  first=$!
  $runner "$program" --csv "$work/other.csv" --output "$work/both.csv" 2>/dev/null &
  second=$!
  wait "$first" || fail "two at once: the first exited $?"
  wait "$second" || fail "two at once: the second exited $?"
  cmp -s "$work/both.csv" "$work/many.expected" || cmp -s "$work/both.csv" "$work/other.expected" ||
    fail "two at once: the file is neither run's results"
  if leftover "$work/both.csv" >/dev/null; then fail "two at once: a temporary file stayed"; fi
done

# A failed evaluation in the middle of the run (natively).
if [ -n "$failing_evaluation" ]; then
  cp "$work/old" "$work/failed.csv"
  # The library comes before AddressSanitizer's runtime, which then must not object.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 LD_PRELOAD=$failing_evaluation \
    KQA_TEST_EVALUATIONS=5000 "$program" --csv "$work/many.csv" --output "$work/failed.csv" >"$work/out" 2>"$work/err"
  [ $? = 3 ] || fail "a failed evaluation: not exit 3"
  expect_in err "LinExpT50 could no longer be evaluated"
  expect_in err "the results are not saved: '$work/failed.csv' is left as it was, and the temporary file is removed"
  expect_in err "xlAutoOpen -> 1"  # the life is told once a step fails
  unchanged "$work/failed.csv" "a failed evaluation"
fi

# A full disk: a small file system where it can be mounted (root), and a
# file size limit everywhere.
mkdir "$work/small"
if mount -t tmpfs -o size=1m tmpfs "$work/small" 2>/dev/null; then
  cp "$work/old" "$work/small/results.csv"
  run 5 --csv "$work/many.csv" --output "$work/small/results.csv"
  expect_in err "no space left on the device"
  expect_in err "is left as it was, and the temporary file is removed"
  unchanged "$work/small/results.csv" "a full disk"
  [ "$(ls "$work/small")" = results.csv ] || fail "a full disk: $(ls "$work/small")"
  umount "$work/small"
else
  echo "note: no small file system can be mounted here; the full disk is shown by a size limit only"
fi
cp "$work/old" "$work/limited.csv"
(ulimit -f 256; trap '' XFSZ; exec $runner "$program" --csv "$work/many.csv" --output "$work/limited.csv" \
  >"$work/out" 2>"$work/err")
[ $? = 5 ] || fail "a file size limit: not exit 5"
expect_in err "is left as it was, and the temporary file is removed"
unchanged "$work/limited.csv" "a file size limit"

# Signals at any point. Jobs get process groups of their own, and signals go
# to the group, as a terminal sends them.
set -m
# start_idle: a run onto killed.csv (its earlier bytes) whose 1000 rows are
# in the temporary file, its input open and idle; end_idle: its status.
start_idle() {
  cp "$work/old" "$work/killed.csv"
  idle_input "$work/idle" 1000
  $runner "$program" --csv "$work/idle" --output "$work/killed.csv" >"$work/out" 2>"$work/err" &
  pid=$!
  local temporary=""
  for _ in $(seq 300); do
    temporary=$(leftover "$work/killed.csv" | head -1)
    [ -n "$temporary" ] && await_rows "$temporary" 1000 && return 0
    sleep 0.1
  done
  fail "no temporary file with the rows"
}
end_idle() {
  wait "$pid"
  local status=$?
  # wait also returns when it sees the job stopped (kill -STOP below), with
  # 128 + SIGSTOP; the run goes on after its SIGCONT, so wait for its end.
  local tries=0
  while [ "$status" = $((128 + $(kill -l STOP))) ] && [ "$tries" -lt 20 ]; do
    wait "$pid"
    status=$?
    tries=$((tries + 1))
  done
  end_idle_input
  return "$status"
}
kill_idle() {  # kill_idle SIGNAL STATUS
  start_idle
  kill -"$1" -- -"$pid"
  end_idle
  local status=$?
  [ "$status" = "$2" ] || fail "$1 on an idle input: exit $status, not $2"
}
kill_idle INT 130
expect_in err "interrupted after 1000 rows"
expect_in err "the results are not saved: '$work/killed.csv' is left as it was, and the temporary file is removed"
unchanged "$work/killed.csv" "SIGINT"
if [ -z "$runner" ]; then
  kill_idle TERM 143
  expect_in err "is left as it was, and the temporary file is removed"
  unchanged "$work/killed.csv" "SIGTERM"
  # A second signal ends the program at once, and takes the temporary file
  # with it. Both come while it is stopped, so the first cannot end the run first.
  start_idle
  kill -STOP "$pid"
  kill -INT "$pid"
  kill -TERM "$pid"
  kill -CONT "$pid"
  end_idle
  status=$?
  [ "$status" = 130 ] || [ "$status" = 143 ] || fail "a second signal: exit $status, not 130 or 143"
  unchanged "$work/killed.csv" "a second signal"
  # Nothing can clean up after SIGKILL: the file stays as it was, and the
  # temporary file is recognisable by its name.
  kill_idle KILL 137
  unchanged_but_left "SIGKILL"
else
  # Two Ctrl-Cs in a row: the second, if it comes before the first has ended
  # the run, ends the program at once (Wine's status then may be 137), and
  # the temporary file goes with it all the same.
  start_idle
  kill -INT -- -"$pid"
  kill -INT -- -"$pid"
  end_idle
  status=$?
  [ "$status" = 130 ] || [ "$status" = 137 ] || fail "two Ctrl-Cs: exit $status"
  unchanged "$work/killed.csv" "two Ctrl-Cs"
  # Wine ends a Windows program on SIGTERM at once: the file stays as it
  # was; the temporary file stays too, by its name.
  kill_idle TERM 143
  unchanged_but_left "SIGTERM under Wine"
fi

# At any moment of a run on a file: before, during and after the rows. Under
# Wine the moments are counted from the temporary file's making: a signal in
# Wine's own start-up, before the program runs, is lost (Wine's behaviour).
signals="INT:130"
[ -z "$runner" ] && signals="INT:130 TERM:143"
delays="0 0.005 0.01 0.02 0.035 0.05 0.08 0.15"
[ -n "$runner" ] && delays="0 0.05 0.1 0.2 0.4"
for signal in $signals; do
  for delay in $delays; do
    cp "$work/old" "$work/any.csv"
    $runner "$program" --csv "$work/many.csv" --threads 1 --output "$work/any.csv" >/dev/null 2>"$work/err" &
    pid=$!
    if [ -n "$runner" ]; then
      for _ in $(seq 300); do
        leftover "$work/any.csv" >/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
      done
    fi
    sleep "$delay"
    kill -"${signal%:*}" -- -"$pid" 2>/dev/null
    wait "$pid"
    status=$?
    if [ "$status" = 0 ]; then
      expect_results "$work/any.csv" "$work/many.expected" "$signal after ${delay}s, finished first"
    elif [ "$status" = "${signal#*:}" ]; then
      unchanged "$work/any.csv" "$signal after ${delay}s"
      interrupted=$((${interrupted:-0} + 1))
    else
      fail "$signal after ${delay}s: exit $status"; cat "$work/err"
    fi
  done
done
[ "${interrupted:-0}" -gt 0 ] || fail "no run was interrupted: the moments are all too late"
set +m

checks_verdict "--output as expected"
