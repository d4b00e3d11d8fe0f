# shellcheck shell=bash
# The usual start of a script: the system set up, then the run as the
# checkout's owner.
# shellcheck source=scripts/lib/system.sh
. "$(dirname "${BASH_SOURCE[0]}")/system.sh"
# shellcheck source=scripts/lib/owner.sh
. "$(dirname "${BASH_SOURCE[0]}")/owner.sh"

# The presets set every compile and link flag. A caller's CFLAGS and the like
# would reach the module (-march=native, say, makes one that runs only on
# processors like this one): said once, then left out.
kqa_drop_caller_flags() {
  local name dropped=()
  for name in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
    [ -n "${!name:-}" ] && dropped+=("$name")
    unset "$name"
  done
  [ ${#dropped[@]} = 0 ] || kqa_say "leaving out ${dropped[*]}: the presets set every flag of the builds"
}

# kqa_start NAME ARGUMENT...: the system set up, the run as the checkout's
# owner. The script then checks the trees it writes (kqa_check_ownership).
kqa_start() {
  local name=$1
  shift
  kqa_drop_caller_flags
  kqa_script_name=scripts/$name
  case " ${KQA_PREPARED:-} " in
    *" $name "*) ;;  # a run of this script as the owner or under its lock
    *) kqa_prepare_system "$name" || exit 1
       export KQA_PREPARED="${KQA_PREPARED:-} $name" ;;
  esac
  kqa_run_as_owner "$kqa_root/scripts/$name" "$@"
}

