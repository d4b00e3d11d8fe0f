#!/usr/bin/env bash
# The wheel and the R source package again, from another stage: the same bytes
# as build_bindings.sh made. check_reproducible.sh ROOT OUT VERSION
set -uo pipefail
root=$1 out=$2 version=$3
# shellcheck source=scripts/lib/bindings.sh
. "$root/scripts/lib/bindings.sh"
export SOURCE_DATE_EPOCH=1700000000
again=$out/again
rm -rf "$again" && mkdir -p "$again/dist" || exit 1
kqa_stage_bindings "$root" "$again/another stage" &&
  wheel=$(unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; kqa_build_wheel "$again/another stage" "$again/dist" 2>"$again/log") &&
  tarball=$(kqa_build_r_package "$again/another stage" "$again/dist" "$version" "$SOURCE_DATE_EPOCH" 2>>"$again/log") ||
  { cat "$again/log"; exit 1; }
failed=0
for made in "$wheel" "$tarball"; do
  if cmp "$made" "$out/dist-plain/$(basename "$made")"; then
    echo "$(basename "$made"): the same bytes again"
  else
    echo "FAIL: $(basename "$made") differs from the first build's"
    failed=1
  fi
done
# Bytecode would carry the build's paths, and is the installer's to make.
if unzip -l "$wheel" | grep -q '\.pyc$'; then
  echo "FAIL: $(basename "$wheel") holds bytecode"
  failed=1
fi
exit $failed
