# shellcheck shell=bash disable=SC2034  # the names, for the scripts that source this
# Sourced by scripts/test and scripts/fuzz: runs every libFuzzer target of the
# fuzz preset for $1 seconds each, from its seed corpus in fuzz/corpus.
KQA_FUZZ_TARGETS=(linexp counted_text entry_points call_host batch_input csv_framer)

kqa_run_fuzz_target() {  # kqa_run_fuzz_target ROOT NAME SECONDS LOG
  local root=$1 name=$2 seconds=$3 log=$4
  local work="$root/build/fuzz/corpus/$name"
  mkdir -p "$work" "$root/build/fuzz/findings"
  (cd "$root/build/fuzz/findings" &&
    "$root/build/fuzz/bin/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
      "$work" "$root/fuzz/corpus/$name") >"$log" 2>&1
}
