#!/usr/bin/env bash
# The batch program's zip for Windows, as a user gets it:
#   check_batch_zip.sh BATCH_ZIP ADDIN_ZIP CLONE_WIN32_BIN TABLES_DIR WORK_DIR
# (Wine's environment set, for the clone's program). Its entries, sums,
# guide and imports; then, in a fresh Wine prefix with nothing else in it,
# unpacked into a folder whose path holds spaces and letters outside ASCII
# and run from another folder that holds decoys of its files, it answers
# every run of batch_runs.sh byte for byte as the clone's program does, and
# loads its module from beside itself only.
# A check that fails is reported and the others still run (hence no errexit).
set -uo pipefail
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
zip=$(absolute "$1")
addin_zip=$(absolute "$2")
clone=$(absolute "$3")
tables=$(absolute "$4")
work=$5
here=$(dirname "$0")
# shellcheck source=tests/support/checks.sh
. "$here/../support/checks.sh"
# shellcheck source=tests/release/compare_batch_runs.sh
. "$here/compare_batch_runs.sh"
clone_prefix=$WINEPREFIX
# Out of the build tree: a prefix is 590 MB, for the test's time only.
fresh_prefix=$(mktemp -d) || exit 1
cleanup() {
  WINEPREFIX=$fresh_prefix wineserver -k 2>/dev/null
  rm -rf "$work" "$fresh_prefix"
}
rm -rf "$work" && mkdir -p "$work" || exit 1
trap cleanup EXIT

names="kqa_batch.exe XLCall32.dll KQATessarolind.xll README.txt SHA256SUMS"
listed=$(unzip -Z1 "$zip" | tr '\n' ' ' | sed 's/ $//')
[ "$listed" = "$names" ] || fail "entries '$listed', not '$names'"
unzip -Z "$zip" | awk 'NR > 2 && $1 ~ /^[-d]/ && $1 != "-rw-r--r--" { bad = 1; print "FAIL: mode " $1 " of " $NF }
                       END { exit bad }' || failures=$((failures + 1))
folder="$work/Programme ü ω/KQA batch"
mkdir -p "$folder" && unzip -q "$zip" -d "$folder" || fail "cannot unzip"
cmp -s "$folder/KQATessarolind.xll" <(unzip -p "$addin_zip" KQATessarolind.xll) ||
  fail "the module is not the add-in zip's"
(cd "$folder" && [ "$(grep -c $'\r$' SHA256SUMS)" = 4 ] && [ "$(wc -l <SHA256SUMS)" = 4 ] &&
   sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS is not 4 lines with CRLF that hold"

# Only Windows' own DLLs, and the host beside it.
for file in kqa_batch.exe XLCall32.dll; do
  imports=$(i686-w64-mingw32-objdump -p "$folder/$file" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  [ -n "$imports" ] || fail "$file imports nothing, or objdump cannot read it"
  for dll in $imports; do
    case $dll in
      kernel32.dll | msvcrt.dll | shell32.dll | version.dll | user32.dll | advapi32.dll) ;;
      xlcall32.dll) [ "$file" = kqa_batch.exe ] || fail "$file imports $dll" ;;
      *) fail "$file imports $dll, not a DLL of Windows itself" ;;
    esac
  done
done

# The guide: ASCII, CRLF, filled in, and the program's usage line for line.
readme=$folder/README.txt
LC_ALL=C grep -q '[^ -~'$'\r'']' "$readme" && fail "README.txt has bytes outside printable ASCII"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README.txt has lines without CRLF"
grep -q '@' "$readme" && fail "README.txt keeps a placeholder: $(grep '@' "$readme")"
version=${zip##*/KQATessarolind-batch-}
version=${version%-win32.zip}
grep -q "^KQATessarolind batch $version: " "$readme" || fail "README.txt does not name version $version"
WINEPREFIX=$clone_prefix wine "$clone/kqa_batch.exe" --help | sed 's/$/\r/' >"$work/usage.txt" &&
  grep -qF -f "$work/usage.txt" "$readme" && [ "$(grep -cxF -f "$work/usage.txt" "$readme")" = "$(wc -l <"$work/usage.txt")" ] ||
  fail "README.txt does not hold the program's usage line for line"
for topic in "Command Prompt" PowerShell '& "C:\Tools\KQA batch\kqa_batch.exe"' '%ERRORLEVEL%' '$LASTEXITCODE' \
             Get-FileHash "certutil -hashfile" Unblock "exit status" --output Ctrl-C; do
  grep -qF -- "$topic" "$readme" || fail "README.txt lacks '$topic'"
done

# A fresh prefix: nothing of the checkout's in it.
export WINEPREFIX=$fresh_prefix
{ wineboot -i && wineserver -w; } >"$work/wineboot.log" 2>&1 || fail "cannot make a Wine prefix: $(tail -n 5 "$work/wineboot.log")"

# Decoys of its files in the folder it runs in: never loaded.
mkdir "$work/tables" && cp "$tables"/* "$work/tables/" &&
  echo "not a DLL" >"$work/tables/XLCall32.dll" && echo "not a module" >"$work/tables/KQATessarolind.xll" ||
  exit 1
module_path="Z:${folder//\//\\}\\KQATessarolind.xll"
"$here/batch_runs.sh" "$work/tables" "$work/zip" wine "$folder/kqa_batch.exe"
WINEPREFIX=$clone_prefix "$here/batch_runs.sh" "$tables" "$work/clone" wine "$clone/kqa_batch.exe"
compare_batch_runs "$work/clone" "$work/zip" "$module_path"

# Without its module beside it, it stops, though a real one lies in the
# folder it runs in.
lacking="$work/ohne Modul ü"
mkdir -p "$lacking" "$work/here" && cp "$folder/kqa_batch.exe" "$folder/XLCall32.dll" "$lacking/" &&
  cp "$folder/KQATessarolind.xll" "$work/here/" || exit 1
(cd "$work/here" && wine "$lacking/kqa_batch.exe" 2 10 >"$work/lacking.out" 2>&1)
status=$?
[ "$status" = 3 ] || fail "without its module beside it: status $status, not 3: $(cat "$work/lacking.out")"
grep -q "24.77" "$work/lacking.out" && fail "without its module beside it, it computed: $(cat "$work/lacking.out")"
grep -q "cannot load Z:.*ohne Modul ü.*KQATessarolind.xll" "$work/lacking.out" ||
  fail "without its module beside it: no message naming the module's place: $(cat "$work/lacking.out")"

checks_verdict "the batch zip in a fresh Wine prefix, from '$folder', answers as the clone's program byte for byte"
