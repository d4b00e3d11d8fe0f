#!/usr/bin/env bash
# The pinned source packages: fetched by pool path (the name's pool letters,
# the version's epoch left out), the .dsc held to its pinned checksum and its
# files to the .dsc, unpacked once and again for another pin; an archive that
# no longer serves the pinned version, a changed .dsc or file, a missing file,
# a refusing server and a name not pinned each fail with words that say so
# and leave nothing unpacked. Against a small archive served on the loopback.
# source_packages_test.sh PROJECT_ROOT
set -uo pipefail
. "$1/scripts/lib/source_packages.sh"
real_pins=("${KQA_PINNED_SOURCES[@]}")
work=$(mktemp -d) || exit 1
server=
trap '[ -n "$server" ] && kill "$server"; rm -rf "$work"' EXIT
# shellcheck source=tests/support/checks.sh
. "$1/tests/support/checks.sh"

# The real table: a name, a version and a SHA-256 a line, each name once.
declare -A seen=()
for line in "${real_pins[@]}"; do
  read -r name version sha extra <<<"$line"
  [[ $name =~ ^[a-z0-9][a-z0-9.+-]+$ && $version =~ ^[0-9][A-Za-z0-9.+~:-]*$ && $sha =~ ^[0-9a-f]{64}$ && -z $extra ]] ||
    fail "the pin \"$line\" is not a name, a version and a SHA-256"
  [ -n "${seen[$name]:-}" ] && fail "$name is pinned twice"
  seen[$name]=1
done

while IFS='|' read -r name version path; do
  got=$(kqa_dsc_path "$name" "$version")
  [ "$got" = "$path" ] || fail "the .dsc of $name $version is at $got, not $path"
done <<'EOF'
libxlsxwriter|1.1.4-2|pool/main/libx/libxlsxwriter/libxlsxwriter_1.1.4-2.dsc
gsl|2.7.1+dfsg-5+deb12u1|pool/main/g/gsl/gsl_2.7.1+dfsg-5+deb12u1.dsc
fmtlib|1:9.1.0+ds1-2|pool/main/f/fmtlib/fmtlib_9.1.0+ds1-2.dsc
EOF

# A package of one file, made as Debian makes one: NAME VERSION POOL_DIR [TEXT].
make_package() {
  local name=$1 version=$2 pool=$3 src=$work/src/$1
  rm -rf "$src" && mkdir -p "$src/debian/source" "$pool" || return 1
  echo "${4:-$name $version}" >"$src/hello.txt"
  echo "3.0 (native)" >"$src/debian/source/format"
  printf 'Source: %s\nMaintainer: Tests <tests@example.org>\n\nPackage: %s\nArchitecture: all\nDescription: a test\n a test\n' \
    "$name" "$name" >"$src/debian/control"
  printf '%s (%s) unstable; urgency=medium\n\n  * A test.\n\n -- Tests <tests@example.org>  Thu, 01 Jan 2026 00:00:00 +0000\n' \
    "$name" "$version" >"$src/debian/changelog"
  (cd "$work/src" && dpkg-source -b "$name" >/dev/null 2>&1) || return 1
  mv "$work/src/${name}_${version#*:}".* "$pool/"
}
served=$work/served
good=$served/good
make_package libkqafix 1.0 "$good/pool/main/libk/libkqafix" &&
  make_package kqafix 1:2.0 "$good/pool/main/k/kqafix" || { echo "FAIL: cannot make the test packages"; exit 1; }
lib_sha=$(sha256sum <"$good/pool/main/libk/libkqafix/libkqafix_1.0.dsc") && lib_sha=${lib_sha%% *}
sha=$(sha256sum <"$good/pool/main/k/kqafix/kqafix_2.0.dsc") && sha=${sha%% *}
# The archives that go wrong, each a copy of the good one.
for variant in changed_dsc changed_file missing_file; do cp -r "$good" "$served/$variant"; done
echo "Comment: changed" >>"$served/changed_dsc/pool/main/k/kqafix/kqafix_2.0.dsc"
# A tarball that unpacks as well as the pinned one, and holds another text.
make_package kqafix 1:2.0 "$served/changed_file/pool/main/k/kqafix" "changed" || exit 1
cp "$good/pool/main/k/kqafix/kqafix_2.0.dsc" "$served/changed_file/pool/main/k/kqafix/"
rm "$served/missing_file/pool/main/k/kqafix/kqafix_2.0.tar.xz"

