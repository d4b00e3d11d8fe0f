#!/usr/bin/env bash
# Runs the batch program in each of its modes, and as a hostile user would:
# modes.sh PROGRAM [RUNNER]
# A check that fails is reported and the others still run (hence no errexit);
# the exit status counts them.
set -uo pipefail
program=$1
runner=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/batch/program/checks.sh
. "$(dirname "$0")/checks.sh"

expect_out() {  # expect_out TEXT: standard output is exactly TEXT (printf form)
  if [ "$(cat "$work/out")" != "$(printf "$1")" ]; then
    fail "output is not '$1'"; od -c "$work/out" | head
  fi
}

run 0
expect_in out "xlAutoOpen -> 1"
expect_in out "function     LinExpT50(kappa,t(empt))"
expect_in out "Tessarolind KQA"
expect_in out "Thank you for adding KQATessarolind.XLL"
expect_in out "0.6931468638"
expect_in out "   10  *"
expect_in out "an end of the search interval"
expect_in out "Farewell to KQATessarolind.XLL!"
expect_in out "host memory outstanding: 0"

run 0 2 10
expect_in out "24.7731751"

run 1 2 10 x 1
expect_in out "24.7731751"
expect_in err "'x' is not a number"

run 1 2 10 1e400 1 1 +-1
expect_in out "24.7731751"
expect_in err "kappa '1e400' is out of the range of a double"
expect_in err "tempt '+-1' is not a number"

run 2 1 2 3
expect_in err "usage:"
expect_in err "exit status"
expect_in err "5 writing standard output failed"
run 2 --bogus
expect_in err "usage:"

# The conventions of a command-line tool: the usage on standard output, the
# versions, each with status 0 and nothing else run.
for help in --help -h; do
  run 0 "$help"
  expect_in out "usage: kqa_batch"
  expect_in out "--output OUT"
  expect_in out "exit status"
  [ -s "$work/err" ] && fail "$help: standard error is not empty"
