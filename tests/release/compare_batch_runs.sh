# shellcheck shell=bash
# Sourced by the tests of the packaged batch program, after
# tests/support/checks.sh: compare_batch_runs CLONE_DIR PACKAGED_DIR
# MODULE_PATH, the outputs of batch_runs.sh of the clone's program and of the
# packaged one, byte for byte. The lines that name the module loaded name
# where each lies: the packaged one's must name MODULE_PATH, and are then
# compared without it.
compare_batch_runs() {
  local clone=$1 packaged=$2 module=$3 file name loaded
  for file in "$clone"/*.out "$clone"/*.err "$clone"/*.status "$clone/output.csv"; do
    name=$(basename "$file")
    [ -f "$packaged/$name" ] || { fail "the packaged program made no $name"; continue; }
    case $name in
      *.out)
        loaded=$(grep -a '^loaded ' "$packaged/$name" | tr -d '\r')
        [ -z "$loaded" ] || [ "$loaded" = "loaded $module" ] ||
          fail "$name: the packaged program loaded '${loaded#loaded }', not $module"
        cmp -s <(sed '/^loaded /d' "$file") <(sed '/^loaded /d' "$packaged/$name") ||
          fail "$name differs from the clone's: $(diff <(sed '/^loaded /d' "$file") <(sed '/^loaded /d' "$packaged/$name") | head -n 6)"
        ;;
      *)
        cmp -s "$file" "$packaged/$name" ||
          fail "$name differs from the clone's: $(diff "$file" "$packaged/$name" | head -n 6)"
        ;;
    esac
  done
  # Not a comparison of nothing: the table was answered, and --help printed.
  grep -q '^"S-001",2,10,"first run, fitted",24.773175159298862$' "$clone/output.csv" ||
    fail "the clone's program did not answer the table: $(head -n 3 "$clone/output.csv")"
  grep -q '^usage: kqa_batch ' "$clone/help.out" || fail "the clone's --help: $(head -n 2 "$clone/help.out")"
  [ "$(cat "$clone/csv lab_en_comma.csv.status")" = 1 ] || fail "the clone's run on the lab's table did not end with status 1"
}
