#!/usr/bin/env bash
# The warning check of scripts/test: cmake/keep_diagnostics keeps what the
# compiler said beside the object and passes its status on, and
# kqa_build_warnings finds a warning there after the build that showed it, a
# linker's in the log, each once. build_warnings_test.sh PROJECT_ROOT COMPILER
set -uo pipefail
root=$1
compiler=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/support/checks.sh
. "$root/tests/support/checks.sh"
# shellcheck source=scripts/lib/build.sh
. "$root/scripts/lib/build.sh"
launch=$root/cmake/keep_diagnostics

mkdir -p "$work/tree/one" "$work/tree/two"
printf 'int f(int x) { int unused; return x; }\n' >"$work/warns.c"
printf 'int g(void) { return 0; }\n' >"$work/clean.c"
printf 'int h(void) { return }\n' >"$work/broken.c"

"$launch" "$compiler" -Wall -c "$work/warns.c" -o "$work/tree/one/warns.c.o" 2>"$work/shown" ||
  fail "a compile that only warns failed"
grep -q "warning: unused variable" "$work/tree/one/warns.c.o.diagnostics" ||
  fail "the warning is not kept beside the object"
cmp -s "$work/shown" "$work/tree/one/warns.c.o.diagnostics" || fail "what is kept is not what was shown"
# The same warning from a second object counts once.
"$launch" "$compiler" -Wall -c "$work/warns.c" -o "$work/tree/two/warns.c.o" 2>/dev/null
"$launch" "$compiler" -Wall -c "$work/clean.c" -o "$work/tree/two/clean.c.o" 2>"$work/shown" ||
  fail "a clean compile failed"
[ -f "$work/tree/two/clean.c.o.diagnostics" ] && [ ! -s "$work/tree/two/clean.c.o.diagnostics" ] ||
  fail "a clean compile keeps no empty record"
if "$launch" "$compiler" -c "$work/broken.c" -o "$work/tree/two/broken.c.o" 2>/dev/null; then
  fail "a failed compile passed"
fi
grep -q "error:" "$work/tree/two/broken.c.o.diagnostics" || fail "the error is not kept"

# Without -o (a compile that prints, such as -E) nothing is kept and the output is the compiler's.
[ "$("$launch" "$compiler" -E -P "$work/clean.c" | grep -c 'return 0')" = 1 ] || fail "-E output changed"

warnings=$(kqa_build_warnings /dev/null "$work/tree")
[ "$(grep -c . <<<"$warnings")" = 1 ] && grep -q "unused variable" <<<"$warnings" ||
  fail "the tree's warnings: '$warnings', not the one unused variable"
echo "/usr/bin/ld: warning: something.o: missing .note.GNU-stack section" >"$work/log"
warnings=$(kqa_build_warnings "$work/log" "$work/tree")
[ "$(grep -c . <<<"$warnings")" = 2 ] || fail "the log's warning is not added: '$warnings'"
rm "$work"/tree/*/warns.c.o.diagnostics
[ -z "$(kqa_build_warnings /dev/null "$work/tree")" ] || fail "a tree built clean has warnings"

checks_verdict "the warnings kept and found"
