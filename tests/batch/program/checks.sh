# shellcheck shell=bash disable=SC2154  # program, runner and work: the sourcing test's
# The checks the batch program's end-to-end tests share, on the files of a
# run in $work (out, err); fail, the verdict, the rows and the idle input
# are the shell tests' own.
# shellcheck source=tests/support/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"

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

expect_out() {  # expect_out TEXT: standard output is exactly TEXT (printf form)
  if [ "$(cat "$work/out")" != "$(printf "$1")" ]; then
    fail "output is not '$1'"; od -c "$work/out" | head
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
