# Shared by the scripts: the packages the project needs, installed when missing.

KQA_PACKAGES=(cmake make g++ libgtest-dev googletest g++-mingw-w64-i686 wine wine32:i386
              clang libclang-rt-14-dev valgrind)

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
  local cmds=("dpkg --add-architecture i386" "apt-get update"
              "DEBIAN_FRONTEND=noninteractive apt-get install -y $missing")
  if [ "$(id -u)" != 0 ]; then
    echo "missing packages: $missing" >&2
    echo "run as root:" >&2
    printf '  %s\n' "${cmds[@]}" >&2
    return 1
  fi
  local log
  log=$(mktemp)
  for c in "${cmds[@]}"; do
    if ! eval "$c" >>"$log" 2>&1; then
      cat "$log" >&2
      echo "failed: $c" >&2
      return 1
    fi
  done
  rm -f "$log"
}

kqa_wine_env() {
  export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

# An exclusive lock on build directory $1, held on file descriptor 9 until
# kqa_unlock_build: scripts started at once build one after the other.
kqa_lock_build() {
  mkdir -p "$1" && exec 9>"$1/.build.lock" && flock 9
}

kqa_unlock_build() {
  exec 9>&-
}
