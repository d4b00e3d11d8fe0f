#!/usr/bin/env bash
# The batch program's Debian package on fresh minimal roots, as a user's new
# machine starts (minbase, no locale):
#   check_batch_deb_roots.sh DEB CLONE_NATIVE_BIN TABLES_DIR CACHE_DIR WORK_DIR SUITE...
# For each suite: apt installs it, a plain user's runs of batch_runs.sh (in
# a folder with decoys of its libraries) answer byte for byte as the clone's
# program does, and apt's purge leaves no file behind. The roots come from debootstrap, their images cached in
# CACHE_DIR (about 70 MB a suite); each root is removed after its check.
# Without root or debootstrap, or where no root can be made (a root inside
# another one may not mount), the test is skipped with status 77 and the reason.
# A check that fails is reported and the others still run (hence no errexit).
set -uo pipefail
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
deb=$(absolute "$1")
clone=$(absolute "$2")
tables=$(absolute "$3")
cache=$4
work=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/support/checks.sh
. "$here/../support/checks.sh"
# shellcheck source=tests/release/compare_batch_runs.sh
. "$here/compare_batch_runs.sh"
skip() {
  echo "SKIP: $checks_name: $* (not a pass: the package was not tried on fresh roots)"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "making a Debian root needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || skip "no debootstrap (Debian: apt-get install debootstrap)"

root=
unmount_root() {
  local m
  [ -n "$root" ] || return 0
  for m in dev/pts dev proc; do mountpoint -q "$root/$m" && umount -l "$root/$m"; done
  return 0
}
cleanup() {
  unmount_root
  [ -n "${KQA_KEEP:-}" ] || rm -rf "$work"
}
rm -rf "$work" && mkdir -p "$work" "$cache" || exit 1
trap cleanup EXIT

# The archive the machine's apt uses.
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '$1 ~ /\/debian\/?$/ { print $1; exit }')
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /\/debian\/?$/ { print $2; exit }' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

in_root() {  # in_root USER COMMAND...: in the root with an empty environment, no locale
  local user=$1
  shift
  if [ "$user" = root ]; then
    chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
  else
    chroot --userspec="$user:$user" "$root" env -i HOME="/home/$user" PATH=/usr/bin:/bin "$@"
  fi
}

# Every path in the root but the logs and caches of apt and dpkg, and the
# kernel's file systems.
root_files() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./tmp -o -path ./var/log \
     -o -path ./var/cache -o -path ./run \) -prune -o -print |
     grep -v -e '^\./var/lib/dpkg/[a-z]*-old$' -e '^\./var/lib/apt/extended_states$' -e '^\./var/lib/apt/lists/' | LC_ALL=C sort)
}

# The clone's program, as a plain user with no locale. It runs from copies in
# a folder of its own, since the checkout may lie where a plain user cannot
# go (root's home).
plain=$(mktemp -d) || exit 1
chmod 755 "$plain" && cp -r "$clone" "$plain/bin" && cp -r "$tables" "$plain/tables" &&
  cp "$here/batch_runs.sh" "$plain/" && mkdir -p "$plain/runs" && chown 65534:65534 "$plain/runs" || exit 1
as_plain_user env -i PATH=/usr/bin:/bin "$plain/batch_runs.sh" "$plain/tables" "$plain/runs" "$plain/bin/kqa_batch"
mkdir -p "$work/clone" && cp -r "$plain/runs/." "$work/clone/" && rm -rf "$plain" || exit 1

name=$(basename "$deb")
package=${name%%_*}
# The package takes its library versions from the machine it is built on, so
# it installs on that release and later ones: a release older than the
# machine's is left out, and said so.
machine=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
suites=()
older=1
for suite in "$@"; do
  [ "$suite" = "$machine" ] && older=0
  suites+=("$suite")
done
if [ "$older" = 0 ]; then
  while [ "${suites[0]}" != "$machine" ]; do
    echo "$(basename "$deb") is built on $machine: not tried on the older ${suites[0]}"
    suites=("${suites[@]:1}")
  done
fi
for suite in "${suites[@]}"; do
  image=$cache/minbase-$suite.tar.gz
  if [ ! -f "$image" ]; then
    echo "$suite: a minbase root from $mirror, once (cached in $image)"
    rm -rf "$work/bootstrap" &&
      debootstrap --variant=minbase "$suite" "$work/bootstrap" "$mirror" >"$work/debootstrap.log" 2>&1 &&
      # the packages debootstrap fetched are installed already: half the image
      rm -f "$work/bootstrap"/var/cache/apt/archives/*.deb &&
      tar -C "$work/bootstrap" -czf "$image.part" . && mv "$image.part" "$image" ||
      { rm -f "$image.part"; tail -n 5 "$work/debootstrap.log"; skip "debootstrap cannot make a $suite root"; }
    rm -rf "$work/bootstrap"
  fi
  root=$work/root-$suite
  failed_before=$failures
  mkdir -p "$root" && tar -C "$root" -xzf "$image" || { fail "$suite: cannot unpack $image"; continue; }
  for m in proc dev dev/pts; do
    mount --bind "/$m" "$root/$m" || skip "cannot mount /$m in a root here (a root inside another?)"
  done
  in_root root useradd -m tester || { fail "$suite: cannot add a user"; unmount_root; continue; }
  root_files >"$work/before-$suite"

  cp "$deb" "$root/tmp/" || exit 1
  if ! in_root root apt-get install -y --no-install-recommends "/tmp/$name" >"$work/install-$suite.log" 2>&1; then
    fail "$suite: apt-get install ./$name failed: $(tail -n 8 "$work/install-$suite.log")"
  else
    # Decoys of its libraries in the folder it runs in: never loaded.
    mkdir -p "$root/tmp/runs" && cp -r "$tables" "$root/tmp/tables" && cp "$here/batch_runs.sh" "$root/tmp/" &&
      echo "not a library" >"$root/tmp/tables/KQATessarolind.so" &&
      echo "not a library" >"$root/tmp/tables/libXLCall32.so" &&
      chroot "$root" chown tester:tester /tmp/runs || exit 1
    in_root tester bash /tmp/batch_runs.sh /tmp/tables /tmp/runs/packaged kqa-batch
    compare_batch_runs "$work/clone" "$root/tmp/runs/packaged" /usr/lib/kqa-batch/KQATessarolind.so
  fi
  rm -rf "$root/tmp/runs" "$root/tmp/tables" "$root/tmp/batch_runs.sh" "$root/tmp/$name"
  in_root root apt-get purge -y "$package" >"$work/purge-$suite.log" 2>&1 ||
    fail "$suite: apt-get purge $package failed: $(tail -n 5 "$work/purge-$suite.log")"
  in_root root dpkg-query -W "$package" >/dev/null 2>&1 && fail "$suite: dpkg still knows $package after the purge"
  root_files >"$work/after-$suite"
  left=$(comm -13 "$work/before-$suite" "$work/after-$suite")
  [ -z "$left" ] || fail "$suite: the purge left $(echo "$left" | head -n 10 | tr '\n' ' ')"
  gone=$(comm -23 "$work/before-$suite" "$work/after-$suite")
  [ -z "$gone" ] || fail "$suite: the install and purge removed $(echo "$gone" | head -n 10 | tr '\n' ' ')"
  unmount_root
  rm -rf "$root"
  root=
  [ "$failures" = "$failed_before" ] && echo "$suite: installed, answered as the clone's program, purged without a trace"
done

checks_verdict "$name on fresh ${suites[*]} roots: installed by apt, run by a plain user as the clone's program, purged clean"
