#!/usr/bin/env bash
# A second run in a checkout where one is running must stop at once, with its
# reason, and leave the first run's build alone; a free checkout is taken.
set -uo pipefail
. "$1/scripts/lib.sh"
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

( kqa_lock_checkout "$root" ) || fail "a free checkout was not taken"

mkdir -p "$root/build"
exec {first}>"$root/build/.checkout.lock"
flock -n "$first" || fail "the first run's lock was not taken"
if ( kqa_lock_checkout "$root" ) 2>"$root/second.err"; then
  fail "a second run went on beside the first"
fi
grep -q "another run is building or testing in $root/build" "$root/second.err" ||
  fail "the second run did not say why it stopped: $(cat "$root/second.err")"

exec {first}>&-
( kqa_lock_checkout "$root" ) || fail "the checkout was not taken after the first run ended"
[ "$failures" = 0 ]
