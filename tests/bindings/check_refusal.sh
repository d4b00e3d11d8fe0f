#!/usr/bin/env bash
# A compiler that ignores the bindings' flags and contracts into FMA: building
# the wheel and installing the R package both stop, saying why.
#   check_refusal.sh ROOT OUT VERSION
set -uo pipefail
root=$1 out=$2 version=$3
# shellcheck source=scripts/lib/bindings.sh
. "$root/scripts/lib/bindings.sh"
# shellcheck source=tests/support/checks.sh
. "$root/tests/support/checks.sh"
grep -qw fma /proc/cpuinfo || { echo "this processor has no FMA: nothing to contract into"; exit 77; }
work=$out/refusal
rm -rf "$work" && mkdir -p "$work/dist" "$work/rlib" || exit 1
cat >"$work/deaf-g++" <<'COMPILER'
#!/usr/bin/env bash
kept=()
for flag; do
  case $flag in -fno-* | -ffp-contract=* | -mno-fma* | -fsigned-zeros | -ftrapping-math | -fmath-errno) ;; *) kept+=("$flag") ;; esac
done
exec g++ "${kept[@]}" -mfma -ffp-contract=fast
COMPILER
chmod +x "$work/deaf-g++"
printf 'CXX17 = %s\n' "$work/deaf-g++" >"$work/Makevars"

kqa_stage_bindings "$root" "$work/stage" || exit 1
if CC=$work/deaf-g++ CXX=$work/deaf-g++ kqa_build_wheel "$work/stage" "$work/dist" >"$work/wheel.log" 2>&1; then
  fail "a wheel was built by a compiler that changes the bits"
elif ! grep -q "differs from the native build's bits: its compiler changed the arithmetic" "$work/wheel.log"; then
  fail "the wheel's build failed without saying why: $(tail -n 5 "$work/wheel.log")"
fi
ls "$work/dist"/*.whl >/dev/null 2>&1 && fail "a wheel was left in $work/dist"

tarball=$(kqa_build_r_package "$work/stage" "$work/dist" "$version" 1700000000) || exit 1
if R_MAKEVARS_USER=$work/Makevars R CMD INSTALL -l "$work/rlib" "$tarball" >"$work/r.log" 2>&1; then
  fail "R CMD INSTALL installed a package whose bits differ"
elif ! grep -q "differs from the native build's bits: the package was compiled with flags that change the arithmetic" "$work/r.log"; then
  fail "R CMD INSTALL failed without saying why: $(tail -n 5 "$work/r.log")"
fi
[ -e "$work/rlib/KQATessarolind" ] && fail "a package was left in $work/rlib"
grep -q "deaf-g++" "$work/r.log" || fail "R did not compile with the deaf compiler"
checks_verdict "both refuse a build whose bits differ, saying why"
