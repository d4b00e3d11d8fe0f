#!/usr/bin/env bash
# The runs in which a packaged batch program must answer as the clone's:
#   batch_runs.sh TABLES_DIR OUT_DIR PROGRAM...
# (PROGRAM: the program, or wine and the program). Runs in a folder of its
# own under OUT_DIR, holding copies of the tables, one with a name outside
# ASCII; for each run OUT_DIR/NAME.out, NAME.err and NAME.status. Needs only
# bash and coreutils: it runs in a fresh minimal root too.
set -u
tables=$1
out=$2
shift 2
mkdir -p "$out/work" || exit 1
cp "$tables"/* "$out/work/" && cp "$tables/lab_en_comma.csv" "$out/work/Proben ü ω.csv" || exit 1
cd "$out/work" || exit 1

run() {  # run NAME INPUT ARGUMENT...: the program on INPUT, its streams and status kept
  local name=$1 input=$2
  shift 2
  "$@" <"$input" >"$out/$name.out" 2>"$out/$name.err"
  echo $? >"$out/$name.status"
}
run help /dev/null "$@" --help
run version /dev/null "$@" --version
run cases /dev/null "$@"
run pairs /dev/null "$@" 2 10 -1 1 0 1 x 3 1500 1 1e308 1
run bad-option /dev/null "$@" --no-such-option
run missing /dev/null "$@" --csv "nicht da ü.csv"
for table in lab_de_semicolon.csv lab_de_tab.txt lab_en_comma.csv lab_en_tab.txt "Proben ü ω.csv"; do
  run "csv $table" /dev/null "$@" --csv "$table"
done
run stdin lab_de_semicolon.csv "$@" --csv - --t50-kind
run output /dev/null "$@" --csv "Proben ü ω.csv" --output "Antworten ω.csv"
cp "Antworten ω.csv" "$out/output.csv" 2>/dev/null || echo "no output file" >"$out/output.csv"
