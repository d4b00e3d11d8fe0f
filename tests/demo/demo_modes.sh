#!/usr/bin/env bash
# Runs the host program in each of its modes: demo_modes.sh PROGRAM [RUNNER]
set -u
program=$1
runner=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

run() {  # run EXPECTED_STATUS ARGS... (stdin from $work/in when it exists)
  local expected=$1
  shift
  local input=/dev/null
  [ -f "$work/in" ] && input=$work/in
  $runner "$program" "$@" <"$input" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL: '$*' exited $status, not $expected"; cat "$work/err"; failures=$((failures + 1))
  fi
}

expect_in() {  # expect_in FILE TEXT
  if ! grep -qF -- "$2" "$work/$1"; then
    echo "FAIL: $1 lacks '$2'"; sed 's/^/  | /' "$work/$1"; failures=$((failures + 1))
  fi
}

run 0
expect_in out "xlAutoOpen -> 1"
expect_in out "function     LinExpT50(kappa,t(empt))"
expect_in out "Tessarolind KQA"
expect_in out "Thank you for adding KQATessarolind.XLL"
expect_in out "0.6931468638"
expect_in out "   10  *"
expect_in out "an end of the search interval"
expect_in out "Farewell to KQATessarolind.XLL!"
expect_in out "host memory outstanding: 0"

run 0 2 10
expect_in out "24.7731751"

run 1 2 10 x 1
expect_in out "24.7731751"
expect_in err "'x' is not a number"

run 2 1 2 3
expect_in err "usage:"
run 2 --bogus
expect_in err "usage:"
run 2 --csv "$work/missing.csv"
expect_in err "usage:"

printf 'kappa,tempt\n2,10\n\nx,1\n1500,1\n1,2,3\n0,1\r\n' >"$work/rows.csv"
run 1 --csv "$work/rows.csv"
if [ "$(cat "$work/out")" != "$(printf 'kappa,tempt,t50\n2,10,24.773175159298862\n1500,1,10\n0,1,0.6931468638146776')" ]; then
  echo "FAIL: CSV output"; od -c "$work/out" | head; failures=$((failures + 1))
fi
expect_in err "line 4: not two numbers kappa,tempt: 'x,1'"
expect_in err "line 6: not two numbers kappa,tempt: '1,2,3'"
expect_in err "xlAutoClose -> 1"

printf '2,10\n' >"$work/in"
run 0 --csv -
[ "$(cat "$work/out")" = "2,10,24.773175159298862" ] || { echo "FAIL: CSV from standard input"; failures=$((failures + 1)); }

if [ "$failures" = 0 ]; then echo "all modes as expected"; fi
[ "$failures" = 0 ]
