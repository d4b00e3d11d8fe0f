#!/usr/bin/env bash
# The checkout lock: a second run beside a first stops at once, with its
# reason; a run right after one ends is taken, even when the first left a
# program running (as Wine's server outlives a script); a free checkout is
# taken. checkout_lock_test.sh PROJECT_ROOT
set -uo pipefail
lib=$1/scripts/lib/owner.sh
root=$(mktemp -d) || exit 1
trap 'kill_leftovers; rm -rf "$root"' EXIT
kill_leftovers() { local pid; for pid in $(cat "$root"/leftover.* 2>/dev/null); do kill "$pid" 2>/dev/null; done; }
# shellcheck source=tests/support/checks.sh
. "$1/tests/support/checks.sh"

# A script in the checkout ROOT: it takes the lock, then leaves a program
# behind and ends (run leave N), or waits for ROOT/go and ends with status 7.
cat >"$root/run" <<EOF
#!/usr/bin/env bash
. "$lib"
kqa_lock_checkout "$root" "\$0" "\$@"
touch "$root/running"
if [ "\${1:-}" = leave ]; then
  sleep 60 &
  echo "\$!" >"$root/leftover.\$2"
  exit 0
fi
while [ ! -e "$root/go" ]; do sleep 0.1; done
exit 7
EOF
chmod +x "$root/run"
unset KQA_HELD_LOCKS

"$root/run" leave 1 || fail "a free checkout was not taken"
kill -0 "$(cat "$root/leftover.1")" 2>/dev/null || fail "the first run left no program behind"
"$root/run" leave 2 2>"$root/right_after.err" ||
  fail "a run right after one was refused while its leftover program runs: $(cat "$root/right_after.err")"

rm -f "$root/running"
"$root/run" &
first=$!
for _ in $(seq 100); do [ -e "$root/running" ] && break; sleep 0.1; done
[ -e "$root/running" ] || fail "the first run did not start"
if "$root/run" 2>"$root/second.err"; then
  fail "a second run went on beside the first"
fi
grep -q "another run is building or testing in $root/build" "$root/second.err" ||
  fail "the second run did not say why it stopped: $(cat "$root/second.err")"
touch "$root/go"
wait "$first"
status=$?
[ "$status" = 7 ] || fail "the locked run's status was lost: $status, not 7"
checks_verdict "the checkout lock as expected"
