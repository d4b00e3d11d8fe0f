#!/usr/bin/env bash
# Makes the release a second time, in build and output trees of its own, with
# another umask, time zone and locale, and compares it byte for byte with the
# first, the zip and what is made beside it (the Calc extension, the batch
# program's zip and Debian package, the wheel and the R package):
# check_reproducible.sh ROOT ZIP WORK_DIR (SOURCE_DATE_EPOCH as for ZIP)
# Each step's failure is reported with what it printed (hence no errexit).
set -uo pipefail
root=$1
zip=$2
work=$3
rm -rf "$work" && mkdir -p "$work" || exit 1
if ! (umask 077 && TZ=Pacific/Chatham LC_ALL=C.UTF-8 \
      "$root/scripts/package" --build "$work/build" --dist "$work/dist") >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  echo "FAIL: the second run of scripts/package failed"
  exit 1
fi
dist=$(dirname "$zip")
version=${zip##*/KQATessarolind-}
version=${version%.zip}
for made in "$zip" "${zip%.zip}.oxt" "$dist/KQATessarolind-batch-$version-win32.zip" \
  "$dist/kqa-batch_${version}_amd64.deb" "$dist"/kqa_tessarolind-*.whl "$dist"/KQATessarolind_*.tar.gz; do
  if ! cmp "$made" "$work/dist/$(basename "$made")"; then
    echo "FAIL: two runs on one commit differ"
    exit 1
  fi
  sum=$(sha256sum <"$made" | cut -d' ' -f1)
  echo "two runs agree: $(basename "$made") $sum"
  # The sum to post beside the download, as the run printed it.
  case $made in
    "$zip") line="SHA-256 of the zip, to post beside the download: $sum" ;;
    *.oxt) line="SHA-256 of the Calc extension, to post beside its download: $sum" ;;
    *) line="SHA-256 of $(basename "$made"), to post beside its download: $sum" ;;
  esac
  grep -qxF "$line" "$work/package.log" || { echo "FAIL: scripts/package does not print: $line"; exit 1; }
done
# Only a failure's reader would look at the second build tree.
rm -rf "$work/build"
