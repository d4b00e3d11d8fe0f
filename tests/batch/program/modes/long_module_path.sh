#!/usr/bin/env bash
# Results only from a registered function: a module path too long for the
# host's counted text (256 to 259 characters, as the platform shows it).
# long_module_path.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

length=257
[ -n "$runner" ] && length=255  # Wine shows Z: in front
bin=$(dirname "$program")
module=$(cd "$bin" && ls KQATessarolind.xll KQATessarolind.so 2>/dev/null)
dir=$work/long
while [ $(( ${#dir} + 21 + 1 + ${#module} )) -le $length ]; do dir=$dir/dddddddddddddddddddd; done
pad=$(( length - ${#dir} - 2 - ${#module} ))
dir=$dir/$(head -c "$pad" /dev/zero | tr '\0' e)
mkdir -p "$dir"
# With every library the program finds beside it (natively the stand-ins' too).
cp "$bin/$(basename "$program")" "$bin"/*XLCall32* "$bin/$module" "$dir/" &&
  { [ ! -f "$bin/libwinapi_posix.so" ] || cp "$bin/libwinapi_posix.so" "$dir/"; }
[ $(( ${#dir} + 1 + ${#module} )) = "$length" ] || fail "long path set-up: ${#dir}"
$runner "$dir/$(basename "$program")" 2 10 >"$work/out" 2>"$work/err"
[ $? = 3 ] || fail "a module path too long: not exit 3"
expect_in err "LinExpT50 is not registered: the module's path is 257 characters long"
expect_in err "Build in a shorter path"
expect_in err "nothing computed"
expect_not_in out "24.77"
printf 'kappa,tempt\n2,10\nx,1\n' >"$work/rows.csv"
$runner "$dir/$(basename "$program")" --csv "$work/rows.csv" >"$work/out" 2>"$work/err"
[ $? = 3 ] || fail "a module path too long, CSV: not exit 3"
[ -s "$work/out" ] && fail "a module path too long, CSV: rows written"
expect_in err "xlAutoOpen -> 1"  # the life up to the step that failed, though not --verbose
expect_in err "LinExpT50 is not registered"
$runner "$dir/$(basename "$program")" --version >"$work/out" 2>"$work/err"
[ $? = 0 ] || fail "--version with a module path too long: not exit 0"
rm "$dir/$module"
$runner "$dir/$(basename "$program")" --version >"$work/out" 2>"$work/err"
[ $? = 3 ] || fail "--version without the module: not exit 3"
expect_in out "module $module: cannot be loaded"

checks_verdict "a module path too long, refused as expected"
