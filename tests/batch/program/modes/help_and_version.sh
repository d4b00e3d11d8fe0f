#!/usr/bin/env bash
# The conventions of a command-line tool: the usage on standard output, the
# versions, each with status 0 and nothing else run.
# help_and_version.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

for help in --help -h; do
  run 0 "$help"
  expect_in out "usage: kqa_batch"
  expect_in out "--output OUT"
  expect_in out "exit status"
  [ -s "$work/err" ] && fail "$help: standard error is not empty"
done
run 0 --version
version=$(sed -n 's/^project(KQATessarolind VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../../../CMakeLists.txt")
expect_in out "kqa_batch $version"
if [ -n "$runner" ]; then
  expect_in out "module KQATessarolind.xll: file version $version, product version $version; built on "
else
  expect_in out "module KQATessarolind.so: no version record (a native build); built on "
fi
[ "$(wc -l <"$work/out")" = 2 ] || fail "--version: not two lines"
# The date is the one the module's greeting shows.
built=$(sed -n 's/.*; built on \(.*\) at \(.*\) UTC$/\1 at \2/p' "$work/out")
run 0
expect_in out "built on $built"
$runner "$program" --help >/dev/full 2>/dev/null
[ $? = 5 ] || fail "--help to a full disk: not exit 5"

checks_verdict "help and versions as expected"
