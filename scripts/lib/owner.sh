# shellcheck shell=bash
# The run as the checkout's owner, the check that what a run writes is its
# user's, and the locks that keep two runs apart.
# shellcheck source=scripts/lib/say.sh
. "$(dirname "${BASH_SOURCE[0]}")/say.sh"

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

# What an earlier run as root left where this run writes: kqa_check_ownership
# TREE... looks through the trees that this run writes, and no others: a tree
# that another run is building holds files that come and go. A file gone by
# the time its owner is asked is skipped, for the same reason. Of the Wine
# prefix only its directory counts (Wine refuses a prefix of another user's,
# and names it).
kqa_check_ownership() {
  [ "$(id -u)" = 0 ] && return 0
  local uid file owner
  uid=$(id -u)
  while IFS= read -r -d '' file; do
    owner=$(stat -c '%u %U' -- "$file" 2>/dev/null) || continue  # gone meanwhile
    [ "${owner%% *}" = "$uid" ] && continue
    kqa_say "$file belongs to ${owner#* }, not to $(id -un) (left by a run as root?);"
    kqa_say "  make it yours and run again: sudo chown -R $(id -un): $*"
    return 1
  done < <(find "$@" ! -user "$uid" -print0 -o -path "$kqa_root/build/wineprefix" -prune 2>/dev/null)
  return 0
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

