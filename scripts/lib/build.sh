# shellcheck shell=bash
# The builds: a tree or a preset configured and built into a log, the build's
# date, and the Wine environment every run of the module takes.
# shellcheck source=scripts/lib/say.sh
. "$(dirname "${BASH_SOURCE[0]}")/say.sh"

# Parallel jobs of every build and test run.
KQA_JOBS=${KQA_JOBS:-$(nproc)}

# The build's date and where it comes from, as the build takes it.
kqa_source_epoch() {  # sets kqa_epoch and kqa_epoch_origin
  local line
  line=$("$kqa_root/scripts/source_epoch" "$kqa_root") || return 1
  kqa_epoch=${line%%$'\t'*}
  kqa_epoch_origin=${line#*$'\t'}
}

# Says where the build's date comes from, unless from the last commit.
kqa_say_epoch() {
  kqa_source_epoch || return 1
  [ "$kqa_epoch_origin" = "the last commit" ] && return 0
  kqa_say "the module is dated $(date -u -d "@$kqa_epoch" '+%b %e %Y %H:%M:%S') UTC: $kqa_epoch_origin"
}

# Configures and builds the tree DIR, one build at a time in it, into LOG
# (appended); on failure shows the log's tail and fails.
kqa_build_tree() {  # kqa_build_tree DIR LOG CMAKE-ARGUMENT... [-- TARGET ...]
  local dir=$1 log=$2 configure=() targets=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  [ $# -gt 0 ] && targets=(--target "$@")
  mkdir -p "$(dirname "$log")" "$dir" || return 1
  if ! flock -o "$dir/.build.lock" bash -c '
        root=$1 dir=$2 jobs=$3 configure=()
        shift 3
        while [ "$1" != -- ]; do configure+=("$1"); shift; done
        shift
        cd "$root" && cmake "${configure[@]}" && cmake --build "$dir" -j "$jobs" "$@"' \
      kqa_build "$kqa_root" "$dir" "$KQA_JOBS" "${configure[@]}" -- "${targets[@]}" >>"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$(basename "$dir"): build failed (log: $log)" >&2
    return 1
  fi
}

# Configures and builds a preset (targets: all when none given) into LOG.
kqa_build() {  # kqa_build PRESET LOG [TARGET ...]
  local preset=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")" && : >"$log" || return 1
  kqa_build_tree "$kqa_root/build/$preset" "$log" --preset "$preset" -- "$@"
}

# The compilers' warnings in the trees DIR..., as kept beside each object
# (cmake/keep_diagnostics), and the linker's in LOG: each once, none when clean.
kqa_build_warnings() {  # kqa_build_warnings LOG DIR...
  local log=$1
  shift
  { find "$@" -name '*.diagnostics' -size +0 -exec cat {} + 2>/dev/null; cat "$log" 2>/dev/null; } |
    grep -E '(^|: )warning: ' | sort -u
}

# The Wine environment of every run of the module in this checkout; its one
# prefix made on first use.
kqa_wine_env() {
  local line
  while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    export "${line//@KQA_ROOT@/$kqa_root}"
  done <"$kqa_root/cmake/wine_environment"
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")" || return 1
  kqa_say "making the checkout's Wine prefix, once ($WINEPREFIX: about 80 MB, 20 s)"
  # Wine's server writes the registry when it ends: waited for, so that the
  # next run finds the prefix made. The server, which outlives the run, does
  # not inherit the lock.
  (
    flock 9 || exit 1
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    { wineboot -i && wineserver -w; } >/dev/null 2>&1 9>&- || exit 1
    kqa_link_wine_dlls "$WINEPREFIX"
  ) 9>"$WINEPREFIX.lock"
}

# Wine copies each of its own DLLs into a new prefix's system32: 500 MB or
# more, the same bytes as Wine's files. Each copy becomes a link to Wine's
# file. The prefix's updates are turned off, since an update writes those
# files again, through a link into Wine's own.
kqa_link_wine_dlls() {  # kqa_link_wine_dlls PREFIX
  local prefix=$1 wine_dlls="" dir file name
  for dir in /usr/lib/i386-linux-gnu/wine/i386-windows /usr/lib/wine/i386-windows; do
    [ -f "$dir/kernel32.dll" ] && { wine_dlls=$dir; break; }
  done
  [ -n "$wine_dlls" ] || return 0
  echo disable >"$prefix/.update-timestamp" || return 1
  for file in "$prefix"/drive_c/windows/system32/*; do
    name=${file##*/}
    [ -f "$file" ] && [ ! -L "$file" ] && cmp -s "$file" "$wine_dlls/$name" &&
      { ln -sf "$wine_dlls/$name" "$file" || return 1; }
  done
  return 0
}
