# shellcheck shell=bash disable=SC2154  # program, runner and work: the sourcing test's
# The checks the batch program's end-to-end tests share. A check that fails
# is reported and the others still run; failures counts them.
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

run() {  # run EXPECTED_STATUS ARGS... (stdin from $work/in when it exists)
  local expected=$1
  shift
  local input=/dev/null
  [ -f "$work/in" ] && input=$work/in
  $runner "$program" "$@" <"$input" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" != "$expected" ]; then
    fail "'$*' exited $status, not $expected"; cat "$work/err"
  fi
}

expect_in() {  # expect_in FILE TEXT
  if ! grep -qF -- "$2" "$work/$1"; then
    fail "$1 lacks '$2'"; sed 's/^/  | /' "$work/$1"
  fi
}

expect_not_in() {  # expect_not_in FILE TEXT
  if grep -qF -- "$2" "$work/$1"; then
    fail "$1 has '$2'"; sed 's/^/  | /' "$work/$1"
  fi
}

await_rows() {  # await_rows FILE ROWS: until the rows are out (Wine starts slowly)
  local _
  for _ in $(seq 300); do
    [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
