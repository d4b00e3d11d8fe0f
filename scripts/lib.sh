# shellcheck shell=bash
# Shared by the scripts: what each needs of the system, set up (or, for a user
# who is not root, listed) before it starts; the run as the checkout's owner
# and under its locks; the build of a tree; the Wine environment.

kqa_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Parallel jobs of every build and test run.
KQA_JOBS=${KQA_JOBS:-$(nproc)}

# The Debian packages, one list per need; add a package to the line of the
# need it serves.
KQA_BUILD_PACKAGES=(cmake make g++ git libgtest-dev googletest g++-mingw-w64-i686 wine wine32:i386 libfast-float-dev)
# clang's sanitizer runtime follows the default clang.
KQA_FUZZ_PACKAGES=(clang libclang-rt-dev)
# LibreOffice's Python bridge drives Calc in the extension's tests.
KQA_TEST_PACKAGES=(valgrind shellcheck python3 libreoffice-calc-nogui python3-uno)
# Debian's source tools and zlib for the workbook library, zip, signing;
# LibreOffice's SDK for the Calc extension.
KQA_RELEASE_PACKAGES=(dpkg-dev zlib1g-dev zip osslsigncode openssl libreoffice-dev)
KQA_BENCH_PACKAGES=(libbenchmark-dev libgsl-dev libboost-dev dpkg-dev time)
KQA_CURVE_PACKAGES=(gnuplot-nox fonts-dejavu-core)

# What each script needs; "source" is a deb-src entry, for apt-get source.
declare -A KQA_SCRIPT_NEEDS=(
  [demo]="build"
  [test]="build fuzz test release source"
  [package]="build release source"
  [curve_picture]="build release curve"
  [bench]="build bench source"
  [fuzz]="fuzz"
  [setup]="build fuzz test release bench curve source"
)

kqa_need_packages() {  # kqa_need_packages NEED...: the packages, one a line
  local need
  for need in "$@"; do
    case $need in
      build) printf '%s\n' "${KQA_BUILD_PACKAGES[@]}" ;;
      fuzz) printf '%s\n' cmake make git "${KQA_FUZZ_PACKAGES[@]}" ;;
      test) printf '%s\n' "${KQA_TEST_PACKAGES[@]}" ;;
      release) printf '%s\n' "${KQA_RELEASE_PACKAGES[@]}" ;;
      bench) printf '%s\n' "${KQA_BENCH_PACKAGES[@]}" ;;
      curve) printf '%s\n' "${KQA_CURVE_PACKAGES[@]}" ;;
    esac
  done | awk '!seen[$0]++'
}

kqa_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

kqa_has_i386() { grep -qx i386 < <(dpkg --print-foreign-architectures); }

# apt's settings, and the deb-src entries the scripts add there.
KQA_APT_DIR=/etc/apt
KQA_SOURCE_INDEX_FILE=$KQA_APT_DIR/sources.list.d/kqa-deb-src.sources

kqa_has_source_index() {  # kqa_has_source_index APT_DIR
  local apt=$1
  grep -qsE '^[[:space:]]*deb-src[[:space:]]' "$apt/sources.list" "$apt"/sources.list.d/*.list ||
    grep -qsiE '^Types:(.*[[:space:]])?deb-src([[:space:]]|$)' "$apt"/sources.list.d/*.sources
}

# A deb-src entry beside each enabled deb entry of apt's own sources: the
# same addresses, suites, components and keys, in deb822 form. A one-line
# entry for an address and suite that a deb822 entry has too is left out:
# apt refuses one source with two different keys.
kqa_source_entries() {  # kqa_source_entries APT_DIR
  local apt=$1 f sources=() covered
  for f in "$apt"/sources.list.d/*.sources; do
    [ -f "$f" ] && sources+=("$f")
  done
  covered=$(kqa_deb822_deb_entries "${sources[@]}" | awk '
    tolower($1) == "uris:" { n = split($0, u, " ") }
    tolower($1) == "suites:" { for (i = 2; i <= n; i++) for (k = 2; k <= NF; k++) { sub(/\/$/, "", u[i]); printf "|%s %s", u[i], $k } }
    END { print "|" }')
  for f in "$apt/sources.list" "$apt"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v covered="$covered" '$1 == "deb" {
      i = 2; signed = ""; trusted = ""
      if ($2 ~ /^\[/) {
        options = ""
        for (; i <= NF; i++) { options = options " " $i; if ($i ~ /\]$/) { i++; break } }
        gsub(/[][]/, " ", options)
        n = split(options, o, " ")
        for (k = 1; k <= n; k++) {
          if (o[k] ~ /^signed-by=/) signed = substr(o[k], 11)
          if (o[k] ~ /^trusted=/) trusted = substr(o[k], 9)
        }
      }
      uri = $i; sub(/\/$/, "", uri)
      if (index(covered, "|" uri " " $(i + 1) "|")) next
      components = ""
      for (k = i + 2; k <= NF && $k !~ /^#/; k++) components = components (components == "" ? "" : " ") $k
      printf "Types: deb-src\nURIs: %s\nSuites: %s\n", $i, $(i + 1)
      if (components != "") printf "Components: %s\n", components
      if (signed != "") printf "Signed-By: %s\n", signed
      if (trusted != "") printf "Trusted: %s\n", trusted
      print ""
    }' "$f"
  done
  kqa_deb822_deb_entries "${sources[@]}"
}

# The enabled deb stanzas of deb822 files, as deb-src stanzas.
kqa_deb822_deb_entries() {
  [ $# -gt 0 ] || return 0
  awk 'BEGIN { RS = ""; FS = "\n" }
  {
    deb = 0; enabled = 1; out = ""; skip = 0
    for (i = 1; i <= NF; i++) {
      line = $i
      if (line ~ /^#/) continue
      if (line ~ /^[ \t]/) { if (!skip) out = out line "\n"; continue }
      name = tolower(line); sub(/:.*/, "", name)
      value = line; sub(/^[^:]*:[ \t]*/, "", value)
      skip = (name == "types" || name == "architectures")
      if (name == "types" && (" " value " ") ~ /[ \t]deb[ \t]/) deb = 1
      if (name == "enabled" && tolower(value) == "no") enabled = 0
      if (!skip) out = out line "\n"
    }
    if (deb && enabled) printf "Types: deb-src\n%s\n", out
  }' "$@"
}

