# shellcheck shell=bash
# The system set-up: the packages a script needs, the i386 architecture for
# Wine's 32-bit half, a deb-src entry for apt-get source; done as root, or,
# for another user, printed as one block of root commands.
# shellcheck source=scripts/lib/say.sh
. "$(dirname "${BASH_SOURCE[0]}")/say.sh"
# shellcheck source=scripts/lib/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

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

