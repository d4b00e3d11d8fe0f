# shellcheck shell=bash disable=SC2034  # program, runner and work: for the checks and the test
# The start the batch program's end-to-end tests share: PROGRAM [RUNNER] as
# the test's own arguments, a work folder removed at the end, and the checks.
program=$1
runner=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/batch/program/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