kqa_say() { echo "${kqa_script_name:-scripts}: $*" >&2; }

# Sets up what the script needs (kqa_prepare_system SCRIPT): packages, the i386
# architecture, a deb-src entry, each change said as it is made, with one
# apt-get update. A user who is not root gets one block of root commands that
# sets up every script at once, and the script stops.
kqa_prepare_system() {
  local script=$1 needs packages missing=() arch=0 source=0
  kqa_script_name=${kqa_script_name:-scripts/$script}
  read -r -a needs <<<"${KQA_SCRIPT_NEEDS[$script]}"
  mapfile -t packages < <(kqa_need_packages "${needs[@]}")
  mapfile -t missing < <(kqa_missing_packages "${packages[@]}")
  case " ${packages[*]} " in *":i386 "*) kqa_has_i386 || arch=1 ;; esac
  case " ${needs[*]} " in *" source "*) kqa_has_source_index "$KQA_APT_DIR" || source=1 ;; esac
  [ ${#missing[@]} = 0 ] && [ $arch = 0 ] && [ $source = 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    kqa_print_root_commands "${missing[@]}"
    return 1
  fi
  local log
  log=$(mktemp) || return 1
  if [ $arch = 1 ]; then
    kqa_say "adding the i386 architecture to dpkg, for Wine's 32-bit half (dpkg --add-architecture i386)"
    dpkg --add-architecture i386 || { rm -f "$log"; return 1; }
  fi
  if [ $source = 1 ]; then
    kqa_say "adding $KQA_SOURCE_INDEX_FILE: a deb-src entry beside each deb entry of apt's sources, for apt-get source"
    kqa_source_entries "$KQA_APT_DIR" >"$KQA_SOURCE_INDEX_FILE" && [ -s "$KQA_SOURCE_INDEX_FILE" ] ||
      { kqa_say "found no deb entry in $KQA_APT_DIR to take a deb-src entry from"; rm -f "$KQA_SOURCE_INDEX_FILE" "$log"; return 1; }
  fi
  kqa_say "updating apt's package lists (apt-get update)"
  if ! apt-get -o DPkg::Lock::Timeout=600 update >>"$log" 2>&1; then
    cat "$log" >&2; rm -f "$log"
    kqa_say "apt-get update failed"
    if [ $source = 1 ]; then  # leave apt as it was, not unable to read its sources
      rm -f "$KQA_SOURCE_INDEX_FILE"
      kqa_say "removed $KQA_SOURCE_INDEX_FILE again"
    fi
    return 1
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    local size
    size=$(LC_ALL=C apt-get -o DPkg::Lock::Timeout=600 install --assume-no "${missing[@]}" 2>/dev/null |
      sed -n -e 's/^Need to get \(.*\) of archives\.$/\1 to download/p' \
             -e 's/^After this operation, \(.*\) of additional disk space.*/\1 on disk/p' | paste -sd';' - | sed 's/;/, /')
    local count="${#missing[@]} packages"
    [ ${#missing[@]} = 1 ] && count="1 package"
    kqa_say "installing $count${size:+ ($size)}: ${missing[*]}"
    if ! DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "${missing[@]}" >>"$log" 2>&1; then
      tail -n 40 "$log" >&2; rm -f "$log"
      kqa_say "installing the packages failed"
      return 1
    fi
  fi
  rm -f "$log"
}

# The root commands that set up every script, for the packages still missing.
kqa_print_root_commands() {
  local needs packages all
  read -r -a needs <<<"${KQA_SCRIPT_NEEDS[setup]}"
  mapfile -t packages < <(kqa_need_packages "${needs[@]}")
  mapfile -t all < <(kqa_missing_packages "${packages[@]}")
  {
    echo "$kqa_script_name needs what only root can set up: ${*:-no package, but the settings below}."
    echo "Run these commands once as root (they set up every script: demo, test, package, bench,"
    echo "curve_picture; or, with sudo: sudo $kqa_root/scripts/setup), then run $kqa_script_name again:"
    echo
    kqa_has_i386 || echo "dpkg --add-architecture i386"
    if ! kqa_has_source_index "$KQA_APT_DIR"; then
      echo "cat >$KQA_SOURCE_INDEX_FILE <<'EOF'"
      kqa_source_entries "$KQA_APT_DIR" | sed '$ { /^$/d }'
      echo "EOF"
    fi
    echo "apt-get update"
    [ ${#all[@]} -gt 0 ] && echo "DEBIAN_FRONTEND=noninteractive apt-get install -y ${all[*]}"
  } >&2
}

# A root run in a checkout that another user owns (sudo in one's own clone)
# goes on as that user once the system is set up: git trusts the repository,
# and every file made stays the owner's, for the owner's own later runs.
kqa_run_as_owner() {  # kqa_run_as_owner SCRIPT ARGUMENT...
  [ "$(id -u)" = 0 ] || return 0
  local uid entry name gid home
  uid=$(stat -c %u "$kqa_root") || exit 1
  [ "$uid" = 0 ] && return 0
  entry=$(getent passwd "$uid") || {
    kqa_say "$kqa_root belongs to user $uid, who has no account here; chown it to a user, or run as that user"
    exit 1
  }
  IFS=: read -r name _ _ gid _ home _ <<<"$entry"
  kqa_say "going on as $name, who owns $kqa_root, so that what it makes stays $name's"
  exec setpriv --reuid="$uid" --regid="$gid" --init-groups \
    env HOME="$home" USER="$name" LOGNAME="$name" "$@"
}

# What an earlier run as root left where this user's run must write.
kqa_check_ownership() {
  [ "$(id -u)" = 0 ] && return 0
  local other
  other=$(find "$kqa_root/build" "$kqa_root/dist" ! -user "$(id -u)" -print -quit 2>/dev/null)
  [ -z "$other" ] && return 0
  kqa_say "$other belongs to $(stat -c %U "$other"), not to $(id -un) (left by a run as root?);"
  kqa_say "  make it yours and run again: sudo chown -R $(id -un): $kqa_root/build $kqa_root/dist"
  return 1
}

# Runs the calling script again under an exclusive lock on FILE, held by flock
# itself: a lock the script held would pass to every program it starts, and
# Wine's server, which outlives the script by seconds, would keep it. Returns
# in the locked run; the first run exits with the locked run's status.
kqa_hold_lock() {  # kqa_hold_lock FILE REASON SCRIPT ARGUMENT...
  local lock=$1 reason=$2 status=0
  shift 2
  case ":${KQA_HELD_LOCKS:-}:" in *":$lock:"*) return 0 ;; esac
  mkdir -p "$(dirname "$lock")" || exit 1
  KQA_HELD_LOCKS=${KQA_HELD_LOCKS:+$KQA_HELD_LOCKS:}$lock flock -n -o -E 75 "$lock" "$@" || status=$?
  if [ "$status" = 75 ]; then
    echo "$reason (lock: $lock); try again when it has finished" >&2
    status=1
  fi
  exit "$status"
}

# One run at a time in a checkout: two would build into the same build
# directories at once, each breaking the other's objects, logs and test reports.
kqa_lock_checkout() {  # kqa_lock_checkout ROOT SCRIPT ARGUMENT...
  local root=$1
  shift
  kqa_hold_lock "$root/build/.checkout.lock" "another run is building or testing in $root/build" "$@"
}

# The usual start of a script: kqa_start NAME ARGUMENT...: the system set up,
# the run as the checkout's owner.
kqa_start() {
  local name=$1
  shift
  kqa_script_name=scripts/$name
  case " ${KQA_PREPARED:-} " in
    *" $name "*) ;;  # a run of this script as the owner or under its lock
    *) kqa_prepare_system "$name" || exit 1
       export KQA_PREPARED="${KQA_PREPARED:-} $name" ;;
  esac
  kqa_run_as_owner "$kqa_root/scripts/$name" "$@"
  kqa_check_ownership || exit 1
}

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
  # Earlier versions made a prefix in each build directory: one is enough.
  local stale
  while IFS= read -r -d '' stale; do
    kqa_say "removing $stale, a Wine prefix of one build directory"
    rm -rf "$stale"
  done < <(find "$kqa_root/build" -mindepth 2 -type d -name wineprefix -prune -print0 2>/dev/null)
  kqa_say "making the checkout's Wine prefix, once ($WINEPREFIX: about 590 MB, 20 s)"
  # Wine's server writes the registry when it ends: waited for, so that the
  # next run finds the prefix made.
  flock -o "$WINEPREFIX.lock" sh -c '[ -f "$1/system.reg" ] || { wineboot -i && wineserver -w; } >/dev/null 2>&1' \
    sh "$WINEPREFIX"
}
