# shellcheck shell=bash
# Sourced by scripts/bench: the bindings against the bare native solve, over
# the same random pairs in the same run. The wheel and the R package are
# built as scripts/package builds them and installed as their manual says.
# shellcheck source=scripts/lib/bindings.sh
. "$(dirname "${BASH_SOURCE[0]}")/bindings.sh"

# The targets: a ufunc element at most this many bare native solves, an
# element of the R function at most this many.
KQA_UFUNC_TARGET=1.2
KQA_R_TARGET=1.5

# kqa_bindings_bench ROOT WORK NATIVE_BENCH LOG: builds, installs, measures
# and prints; fails on a failed build.
kqa_bindings_bench() {
  local root=$1 work=$2 native=$3 log=$4 version pairs=$2/pairs.f64 rounds=5 passes=5 round
  local native_ns=() python_ns=() r_ns=() wheel tarball
  version=$(sed -n 's/^project(KQATessarolind VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  rm -rf "$work" && mkdir -p "$work/rlib" || return 1
  kqa_stage_bindings "$root" "$work/stage" &&
    wheel=$(kqa_build_wheel "$work/stage" "$work/dist" 2>>"$log") &&
    "$KQA_BINDINGS_PYTHON" -m venv --system-site-packages "$work/venv" >>"$log" 2>&1 &&
    "$work/venv/bin/pip" install --no-index "$wheel" >>"$log" 2>&1 &&
    tarball=$(kqa_build_r_package "$work/stage" "$work/dist" "$version" 0 2>>"$log") &&
    R CMD INSTALL -l "$work/rlib" "$tarball" >>"$log" 2>&1 || return 1
  # As the solver benchmark's grid: kappa -1000..1100, tempt 0.001..1000
  # log-spaced with both signs; a million pairs in random order.
  "$KQA_BINDINGS_PYTHON" -c '
import sys, numpy as np
rng = np.random.default_rng(39)
n = 1000000
kappa = rng.uniform(-1000, 1100, n)
tempt = 10 ** rng.uniform(-3, 3, n) * rng.choice([-1.0, 1.0], n)
np.stack([kappa, tempt], axis=1).astype("<f8").tofile(sys.argv[1])' "$pairs" || return 1
  # The three take turns, round after round: a busy machine's drift falls on
  # each alike. Each round gives the median of its passes.
  for ((round = 0; round < rounds; ++round)); do
    native_ns+=("$("$native" "$pairs" "$passes" 2>>"$log")") &&
      python_ns+=("$("$work/venv/bin/python" "$root/bench/bindings_bench.py" "$pairs" "$passes" 2>>"$log")") &&
      r_ns+=("$(R_LIBS=$work/rlib Rscript "$root/bench/bindings_bench.R" "$pairs" "$passes" 2>>"$log")") ||
      return 1
  done
  local median='{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
  local n p r
  n=$(printf '%s\n' "${native_ns[@]}" | sort -g | awk "$median")
  p=$(printf '%s\n' "${python_ns[@]}" | sort -g | awk "$median")
  r=$(printf '%s\n' "${r_ns[@]}" | sort -g | awk "$median")
  echo "the bindings (1,000,000 random pairs, medians of $rounds interleaved rounds of $passes passes; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  awk -v n="$n" -v p="$p" -v r="$r" -v tp="$KQA_UFUNC_TARGET" -v tr="$KQA_R_TARGET" 'BEGIN {
    printf "  bare native solve (LinExpT50 in a C++ loop) %7.1f ns per pair\n", n
    printf "  Python ufunc linexp_t50                    %7.1f ns per pair, %.3f x the native solve, target at most %.1f: %s\n", p, p / n, tp, (n > 0 && p / n <= tp) ? "met" : "NOT met"
    printf "  R linexp_t50                               %7.1f ns per pair, %.3f x the native solve, target at most %.1f: %s\n", r, r / n, tr, (n > 0 && r / n <= tr) ? "met" : "NOT met" }'
}
