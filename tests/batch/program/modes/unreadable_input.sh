#!/usr/bin/env bash
# Unreadable input: exit 2 with the reason, nothing computed, no usage text.
# unreadable_input.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

run 2 --csv "$work/missing.csv"
expect_not_in err "usage:"
expect_in err "no such file"
expect_not_in err "xlAutoOpen"
run 2 --csv "$work"
expect_in err "a directory, not a file"
run 2 --csv /dev/null
expect_in err "a device, not a file"
mkdir -p "$work/sub"
for device in aux com1 nul NUL.csv "$work/sub/lpt1.txt"; do
  run 2 --csv "$device"
  [ -n "$runner" ] && expect_in err "a device name, not a file"
done
$runner "$program" --csv - <&- >"$work/out" 2>"$work/err"
[ $? = 2 ] || fail "closed standard input: not exit 2"
expect_in err "cannot read standard input"
$runner "$program" --csv - <"$work" >"$work/out" 2>"$work/err"
[ $? = 2 ] || fail "a directory as standard input: not exit 2"
expect_in err "cannot read standard input"
printf '2,10\n' >"$work/secret.csv"
chmod 000 "$work/secret.csv"
if [ "$(id -u)" != 0 ]; then
  run 2 --csv "$work/secret.csv"
  expect_in err "permission denied"
elif [ -z "$runner" ]; then  # root reads everything: as nobody
  chmod 755 "$work"
  # The build tree may lie where nobody cannot reach it (a clone in a private
  # temporary directory): then this case cannot be shown, and says so.
  if ! as_plain_user "$program" 2 10 >/dev/null 2>&1; then
    echo "note: the program is out of nobody's reach here; the no-permission case is not run"
  else
    as_plain_user "$program" --csv "$work/secret.csv" >"$work/out" 2>"$work/err"
    [ $? = 2 ] || fail "a file without permission: not exit 2"
    expect_in err "permission denied"
  fi
fi

checks_verdict "unreadable inputs refused as expected"
