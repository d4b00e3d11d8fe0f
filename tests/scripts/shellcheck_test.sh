#!/usr/bin/env bash
# Every shell script of the checkout, run or sourced, clean at shellcheck's
# warning level: shellcheck_test.sh ROOT SHELLCHECK
set -uo pipefail
root=$1
shellcheck=$2
scripts=()
while IFS= read -r -d '' file; do
  first=
  IFS= read -r first <"$file" 2>/dev/null
  case $first in
    '#!'*sh | '# shellcheck shell='*) scripts+=("$file") ;;
  esac
done < <(find "$root" \( -path "$root/build" -o -path "$root/dist" -o -name .git \) -prune -o -type f -print0)
if [ ${#scripts[@]} -lt 10 ]; then
  echo "FAIL: only ${#scripts[@]} shell scripts found in $root"
  exit 1
fi
# From the root, where the scripts' source directives point.
(cd "$root" && "$shellcheck" -x -S warning "${scripts[@]}") || exit 1
echo "${#scripts[@]} scripts clean"
