#!/usr/bin/env bash
# The release zip's contents: check_zip.sh ZIP HOST_DIR (the build with the
# module and bin/kqa_batch.exe; WINEPREFIX set). The module in the zip runs in
# the batch program, its version record names the zip's version, the entries
# carry its build time, the sums hold, and the guide is plain text for Windows
# that quotes the module's own texts.
# A check that fails is reported and the others still run (hence no errexit);
# the exit status counts them.
set -uo pipefail
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
checks_start "ZIP HOST_DIR" "$@"
zip=$1
host_dir=$2

names="KQATessarolind.xll KQATessarolind-check.xlsx INSTALL.txt SHA256SUMS"
listed=$(unzip -Z1 "$zip" | tr '\n' ' ' | sed 's/ $//')
[ "$listed" = "$names" ] || fail "entries '$listed', not '$names'"
unzip -Z "$zip" | awk 'NR > 2 && $1 ~ /^[-d]/ && $1 != "-rw-r--r--" { bad = 1; print "FAIL: mode " $1 " of " $NF }
                       END { exit bad }' || failures=$((failures + 1))
unzip -q "$zip" -d "$work/zip" || fail "cannot unzip"
cd "$work/zip" || exit 1

# The sums cover the other three entries, in order, and hold; CRLF, for
# Notepad, which sha256sum -c reads too.
[ "$(grep -c $'\r$' SHA256SUMS)" = 3 ] && [ "$(wc -l <SHA256SUMS)" = 3 ] || fail "SHA256SUMS is not 3 lines with CRLF"
sums=$(tr -d '\r' <SHA256SUMS | awk '{ print $2 }' | tr '\n' ' ' | sed 's/ $//')
[ "$sums" = "KQATessarolind.xll KQATessarolind-check.xlsx INSTALL.txt" ] || fail "SHA256SUMS lists '$sums'"
sha256sum --quiet -c SHA256SUMS || fail "SHA256SUMS does not hold"

# The zipped module is the built one, and runs: the batch program beside it.
cmp -s KQATessarolind.xll "$host_dir/bin/KQATessarolind.xll" || fail "the zipped module is not the built one"
mkdir "$work/run" && cp "$host_dir/bin/kqa_batch.exe" "$host_dir/bin/XLCall32.dll" KQATessarolind.xll "$work/run/"
wine "$work/run/kqa_batch.exe" 2 10 >"$work/life.txt" 2>&1 || fail "the zipped module does not run: $(cat "$work/life.txt")"
grep -q '^ *2 *10 *24.773175159298862$' "$work/life.txt" || fail "LinExpT50(2, 10) from the zipped module: $(cat "$work/life.txt")"
version=$(sed -n 's/.*version record: file \([0-9.]*\), product .*/\1/p' "$work/life.txt")
[ "$(basename "$zip")" = "KQATessarolind-$version.zip" ] || fail "the zip's name does not carry the module's version $version"

# Every entry carries the module's build time. A zip's times step by 2 s, and
# zip rounds an odd second up.
built=$(sed -n 's/^ *| built on \(.*\) at \(.*\)$/\1 \2/p' "$work/life.txt" | tr -d '\r')
built=$(TZ=UTC0 date -d "$built" +%s 2>/dev/null) || fail "no build time in the greeting"
zip_time() { TZ=UTC0 date -d "@$1" +%Y%m%d.%H%M%S; }
times=$(TZ=UTC0 unzip -Z -T "$zip" | awk 'NR > 2 && $1 ~ /^-/ { print $(NF - 1) }' | sort -u)
[ "$times" = "$(zip_time $((built / 2 * 2)))" ] || [ "$times" = "$(zip_time $(((built + 1) / 2 * 2)))" ] ||
  fail "entry times '$times', not the build time $(zip_time "$built")"

# The guide: ASCII, CRLF throughout, filled in, and quoting what the module shows.
LC_ALL=C grep -q '[^ -~'$'\r'']' INSTALL.txt && fail "INSTALL.txt has bytes outside printable ASCII"
[ "$(grep -c $'\r$' INSTALL.txt)" = "$(wc -l <INSTALL.txt)" ] || fail "INSTALL.txt has lines without CRLF"
grep -q '@' INSTALL.txt && fail "INSTALL.txt keeps a placeholder: $(grep '@' INSTALL.txt)"
grep -q "^KQATessarolind $version: " INSTALL.txt || fail "INSTALL.txt does not name version $version"
quote() {  # quote TEXT: the guide holds the module's text
  grep -qF -- "$1" INSTALL.txt || fail "INSTALL.txt lacks the module's text '$1'"
}
quote "$(sed -n 's/^ *| *\(Thank you for adding .*\)$/\1/p' "$work/life.txt" | tr -d '\r')"
quote "$(sed -n 's/^ *| *\(Farewell .*\)$/\1/p' "$work/life.txt" | tr -d '\r')"
quote "\"$(sed -n 's/^ *category *\(.*\)$/\1/p' "$work/life.txt" | tr -d '\r')\""
quote "\"$(sed -n 's/.*xlAddInManagerInfo(1) -> "\([^"]*\)".*/\1/p' "$work/life.txt")\""
quote "$(sed -n 's/^ *description *\(.*\)$/\1/p' "$work/life.txt" | tr -d '\r')"
for topic in 32-bit 64-bit "About Excel" Unblock "Trusted Locations" "Add-ins" "Browse..." \
             "Insert Function" KQATessarolind-check.xlsx "no half-time" Untick \
             "Get-FileHash" "certutil -hashfile" antivirus \
             "Require Application Add-ins to be signed by Trusted Publisher" \
             "Disable all Application Add-ins" "read-only" \
             "KQATessarolind-$version.oxt" "Ctrl+Shift+F9" "--terminate_after_init" \
             "KQATessarolind-batch-$version-win32.zip" "kqa_batch.exe --csv"; do
  quote "$topic"
done
# Each title's underline is as long as the title.
awk '{ sub(/\r$/, "") } /^(=+|-+)$/ && NR > 1 && length($0) != length(previous) {
       print "FAIL: the underline of \"" previous "\" is " length($0) " long, the title " length(previous); bad = 1 }
     { previous = $0 } END { exit bad }' INSTALL.txt || failures=$((failures + 1))

checks_verdict "the zip holds $names as it should"