done
run 0 --version
version=$(sed -n 's/^project(KQATessarolind VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../../CMakeLists.txt")
expect_in out "kqa_batch $version"
if [ -n "$runner" ]; then
  expect_in out "module KQATessarolind.xll: file version $version, product version $version; built on "
else
  expect_in out "module KQATessarolind.so: no version record (a native build); built on "
fi
[ "$(wc -l <"$work/out")" = 2 ] || fail "--version: not two lines"
# The date is the one the module's greeting shows.
built=$(sed -n 's/.*; built on \(.*\) at \(.*\) UTC$/\1 at \2/p' "$work/out")
run 0
expect_in out "built on $built"
$runner "$program" --help >/dev/full 2>/dev/null
[ $? = 5 ] || fail "--help to a full disk: not exit 5"

# Unreadable input: exit 2 with the reason, nothing computed, no usage text.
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
elif [ -z "$runner" ] && command -v setpriv >/dev/null; then  # root reads everything: as nobody
  chmod 755 "$work"
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$program" "$@"; }
  # The build tree may lie where nobody cannot reach it (a clone in a private
  # temporary directory): then this case cannot be shown, and says so.
  if ! as_nobody 2 10 >/dev/null 2>&1; then
    echo "note: the program is out of nobody's reach here; the no-permission case is not run"
  else
    as_nobody --csv "$work/secret.csv" >"$work/out" 2>"$work/err"
    [ $? = 2 ] || fail "a file without permission: not exit 2"
    expect_in err "permission denied"
  fi
fi

# Any name the file system allows, and a name that is no text for a terminal.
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

# Rows: header, blank lines, bad rows shown safely, numbers read exactly;
# every row in its place, a longer row computed.
printf 'kappa,tempt\n2,10\n\nx,1\n1500,1\n1,2,3\n0,1\r\n' >"$work/rows.csv"
run 1 --csv "$work/rows.csv"
expect_out "kappa,tempt,t50\n2,10,24.773175159298862\n\nx,1,\n1500,1,10\n1,2,3,3.356702457139618\n0,1,0.6931468638146776"
expect_in err "row 4, column 1 (kappa): a text 'x'"
expect_in err "computed 4 rows, 1 bad"
# The add-in's life is told with --verbose, or once a step fails (below):
# otherwise standard error holds only the problems and the summary.
[ "$(wc -l <"$work/err")" = 2 ] || { fail "a CSV run's standard error is more than its problems"; cat "$work/err"; }
run 1 --verbose --csv "$work/rows.csv"
expect_in err "xlAutoClose -> 1"
expect_in err "Thank you for adding KQATessarolind.XLL"
expect_in err "host memory outstanding: 0"
expect_in err "computed 4 rows, 1 bad"
expect_out "kappa,tempt,t50\n2,10,24.773175159298862\n\nx,1,\n1500,1,10\n1,2,3,3.356702457139618\n0,1,0.6931468638146776"

printf '\357\273\2772.788352380314237e+32,1\n+-1,1\n1e400,1\n1,1e-400\nx\000y\033[31m,1\n000.50,2.50\n' >"$work/hard.csv"
run 1 --csv "$work/hard.csv"
expect_out "\357\273\2772.788352380314237e+32,1,0\n+-1,1,\n1e400,1,\n1,1e-400,\nx\000y\033[31m,1,\n000.50,2.50,2.86549165919134"
expect_in err "row 2, column 1 (kappa): a text '+-1'"
expect_in err "row 3, column 1 (kappa): a number out of the range of a double '1e400'"
expect_in err "row 4, column 2 (tempt): a number out of the range of a double '1e-400'"
expect_in err "row 5, column 1 (kappa): a text 'x\\x00y\\x1b[31m'"
expect_in err "computed 2 rows, 4 bad"

# The dialects spreadsheets write: one small file each, with its answers.
# UTF-16 text is refused, with the encoding and the remedy named; so is a tab
# file with decimal points and commas both.
dialects=$(cd "$(dirname "$0")" && pwd)/dialects
for input in "$dialects"/*.csv "$dialects"/*.txt; do
  name=$(basename "${input%.*}")
  expected=0
  [ "$name" = utf16 ] || [ "$name" = tab ] && expected=2
  run "$expected" --csv "$input"
  cmp -s "$work/out" "$dialects/$name.expected" || { fail "$name: not the expected answers"; od -c "$work/out" | head; }
done
expect_in err "UTF-16 text"
expect_in err "iconv -f UTF-16 -t UTF-8"
run 2 --csv "$dialects/tab.txt"
expect_in err "decimal points in some cells and decimal commas in others"
expect_in err "--decimal comma or --decimal point"
run 2 --dialect semicolon --csv "$dialects/comma_lf.csv"  # forced: one field per row
expect_out ""
expect_in err "in the semicolon dialect, column 2 (for tempt) is past the first row's 1 column; the first row: 1 'kappa,tempt'"
run 0 --dialect comma --csv "$dialects/comma_cr.csv"
cmp -s "$work/out" "$dialects/comma_cr.expected" || fail "--dialect comma: not the expected answers"
run 2 --dialect colon --csv "$work/rows.csv"
expect_in err "--dialect is comma, semicolon or tab"

# Tables LibreOffice Calc saved (libreoffice/make_fixtures.sh): English comma,
# German semicolon, and tab in both. Every row comes back in its place with
# its cells as they were; a cell formatted #,##0 or as a percentage is named,
# never read. Python's csv module reads the answers back.
calc=$(cd "$(dirname "$0")" && pwd)/libreoffice
for input in "$calc"/lab_*.csv "$calc"/lab_*.txt; do
  name=$(basename "${input%.*}")
  run 1 --csv "$input"
  cmp -s "$work/out" "$calc/$name.expected" || { fail "$name: not the expected answers"; od -c "$work/out" | head; }
  expect_in err "row 5 (line 6), column 3 (tempt): a thousands separator"
  expect_in err "row 6 (line 7), column 2 (kappa): a percentage '25%'"
  expect_in err "row 8 (line 9), column 2 (kappa): an empty cell"
  expect_in err "row 9 (line 10), column 2 (kappa): a text 'n/a'"
  expect_in err "computed 4 rows, 4 bad"
  python3 - "$input" "$work/out" <<'PY' || fail "$name: the answers do not read back as the table plus t50"
import csv, sys
dialect = {"lab_en_comma": ",", "lab_de_semicolon": ";"}.get(sys.argv[1].rsplit("/", 1)[1].rsplit(".", 1)[0], "\t")
read = lambda p: list(csv.reader(open(p, newline="", encoding="utf-8"), delimiter=dialect))
table, answers = read(sys.argv[1]), read(sys.argv[2])
assert len(table) == len(answers), (len(table), len(answers))
for row, answer in zip(table, answers):
    assert answer[:-1] == row, (row, answer)
assert answers[0][-1] == "t50" and answers[1][-1].replace(",", ".") == "24.773175159298862", answers[:2]
assert [a[-1] for a in answers[4:9]] == [""] * 5, answers[4:9]
PY
done
run 1 --decimal point --csv "$calc/lab_de_tab.txt"  # the user's word holds: commas are named, not read
expect_in err "row 3, column 2 (kappa): a thousands separator '0,5'"
run 2 --kappa Kappa --tempt temp --csv "$calc/lab_en_comma.csv"
expect_in err "no column is headed 'temp' (for tempt); the header: 1 'ID', 2 'kappa', 3 'tempt', 4 'notes'"
run 1 --kappa 2 --tempt " TEMPT " --t50-kind --csv "$calc/lab_en_comma.csv"
expect_in out '"S-003",1500,1,"two'
expect_in out 'lines; and a tab	here",10,interval end'
expect_in out '"ID","kappa","tempt","notes",t50,t50_kind'

printf '2,10\n' >"$work/in"
run 0 --csv -
expect_out "2,10,24.773175159298862"
rm -f "$work/in"

# Write errors: a status of their own, and the rows counted are the rows written.
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "%d,%d\n", i % 2000, 1 + i % 7 }' >"$work/many.csv"
$runner "$program" --csv "$work/many.csv" >/dev/full 2>"$work/err"
[ $? = 5 ] || fail "a full disk: not exit 5"
expect_in err "writing standard output failed: no space left on the device"
expect_in err "computed 0 rows"
$runner "$program" --csv "$work/many.csv" >&- 2>"$work/err"
[ $? = 5 ] || fail "a closed standard output: not exit 5"
expect_in err "writing standard output failed: the stream is closed"
# A non-blocking standard input whose rows come late: waited for, not an error.
(sleep 1; printf '2,10\n') | python3 -c 'import fcntl, os, sys
fcntl.fcntl(0, fcntl.F_SETFL, fcntl.fcntl(0, fcntl.F_GETFL) | os.O_NONBLOCK)
os.execvp(sys.argv[1], sys.argv[1:])' $runner "$program" --csv - >"$work/out" 2>"$work/err"
[ $? = 0 ] || { fail "a non-blocking standard input: not exit 0"; cat "$work/err"; }
expect_out "2,10,24.773175159298862"

# A file that cannot grow (a size limit, as a full disk): it ends at the last
# whole row.
(ulimit -f 64; trap '' XFSZ; exec $runner "$program" --csv "$work/many.csv" >"$work/limited" 2>"$work/err")
[ $? = 5 ] || fail "a file at its size limit: not exit 5"
expect_in err "writing standard output failed"
# Wine refuses to shorten the file a Windows program is given as standard
# output (SetEndOfFile: invalid handle): there the cut row stays.
if [ -z "$runner" ]; then
  [ "$(tail -c 1 "$work/limited" | od -An -c | tr -d ' ')" = '\n' ] || fail "a file at its size limit: a cut last row"
fi
[ "$(wc -l <"$work/limited")" -gt 1000 ] || fail "a file at its size limit: rows lost"
expect_in err "computed $(wc -l <"$work/limited") rows"
$runner "$program" --csv "$work/many.csv" 2>"$work/err" | head -c 1000 >/dev/null
[ "${PIPESTATUS[0]}" = 5 ] || fail "a closed pipe: not exit 5"
expect_in err "writing standard output failed: the reading end is closed"
expect_not_in err "computed 200000 rows"
$runner "$program" 2 10 >/dev/full 2>"$work/err"
[ $? = 5 ] || fail "the table to a full disk: not exit 5"

# Any thread count: the same bytes. Memory stays bounded (a ring of slots).
awk 'BEGIN { srand(5); for (i = 0; i < 100000; i++) printf "%.17g,%.17g\n", -1000 + 2100 * rand(), 10 ^ (-3 + 6 * rand()); print "x,1" }' >"$work/full.csv"
$runner "$program" --threads 1 --csv "$work/full.csv" >"$work/one.out" 2>/dev/null
for threads in 3 64; do
  $runner "$program" --threads "$threads" --csv "$work/full.csv" >"$work/out" 2>/dev/null
  [ $? = 1 ] || fail "--threads $threads: not exit 1"
  cmp -s "$work/one.out" "$work/out" || fail "--threads $threads: output differs from one thread's"
done
[ "$(wc -l <"$work/one.out")" = 100001 ] || fail "--threads 1: not 100001 rows"
for bad in 0 65 1.5 x; do
  run 2 --threads "$bad" --csv "$work/full.csv"
  expect_in err "--threads needs a whole number from 1 to 64"
done

# An input that stays open and idle, as a terminal or `tail -f` does: its
# writer sleeps after some rows. Jobs get process groups of their own, and
# signals go to the group, as a terminal sends them.
set -m
mkfifo "$work/idle"
idle_input() {  # idle_input ROWS: the rows, then an open and idle input
  (awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%d,1\n", i % 2000 }'; exec sleep 60) >"$work/idle" &
  idle_writer=$!
}
interrupt() {  # interrupt SIGNAL STATUS
  idle_input 1000
  $runner "$program" --csv "$work/idle" >"$work/out" 2>"$work/err" &
  local pid=$!
  await_rows "$work/out" 1000 || fail "$1: the rows did not come out"
  kill -"$1" -- -"$pid"
  wait "$pid"
  local status=$?
  kill -- -"$idle_writer" 2>/dev/null
  wait "$idle_writer" 2>/dev/null
  [ "$status" = "$2" ] || fail "$1 on an idle input: exit $status, not $2"
}
interrupt INT 130
expect_in err "kqa_batch: interrupted after 1000 rows"
expect_in err "computed 1000 rows, 0 bad"
[ "$(wc -l <"$work/out")" = 1000 ] || fail "SIGINT: not the 1000 rows"
if [ -z "$runner" ]; then  # Wine ends a Windows program on SIGTERM itself
  interrupt TERM 143
  expect_in err "kqa_batch: interrupted after 1000 rows"
fi

# A failure ends the program though its input is still open and idle.
idle_input 200000
start=$(date +%s)
$runner "$program" --csv "$work/idle" 2>"$work/err" | head -c 1000 >/dev/null
status=${PIPESTATUS[0]}
kill -- -"$idle_writer" 2>/dev/null
wait "$idle_writer" 2>/dev/null
[ "$status" = 5 ] || fail "a closed pipe, idle input: not exit 5"
[ $(( $(date +%s) - start )) -lt 30 ] || fail "a closed pipe, idle input: waited for the input"
expect_in err "writing standard output failed: the reading end is closed"
set +m

# Results only from a registered function: a module path too long for the
# host's counted text (256 to 259 characters, as the platform shows it).
length=257
[ -n "$runner" ] && length=255  # Wine shows Z: in front
bin=$(dirname "$program")
module=$(cd "$bin" && ls KQATessarolind.xll KQATessarolind.so 2>/dev/null)
dir=$work/long
while [ $(( ${#dir} + 21 + 1 + ${#module} )) -le $length ]; do dir=$dir/dddddddddddddddddddd; done
pad=$(( length - ${#dir} - 2 - ${#module} ))
dir=$dir/$(head -c "$pad" /dev/zero | tr '\0' e)
mkdir -p "$dir"
cp "$bin/$(basename "$program")" "$bin"/*XLCall32* "$bin/$module" "$dir/"
[ $(( ${#dir} + 1 + ${#module} )) = "$length" ] || fail "long path set-up: ${#dir}"
$runner "$dir/$(basename "$program")" 2 10 >"$work/out" 2>"$work/err"
[ $? = 3 ] || fail "a module path too long: not exit 3"
expect_in err "LinExpT50 is not registered: the module's path is 257 characters long"
expect_in err "Build in a shorter path"
expect_in err "nothing computed"
expect_not_in out "24.77"
$runner "$dir/$(basename "$program")" --csv "$work/rows.csv" >"$work/out" 2>"$work/err"
[ $? = 3 ] || fail "a module path too long, CSV: not exit 3"
[ -s "$work/out" ] && fail "a module path too long, CSV: rows written"
expect_in err "xlAutoOpen -> 1"  # the life up to the step that failed, though not --verbose
expect_in err "LinExpT50 is not registered"
$runner "$dir/$(basename "$program")" --version >"$work/out" 2>"$work/err"
[ $? = 0 ] || fail "--version with a module path too long: not exit 0"
rm "$dir/$module"
$runner "$dir/$(basename "$program")" --version >"$work/out" 2>"$work/err"
[ $? = 3 ] || fail "--version without the module: not exit 3"
expect_in out "module $module: cannot be loaded"

if [ "$failures" = 0 ]; then echo "all modes as expected"; fi
[ "$failures" = 0 ]
