# Shared by the scripts: the packages each needs, installed when missing, the
# build of a preset, and the Wine environment of the win32 build.

kqa_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building the module, the substitute host and the tests takes.
KQA_BUILD_PACKAGES=(cmake make g++ git libgtest-dev googletest libfast-float-dev g++-mingw-w64-i686 wine wine32:i386)
# And what the robustness checks of scripts/test take (clang's sanitizer runtime
# follows the default clang).
KQA_FUZZ_PACKAGES=(cmake make git clang libclang-rt-dev)
KQA_TEST_PACKAGES=("${KQA_BUILD_PACKAGES[@]}" "${KQA_FUZZ_PACKAGES[@]}" valgrind)

kqa_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# Installs the given packages where missing; as another user, prints the commands and fails.
kqa_ensure_packages() {
  local missing
  missing=$(kqa_missing_packages "$@" | tr '\n' ' ')
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: $missing" >&2
    echo "run as root:" >&2
    echo "  dpkg --add-architecture i386" >&2
    echo "  apt-get update" >&2
    echo "  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing" >&2
    return 1
  fi
  local log
  log=$(mktemp) || return 1
  # shellcheck disable=SC2086  # the package names, one word each
  if ! { dpkg --add-architecture i386 &&
         apt-get -o DPkg::Lock::Timeout=600 update &&
         DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y $missing; } >>"$log" 2>&1; then
    cat "$log" >&2
    echo "installing $missing failed" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}

# Configures and builds a preset (targets: all when none given) into LOG; on
# failure shows the log's tail and fails.
kqa_build() {  # kqa_build PRESET LOG [TARGET ...]
  local preset=$1 log=$2
  shift 2
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  local dir="$kqa_root/build/$preset"  # the presets' binaryDir
  mkdir -p "$(dirname "$log")" "$dir" || return 1
  # One build at a time in one directory: scripts started at once wait.
  if ! (flock 9 && cd "$kqa_root" && cmake --preset "$preset" &&
        cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}") 9>"$dir/.build.lock" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$preset: build failed (log: $log)" >&2
    return 1
  fi
}

# One run at a time in a checkout: two would build into the same build
# directories at once, each breaking the other's objects, logs and test
# reports. The lock lasts as long as the calling script.
kqa_lock_checkout() {  # kqa_lock_checkout ROOT
  local lock="$1/build/.checkout.lock"
  mkdir -p "$1/build" || return 1
  exec {KQA_CHECKOUT_LOCK}>"$lock" || return 1
  if ! flock -n "$KQA_CHECKOUT_LOCK"; then
    echo "another run is building or testing in $1/build (lock: $lock); try again when it has finished" >&2
    return 1
  fi
}

# The Wine environment of a win32 build directory, its prefix made on first use.
kqa_wine_env() {  # kqa_wine_env BUILD_DIR
  local line
  while IFS= read -r line; do
    export "${line?}"
  done <"$kqa_root/cmake/wine_environment"
  export WINEPREFIX="$1/wineprefix"
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$1" || return 1
  (flock 9 && { [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1; }) 9>"$1/.wine.lock"
}
