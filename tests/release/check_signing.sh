#!/usr/bin/env bash
# scripts/package --sign with a throw-away self-signed certificate:
#   check_signing.sh ROOT UNSIGNED_ZIP WORK_DIR (SOURCE_DATE_EPOCH as for the zip)
# The signed zip's module verifies against the certificate, is the unsigned
# zip's module plus a signature (scripts/check_signed), still runs in the
# batch program, and SHA256SUMS covers the signed module; the batch
# program's zip has its program and host signed so, and the signed module. A
# wrong password, a file that is no certificate and a missing one each fail
# with a message, and leave no zip.
# A check that fails is reported and the others still run (hence no errexit).
set -uo pipefail
root=$1
unsigned_zip=$2
work=$3
# shellcheck source=tests/support/checks.sh
. "$(dirname "$0")/../support/checks.sh"
rm -rf "$work" && mkdir -p "$work/key" "$work/unsigned" "$work/signed" || exit 1
chmod 700 "$work/key" || exit 1

# The key lives in the work tree only, for this run.
key=$work/key
printf 'a throw-away pass phrase\n' >"$key/password"
printf 'not it\n' >"$key/wrong"
if ! { openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=KQATessarolind test publisher" \
         -addext "extendedKeyUsage=codeSigning" -keyout "$key/key.pem" -out "$key/cert.pem" &&
       openssl pkcs12 -export -inkey "$key/key.pem" -in "$key/cert.pem" -out "$key/cert.p12" \
         -passout "file:$key/password"; } >"$work/openssl.log" 2>&1; then
  cat "$work/openssl.log"
  echo "FAIL: cannot make the test certificate"
  exit 1
fi

package() {  # package LOG ARGUMENTS...: scripts/package into the work tree
  local log=$1
  shift
  "$root/scripts/package" --build "$work/build" --dist "$work/dist" "$@" >"$log" 2>&1
}

if ! package "$work/sign.log" --sign "$key/cert.p12" --password-file "$key/password"; then
  cat "$work/sign.log"
  echo "FAIL: scripts/package --sign failed"
  exit 1
fi
zip=$(tail -n 1 "$work/sign.log")
[ "$(basename "$zip")" = "$(basename "$unsigned_zip")" ] || fail "the signed zip is $zip"
grep -q "^SHA-256 of the zip, to post beside the download: $(sha256sum <"$zip" | cut -d' ' -f1)\$" \
  "$work/sign.log" || fail "scripts/package does not print the zip's SHA-256"
unzip -q "$zip" -d "$work/signed" && unzip -q "$unsigned_zip" -d "$work/unsigned" || fail "cannot unzip"
module=$work/signed/KQATessarolind.xll

verified=$(osslsigncode verify -in "$module" -CAfile "$key/cert.pem" 2>&1) &&
  grep -q "Signature verification: ok" <<<"$verified" ||
  fail "the signed module does not verify against the certificate: $verified"
grep -q "KQATessarolind test publisher" <<<"$verified" || fail "the signature does not name the signer"
"$root/scripts/check_signed" "$module" "$work/unsigned/KQATessarolind.xll" ||
  fail "the signed module does not strip back to the unsigned one"
cmp -s "$module" "$work/unsigned/KQATessarolind.xll" && fail "the module in the signed zip is unsigned"
(cd "$work/signed" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold for the signed zip"
grep -q "^$(sha256sum <"$module" | cut -d' ' -f1)  KQATessarolind.xll"$'\r'"\$" "$work/signed/SHA256SUMS" ||
  fail "SHA256SUMS does not list the signed module"
# The signed module still loads and computes, in the batch program of its build.
. "$root/scripts/lib/build.sh" && kqa_wine_env "$work/build/win32" || fail "no Wine prefix"
host=$work/build/win32/bin
mkdir "$work/run" && cp "$host/kqa_batch.exe" "$host/XLCall32.dll" "$module" "$work/run/" &&
  wine "$work/run/kqa_batch.exe" 2 10 >"$work/life.txt" 2>&1 &&
  grep -q '^ *2 *10 *24.773175159298862$' "$work/life.txt" ||
  fail "the signed module does not run: $(cat "$work/life.txt")"
for entry in KQATessarolind-check.xlsx INSTALL.txt; do
  cmp -s "$work/signed/$entry" "$work/unsigned/$entry" || fail "$entry differs from the unsigned zip's"
done

# The batch program's zip: its program and host signed, each the unsigned
# zip's file plus a signature, and the signed module of the add-in's zip.
batch=KQATessarolind-batch-${zip##*/KQATessarolind-}
batch=${batch%.zip}-win32.zip
mkdir -p "$work/batch_signed" "$work/batch_unsigned" &&
  unzip -q "$work/dist/$batch" -d "$work/batch_signed" &&
  unzip -q "$(dirname "$unsigned_zip")/$batch" -d "$work/batch_unsigned" || fail "cannot unzip $batch"
for file in kqa_batch.exe XLCall32.dll; do
  verified=$(osslsigncode verify -in "$work/batch_signed/$file" -CAfile "$key/cert.pem" 2>&1) &&
    grep -q "Signature verification: ok" <<<"$verified" || fail "the batch zip's $file does not verify: $verified"
  "$root/scripts/check_signed" "$work/batch_signed/$file" "$work/batch_unsigned/$file" ||
    fail "the batch zip's signed $file does not strip back to the unsigned one"
done
cmp -s "$work/batch_signed/KQATessarolind.xll" "$module" || fail "the signed batch zip's module is not the signed add-in's"
(cd "$work/batch_signed" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold for the signed batch zip"

# Failures: each names its cause, fails, and leaves no zip (not even the
# signed one made above).
refused() {  # refused WHAT EXPECTED-TEXT ARGUMENTS...
  local what=$1 expected=$2 log="$work/refused.log"
  shift 2
  if package "$log" "$@"; then
    fail "$what: scripts/package succeeded"
  elif ! grep -q -- "$expected" "$log"; then
    fail "$what: no message '$expected': $(cat "$log")"
  fi
  [ -e "$zip" ] && fail "$what: a zip is left at $zip"
  [ -z "$(ls -A "$work/dist")" ] || fail "$what: the dist folder holds $(ls "$work/dist")"
}
echo "no certificate" >"$key/junk.p12"
refused "a wrong password" "signing the module with .* failed" \
  --sign "$key/cert.p12" --password-file "$key/wrong"
refused "a file that is no certificate" "signing the module with .* failed" \
  --sign "$key/junk.p12" --password-file "$key/password"
refused "a missing certificate" "cannot read $key/none.p12" \
  --sign "$key/none.p12" --password-file "$key/password"
refused "a missing password file" "cannot read $key/none" \
  --sign "$key/cert.p12" --password-file "$key/none"
refused "no password file" "takes both --sign" --sign "$key/cert.p12"
grep -q "a throw-away pass phrase" "$work"/*.log "$work/build/package.log" && fail "the password shows in a log"

[ "$failures" = 0 ] && rm -rf "$work/build" "$work/run"  # only a failure's reader would look at them
checks_verdict "the signed zip's module verifies and strips back to the unsigned one;" \
  "bad certificates and passwords fail cleanly"
