#!/usr/bin/env bash
# Makes the release a second time, in build and output trees of its own, with
# another umask, time zone and locale, and compares it byte for byte with the
# first: check_reproducible.sh ROOT ZIP WORK_DIR (SOURCE_DATE_EPOCH as for ZIP)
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
second=$work/dist/$(basename "$zip")
if ! cmp "$zip" "$second"; then
  echo "FAIL: two runs on one commit differ"
  exit 1
fi
echo "two runs agree: $(sha256sum <"$zip" | cut -d' ' -f1)"
