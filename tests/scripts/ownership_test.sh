#!/usr/bin/env bash
# The ownership check of the scripts: a file of another user's in a tree that
# the run writes is named; a tree the run does not write is not looked at; a
# file gone by the time its owner is asked (as in a tree that another run is
# building) is skipped, not called another user's. As root the check runs as
# the user nobody, in a tree that is nobody's. ownership_test.sh PROJECT_ROOT
set -uo pipefail
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# A copy that the user nobody can read, wherever the checkout lies.
mkdir "$work/lib" && cp "$1/scripts/lib/owner.sh" "$1/scripts/lib/say.sh" "$work/lib/" || exit 1
lib=$work/lib/owner.sh
# shellcheck source=tests/support/checks.sh
. "$1/tests/support/checks.sh"

# check NAME TREE...: runs kqa_check_ownership on the trees, with find in front
# of PATH when NAME is "vanishing": it names a file that does not exist first,
# as find does for a file removed after it read the directory.
check() {
  local name=$1
  shift
  as_plain_user env PATH="$work/bin-$name:$PATH" bash -c '. "$1"; shift; kqa_check_ownership "$@"' \
    check "$lib" "$@" >"$work/$name.out" 2>&1
}

mkdir -p "$work/mine/sub" "$work/other" "$work/bin-vanishing" "$work/bin-plain"
touch "$work/mine/sub/file"
cat >"$work/bin-vanishing/find" <<FIND
#!/usr/bin/env bash
printf '%s\0' "$work/mine/gone.tmp1234"
exec $(command -v find) "\$@"
FIND
chmod 755 "$work/bin-vanishing/find"
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$work/mine" "$work/other" || exit 1
  foreign=$work/other/root_file
  touch "$foreign"  # root's, in a tree of nobody's
else
  foreign=/etc/passwd  # root's, where a user cannot make one
fi

check plain "$work/mine" || fail "a tree of the user's own was refused: $(cat "$work/plain.out")"
check vanishing "$work/mine" ||
  fail "a file gone meanwhile was called another user's: $(cat "$work/vanishing.out")"
if check plain "$work/mine" "$foreign"; then
  fail "another user's file passed"
fi
grep -q "$foreign belongs to root, not to" "$work/plain.out" ||
  fail "the other user's file is not named with its owner: $(cat "$work/plain.out")"
grep -q "sudo chown -R" "$work/plain.out" || fail "no command that mends it: $(cat "$work/plain.out")"
check plain "$work/mine" || fail "a tree the run does not write was looked at: $(cat "$work/plain.out")"
checks_verdict "the ownership check as expected"
