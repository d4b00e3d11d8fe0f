#!/usr/bin/env bash
# Any name the file system allows, and a name that is no text for a terminal.
# file_names.sh PROGRAM [RUNNER]
set -uo pipefail
# shellcheck source=tests/batch/program/start.sh
. "$(dirname "$0")/../start.sh"

name="$work/Ωμέγα данные 数据.csv"
printf '2,10\n' >"$name"
run 0 --csv "$name"
expect_out "2,10,24.773175159298862"
# Under Wine in a locale that is not UTF-8 such a name cannot come through:
# the message names the locale, and shows the name as it came, escaped.
if [ -n "$runner" ]; then
  wine_runner=$runner
  for locale in POSIX xx_XX.UTF-8; do
    runner="env LC_ALL=$locale $wine_runner"
    run 2 --csv "$name"
    expect_in err "UTF-8 locale"
    expect_in err "$work/"
    expect_not_in err "usage:"
  done
  runner=$wine_runner
fi
run 2 --csv "$work/esc$(printf '\033')[2J.csv"
expect_in err "esc\\x1b[2J.csv"

checks_verdict "file names as expected"
