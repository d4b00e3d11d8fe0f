# shellcheck shell=bash
# The usual start of a script: the system set up, then the run as the
# checkout's owner.
# shellcheck source=scripts/lib/system.sh
. "$(dirname "${BASH_SOURCE[0]}")/system.sh"
# shellcheck source=scripts/lib/owner.sh
. "$(dirname "${BASH_SOURCE[0]}")/owner.sh"

# kqa_start NAME ARGUMENT...: the system set up, the run as the checkout's
# owner. The script then checks the trees it writes (kqa_check_ownership).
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
}

