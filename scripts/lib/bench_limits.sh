# shellcheck shell=bash
# The limits the batch is measured against, in the same run as the batch
# (sourced by scripts/bench, which sets batch_rows and cores and fills
# kqa_batch_rates): the row floor (bench/row_floor.cpp: the same reader, the
# model's function called directly, the same shortest writer) and the
# machine's parallel ceiling (the bare solve on every core as threads).

# The batch's rows/s once started, by "BUILD FORM THREADS" (scripts/bench's batch).
declare -A kqa_batch_rates=()
# Targets: the batch's one-thread row at most this many times the floor's,
# and its all-core gain at least this share of the ceiling's.
kqa_floor_target=1.10
kqa_ceiling_share=0.9

kqa_floor_time() {  # kqa_floor_time FILE COMMAND...: microseconds of one run of the floor over FILE
  local file=$1 start end
  shift
  start=$(date +%s%N)
  "$@" "$file" >/dev/null 2>&1 || return 1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

kqa_floor_median() {  # kqa_floor_median FILE COMMAND...: the median of three runs' microseconds
  local times=()
  for _ in 1 2 3; do times+=("$(kqa_floor_time "$@")") || return 1; done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 2p
}

kqa_solves_median() {  # kqa_solves_median THREADS COMMAND...: the median of three seconds' bare solves per second
  local threads=$1 rates=()
  shift
  for _ in 1 2 3; do rates+=("$("$@" --solves "$threads" | tr -d '\r')") || return 1; done
  printf '%s\n' "${rates[@]}" | sort -n | sed -n 2p
}

# shellcheck disable=SC2154  # batch_rows: scripts/bench's
kqa_floor_rate() {  # kqa_floor_rate FILE COMMAND...: the floor's rows/s once started (less a run over the header)
  local file=$1 whole header
  shift
  whole=$(kqa_floor_median "$file" "$@") && header=$(kqa_floor_median build/bench/header.csv "$@") || return 1
  awk -v n="$batch_rows" -v t="$whole" -v t0="$header" 'BEGIN { printf "%.0f\n", n / ((t - t0) / 1e6) }'
}

# kqa_bench_limits BUILD FLOOR_COMMAND... -- BATCH_COMMAND...: the floor and
# the ceiling of one build, and the batch's rows of that build against them.
# shellcheck disable=SC2154  # cores: scripts/bench's
kqa_bench_limits() {
  local name=$1 floor=() batch=() form floor_rate one all one_solves all_solves ceiling_gain
  shift
  while [ "$1" != -- ]; do floor+=("$1"); shift; done
  shift
  batch=("$@")
  echo "  $name against its limits (targets: one thread at most $kqa_floor_target x the row floor; all cores at least $kqa_ceiling_share x the ceiling's gain):"
  if ! cmp -s <("${floor[@]}" build/bench/rows_short.csv 2>/dev/null) \
      <("${batch[@]}" --dialect comma --threads 1 --csv build/bench/rows_short.csv 2>/dev/null); then
    echo "    the row floor's bytes differ from the batch's (or it failed): no figures"
    return
  fi
  one_solves=$(kqa_solves_median 1 "${floor[@]}") && all_solves=$(kqa_solves_median "$cores" "${floor[@]}") &&
    ceiling_gain=$(awk -v a="$all_solves" -v o="$one_solves" 'BEGIN { printf "%.2f", a / o }') || ceiling_gain=
  [ -n "$ceiling_gain" ] &&
    printf "    parallel ceiling (medians of three seconds): the bare solve %d/s on one thread, %d/s on %d threads: %s times one\n" \
      "$one_solves" "$all_solves" "$cores" "$ceiling_gain"
  for form in short full; do
    floor_rate=$(kqa_floor_rate "build/bench/rows_$form.csv" "${floor[@]}") || { echo "    $form rows: the floor failed"; continue; }
    one=${kqa_batch_rates["$name $form 1"]:-}
    all=${kqa_batch_rates["$name $form $cores"]:-}
    printf "    %-5s rows: row floor %d rows/s" "$form" "$floor_rate"
    [ -n "$one" ] && awk -v f="$floor_rate" -v o="$one" -v t="$kqa_floor_target" 'BEGIN {
      r = f / o; printf "; the batch on one thread %.3f times the floor'"'"'s row, target at most %s: %s", r, t, (r <= t) ? "met" : "NOT met" }'
    [ -n "$one" ] && [ -n "$all" ] && [ -n "$ceiling_gain" ] &&
      awk -v a="$all" -v o="$one" -v c="$ceiling_gain" -v k="$kqa_ceiling_share" 'BEGIN {
        g = a / o; printf "; all cores %.2f times one thread, %.2f of the ceiling'"'"'s gain, target at least %s: %s", g, g / c, k, (g / c >= k) ? "met" : "NOT met" }'
    echo
  done
}
