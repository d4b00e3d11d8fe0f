# shellcheck shell=bash disable=SC2034  # program, runner and work: for the checks and the test
# The start every mode test shares: mode_test.sh PROGRAM [RUNNER] as the
# test's own arguments, a work folder removed at the end, and the checks.
program=$1
runner=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/batch/program/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
