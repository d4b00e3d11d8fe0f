# shellcheck shell=bash
# Sourced by scripts/package: Authenticode signing of a Windows file with
# osslsigncode, the same for the module and the batch program's files.

# kqa_sign_pe CERT.p12 PASSWORD_FILE TIMESTAMP_URL IN OUT: OUT is IN signed
# (a time-stamp server asked only when the URL is not empty). On failure OUT
# is removed and osslsigncode's words are on standard error.
kqa_sign_pe() {
  local certificate=$1 password_file=$2 timestamp=$3 in=$4 out=$5 signing said
  signing=(osslsigncode sign -pkcs12 "$certificate" -readpass "$password_file" -h sha256
           -n KQATessarolind -in "$in" -out "$out")
  [ -n "$timestamp" ] && signing+=(-ts "$timestamp")
  if ! said=$("${signing[@]}" 2>&1); then
    rm -f "$out"
    echo "$said" >&2
    return 1
  fi
}
