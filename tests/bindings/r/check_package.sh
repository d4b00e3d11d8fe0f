#!/usr/bin/env bash
# R CMD check --no-manual of the R source package: no ERROR, no WARNING.
#   check_package.sh DIST VERSION WORK
# The check asks CRAN's index of the package's dependencies; an empty local
# repository answers instead, without the network.
set -uo pipefail
dist=$1 version=$2 work=$3
rm -rf "$work" && mkdir -p "$work/repository/src/contrib" && : >"$work/repository/src/contrib/PACKAGES" || exit 1
echo "options(repos = c(CRAN = \"file://$work/repository\"))" >"$work/Rprofile"
cd "$work" || exit 1
R_PROFILE_USER=$work/Rprofile R CMD check --no-manual "$dist/KQATessarolind_$version.tar.gz" >check.out 2>&1
status=$?
log=$work/KQATessarolind.Rcheck/00check.log
verdict=$(grep '^Status:' "$log" 2>/dev/null)
echo "R CMD check: status $status, ${verdict:-no verdict}"
if [ "$status" != 0 ] || [ -z "$verdict" ] || grep -Eq 'ERROR|WARNING' <<<"$verdict"; then
  cat check.out
  exit 1
fi
grep -E 'NOTE$' -A3 "$log"