# The archive's server; under /forbidden/ it refuses every request.
python3 -c '
import http.server, os, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs): super().__init__(*args, directory=sys.argv[1], **kwargs)
    def do_GET(self):
        if self.path.startswith("/forbidden/"): self.send_error(403)
        else: super().do_GET()
    def log_message(self, *args): pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[2] + ".part", "w") as port: port.write(str(server.server_port))
os.rename(sys.argv[2] + ".part", sys.argv[2])
server.serve_forever()' "$served" "$work/port" &
server=$!
for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.1; done
[ -f "$work/port" ] || { echo "FAIL: the archive's server did not start"; exit 1; }
http=http://127.0.0.1:$(cat "$work/port")

unpack() {  # unpack ARCHIVE NAME: kqa_unpack_source into $work/out, its words in $work/said
  KQA_DEBIAN_ARCHIVE=$1 kqa_unpack_source "$2" "$work/out" >/dev/null 2>"$work/said"
}
pinned=("libkqafix 1.0 $lib_sha" "kqafix 1:2.0 $sha")

# Served as pinned: over HTTP and from a file: archive.
for archive in "$http/good" "file://$good"; do
  rm -rf "$work/out"
  KQA_PINNED_SOURCES=("${pinned[@]}")
  for line in "${pinned[@]}"; do
    read -r name version _ <<<"$line"
    if ! unpack "$archive" "$name"; then
      fail "$name from $archive: not unpacked: $(cat "$work/said")"
      continue
    fi
    [ "$(cat "$work/out/$name/hello.txt" 2>/dev/null)" = "$name $version" ] ||
      fail "$name from $archive: the unpacked tree is not the package's"
    [ -e "$work/out/download" ] && fail "$name from $archive: the downloads are left behind"
  done
done

# Once: an unpacked tree of the pin is not fetched again (the server would refuse).
unpack "$http/forbidden" kqafix || fail "the unpacked kqafix fetched again: $(cat "$work/said")"
# Another pin replaces the tree; one the archive does not serve leaves none.
KQA_PINNED_SOURCES=("kqafix 1:2.1 $sha")
unpack "$http/good" kqafix && fail "another pin than the unpacked tree's took that tree"
[ -e "$work/out/kqafix" ] && fail "the tree of the former pin is left after the new pin failed"

# What goes wrong: ARCHIVE|PIN|NAME|WORDS, each refused with those words and
# nothing unpacked.
while IFS='|' read -r archive pin name words; do
  rm -rf "$work/out"
  KQA_PINNED_SOURCES=("$pin")
  if unpack "$archive" "$name"; then
    fail "$name ($pin) from $archive: unpacked, not refused"
  elif ! grep -qF -- "$words" "$work/said"; then
    fail "$name ($pin) from $archive: the words \"$words\" not in: $(cat "$work/said")"
  fi
  [ -e "$work/out/$name" ] || [ -e "$work/out/$name.pinned" ] && fail "$name ($pin) from $archive: a tree is left"
done <<EOF
$http/good|kqafix 1:2.1 $sha|kqafix|the archive serves no kqafix 1:2.1, the version pinned in scripts/lib/source_packages.sh
$http/good|kqafix 1:2.1 $sha|kqafix|KQA_DEBIAN_ARCHIVE=http://snapshot.debian.org/archive/debian/
$http/changed_dsc|kqafix 1:2.0 $sha|kqafix|not $sha, pinned for kqafix 1:2.0
$http/good|kqafix 1:2.0 $lib_sha|kqafix|not the file pinned
$http/changed_file|kqafix 1:2.0 $sha|kqafix|dpkg-source could not unpack kqafix 1:2.0
$http/missing_file|kqafix 1:2.0 $sha|kqafix|not its kqafix_2.0.tar.xz
$http/forbidden|kqafix 1:2.0 $sha|kqafix|the server answered HTTP 403
http://127.0.0.1:9|kqafix 1:2.0 $sha|kqafix|cannot fetch http://127.0.0.1:9/pool/main/k/kqafix/kqafix_2.0.dsc
$http/good|kqafix 1:2.0 $sha|nosuch|no source package nosuch is pinned in scripts/lib/source_packages.sh
EOF
checks_verdict "the pinned source packages are fetched, checked and unpacked as pinned"
