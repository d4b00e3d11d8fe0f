# shellcheck shell=bash
# Sourced by scripts/package after scripts/lib/release.sh and
# scripts/lib/signing.sh: the Windows batch program of a release, as a zip
# beside the add-in's.
# shellcheck source=scripts/lib/build.sh
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"

# kqa_make_batch_zip WIN32_DIR MODULE STAGE EPOCH VERSION ZIP [CERT.p12
# PASSWORD_FILE TIMESTAMP_URL]: ZIP holds kqa_batch.exe and XLCall32.dll from
# the build in WIN32_DIR, stripped (and signed when a certificate is given),
# MODULE (the add-in zip's own), README.txt with the program's usage, and
# SHA256SUMS; every entry dated EPOCH, in a fixed order. Wine's environment is
# set.
kqa_make_batch_zip() {
  local win32=$1 module=$2 stage=$3 epoch=$4 version=$5 zip=$6 certificate=${7:-} password_file=${8:-}
  local timestamp=${9:-} file usage names=(kqa_batch.exe XLCall32.dll KQATessarolind.xll README.txt SHA256SUMS)
  rm -rf "$stage" && mkdir -p "$stage" || return 1
  # Without the debugger's data (5 MB of 6), and with no time stamp, as the
  # link made them (strip writes SOURCE_DATE_EPOCH's).
  for file in kqa_batch.exe XLCall32.dll; do
    SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-debug -o "$stage/$file.unsigned" "$win32/bin/$file" ||
      return 1
    if [ -z "$certificate" ]; then
      mv "$stage/$file.unsigned" "$stage/$file" || return 1
    else
      kqa_sign_pe "$certificate" "$password_file" "$timestamp" "$stage/$file.unsigned" "$stage/$file" &&
        rm -f "$stage/$file.unsigned" || return 1
    fi
  done
  cp "$module" "$stage/KQATessarolind.xll" || return 1
  # The usage as the zipped program prints it, so that the two never differ.
  usage=$(cd "$stage" && wine ./kqa_batch.exe --help) || return 1
  # Windows line ends, for Notepad; each title's underline as long as the
  # title once its version is filled in.
  KQA_USAGE=$usage awk -v version="$version" '
       { gsub(/@VERSION@/, version) }
       $0 == "@USAGE@" { n = split(ENVIRON["KQA_USAGE"], lines, "\n"); for (i = 1; i <= n; i++) printf "%s\r\n", lines[i]; next }
       /^(=+|-+)$/ && NR > 1 { line = ""; while (length(line) < length(title)) line = line substr($0, 1, 1); $0 = line }
       { title = $0; printf "%s\r\n", $0 }' "$kqa_root/release/batch/README.txt" >"$stage/README.txt" || return 1
  (cd "$stage" &&
    sha256sum "${names[@]:0:4}" | sed 's/$/\r/' >SHA256SUMS &&
    chmod 0644 "${names[@]}" &&
    touch -d "@$epoch" "${names[@]}" &&
    rm -f "$zip.part" &&
    TZ=UTC0 zip -X -q -9 "$zip.part" "${names[@]}") || return 1
  mv "$zip.part" "$zip"
}
