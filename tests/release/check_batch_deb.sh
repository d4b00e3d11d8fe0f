#!/usr/bin/env bash
# The batch program's Debian package as a file: check_batch_deb.sh DEB VERSION
# Its control fields, its files and their modes, its program running from
# the unpacked tree (its libraries found beside it), the man page holding the
# usage that program prints line for line, and lintian: no error and no
# warning (no tag at all is left; a new one must be mended or explained in
# docs/release.md).
# A check that fails is reported and the others still run (hence no errexit).
set -uo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
checks_start "DEB VERSION" "$@"
deb=$1
version=$2

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(basename "$deb")" = "kqa-batch_${version}_amd64.deb" ] || fail "named $(basename "$deb")"
[ "$(field Package)" = kqa-batch ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = amd64 ] ||
  fail "control: $(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')"
depends=$(field Depends)
grep -q '^libc6 (>= [0-9.]*)' <<<"$depends" && grep -q 'libstdc++6 (>= ' <<<"$depends" ||
  fail "Depends '$depends' is not what dpkg-shlibdeps finds (libc6, libstdc++6, with versions)"

expected="-rw-r--r-- ./usr/lib/kqa-batch/KQATessarolind.so
-rw-r--r-- ./usr/lib/kqa-batch/libXLCall32.so
-rw-r--r-- ./usr/lib/kqa-batch/libwinapi_posix.so
-rw-r--r-- ./usr/share/doc/kqa-batch/batch.md.gz
-rw-r--r-- ./usr/share/doc/kqa-batch/changelog.gz
-rw-r--r-- ./usr/share/doc/kqa-batch/copyright
-rw-r--r-- ./usr/share/man/man1/kqa-batch.1.gz
-rwxr-xr-x ./usr/lib/kqa-batch/kqa_batch
lrwxrwxrwx ./usr/bin/kqa-batch -> ../lib/kqa-batch/kqa_batch"
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $2 = $3 = $4 = $5 = ""; print }' | tr -s ' ' | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "files: $(diff <(echo "$expected") <(echo "$listed"))"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { bad = 1; print "FAIL: owner " $2 " of " $NF } END { exit bad }' ||
  failures=$((failures + 1))

# The program runs where it was unpacked, and the man page holds its usage.
dpkg-deb -x "$deb" "$work/tree" || fail "cannot unpack"
"$work/tree/usr/bin/kqa-batch" --help >"$work/usage.txt" || fail "the unpacked program's --help failed"
grep -q '^usage: kqa_batch' "$work/usage.txt" || fail "no usage from the unpacked program: $(head -n 2 "$work/usage.txt")"
"$work/tree/usr/bin/kqa-batch" 2 10 >"$work/pairs.txt" 2>&1 || fail "the unpacked program fails: $(cat "$work/pairs.txt")"
grep -q '^loaded .*/tree/usr/lib/kqa-batch/KQATessarolind.so$' "$work/pairs.txt" &&
  grep -q '^ *2 *10 *24.773175159298862$' "$work/pairs.txt" ||
  fail "the unpacked program does not load its module beside it: $(head -n 3 "$work/pairs.txt")"
zcat "$work/tree/usr/share/man/man1/kqa-batch.1.gz" >"$work/kqa-batch.1" || fail "no man page"
grep -q '^\.TH KQA-BATCH 1 .*"kqa-batch '"$version"'"' "$work/kqa-batch.1" || fail "the man page's title: $(head -n 1 "$work/kqa-batch.1")"
sed -n '/^\.nf$/,/^\.fi$/p' "$work/kqa-batch.1" | sed -e '1d' -e '$d' -e 's/^\\&//' -e 's/\\-/-/g' -e 's/\\e/\\/g' |
  cmp -s - "$work/usage.txt" || fail "the man page does not hold what kqa-batch --help prints"
if command -v man >/dev/null; then
  MANWIDTH=100 man -l "$work/kqa-batch.1" 2>"$work/man.err" | grep -q -- '--t50-header NAME' ||
    fail "man does not show the usage: $(cat "$work/man.err")"
  [ -s "$work/man.err" ] && fail "man warns: $(cat "$work/man.err")"
fi

# lintian, every tag shown: none may be left.
lintian --info --display-info --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' >"$work/lintian.txt"
[ -s "$work/lintian.txt" ] && fail "lintian: $(cat "$work/lintian.txt")"

checks_verdict "$(basename "$deb"): its control, files, program, man page and lintian as they should be"
