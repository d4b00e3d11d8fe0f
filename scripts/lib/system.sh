# shellcheck shell=bash
# The system set-up: the packages a script needs and the i386 architecture
# for Wine's 32-bit half; done as root, or, for another user, printed as one
# block of root commands.
# shellcheck source=scripts/lib/say.sh
. "$(dirname "${BASH_SOURCE[0]}")/say.sh"
# shellcheck source=scripts/lib/packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/packages.sh"

kqa_has_i386() { grep -qx i386 < <(dpkg --print-foreign-architectures); }

# Sets up what the script needs (kqa_prepare_system SCRIPT): packages and the
# i386 architecture, each change said as it is made, with one apt-get update.
# A user who is not root gets one block of root commands that sets up every
# script at once, and the script stops.
kqa_prepare_system() {
  local script=$1 needs packages missing=() arch=0
  kqa_script_name=${kqa_script_name:-scripts/$script}
  read -r -a needs <<<"${KQA_SCRIPT_NEEDS[$script]}"
  mapfile -t packages < <(kqa_need_packages "${needs[@]}")
  mapfile -t missing < <(kqa_missing_packages "${packages[@]}")
  case " ${packages[*]} " in *":i386 "*) kqa_has_i386 || arch=1 ;; esac
  [ ${#missing[@]} = 0 ] && [ $arch = 0 ] && return 0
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
  kqa_say "updating apt's package lists (apt-get update)"
  if ! apt-get -o DPkg::Lock::Timeout=600 update >>"$log" 2>&1; then
    cat "$log" >&2; rm -f "$log"
    kqa_say "apt-get update failed"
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
      # dpkg's own errors come long before the end of apt's output.
      { grep -E -A4 '^(dpkg: error|E: )' "$log" | head -n 60; echo ...; tail -n 15 "$log"; } >&2
      rm -f "$log"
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
    echo "apt-get update"
    [ ${#all[@]} -gt 0 ] && echo "DEBIAN_FRONTEND=noninteractive apt-get install -y ${all[*]}"
  } >&2
}

