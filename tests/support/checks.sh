# shellcheck shell=bash
# What the shell tests share: failures counted and named by their script,
# the start (the arguments, a work folder), the verdict, a run as a plain
# user, and the rows of kappa and tempt they feed the batch program. A check
# that fails is reported and the others still run (hence no errexit in the
# tests).
failures=0
checks_name=$(basename "$0" .sh)

fail() {  # fail TEXT: one failed check, named by its script
  echo "FAIL: $checks_name: $*"
  failures=$((failures + 1))
}

# checks_start USAGE ARGUMENTS...: a test's start: refused, with its usage,
# unless given as many arguments as USAGE names; then a work folder of its
# own, $work, removed when the test ends.
checks_start() {
  local usage=$1 usage_names
  shift
  read -ra usage_names <<<"$usage"
  if [ "$#" != "${#usage_names[@]}" ]; then
    echo "usage: $(basename "$0") $usage" >&2
    exit 2
  fi
  work=$(mktemp -d) || exit 1
  trap 'rm -rf "$work"' EXIT
}

checks_verdict() {  # checks_verdict TEXT...: the text and status 0 if nothing failed
  if [ "$failures" != 0 ]; then
    echo "$checks_name: $failures checks failed"
    return 1
  fi
  echo "$*"
}

# as_plain_user COMMAND...: as the user nobody when root (who reads and
# writes everything), else as oneself.
as_plain_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

# many_rows COUNT [KAPPA_CYCLE TEMPT_FROM TEMPT_CYCLE]: rows "kappa,tempt" of
# whole numbers, kappa counting up to its cycle, tempt from TEMPT_FROM up its
# own (2000, 1 and 7 unless given).
many_rows() {
  awk -v n="$1" -v kappas="${2:-2000}" -v tempt="${3:-1}" -v tempts="${4:-7}" \
    'BEGIN { for (i = 0; i < n; i++) printf "%d,%d\n", i % kappas, tempt + i % tempts }'
}

# idle_input FIFO ROWS: ROWS rows into the named pipe FIFO, which then stays
# open and idle, as a terminal or `tail -f` does; its writer is idle_writer,
# a process group of its own under set -m. end_idle_input ends it.
idle_input() {
  [ -p "$1" ] || mkfifo "$1"
  (many_rows "$2" 2000 1 1; exec sleep 60) >"$1" &
  idle_writer=$!
}

end_idle_input() {
  kill -- -"$idle_writer" 2>/dev/null
  wait "$idle_writer" 2>/dev/null
}
