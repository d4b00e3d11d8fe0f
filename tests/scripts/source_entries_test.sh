#!/usr/bin/env bash
# The deb-src entries the scripts add, from apt's own deb entries: the same
# addresses, suites, components and keys, both source forms read; a disabled
# entry, an architecture and comments left out; a one-line entry that a deb822
# entry covers left out (apt refuses one source with two keys).
# source_entries_test.sh PROJECT_ROOT
set -uo pipefail
. "$1/scripts/lib/system.sh"
apt=$(mktemp -d) || exit 1
trap 'rm -rf "$apt"' EXIT
# shellcheck source=tests/support/checks.sh
. "$1/tests/support/checks.sh"

mkdir -p "$apt/sources.list.d"
cat >"$apt/sources.list" <<'EOF'
# the installer's entry, which debian.sources covers
deb http://deb.debian.org/debian bookworm main
deb [ arch=amd64 signed-by=/k/mirror.gpg ] http://mirror.example/debian/ bookworm-backports main contrib # note
EOF
cat >"$apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# a mirror's note
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Architectures: amd64 i386
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://inline.example/debian
Suites: stable
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
 -----END PGP PUBLIC KEY BLOCK-----
EOF
cat >"$apt/expected" <<'EOF'
Types: deb-src
URIs: http://mirror.example/debian/
Suites: bookworm-backports
Components: main contrib
Signed-By: /k/mirror.gpg

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://inline.example/debian
Suites: stable
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 abc
 -----END PGP PUBLIC KEY BLOCK-----

EOF

kqa_has_source_index "$apt" && fail "a deb-src entry found where there is none"
kqa_source_entries "$apt" >"$apt/got"
diff -u "$apt/expected" "$apt/got" || fail "the deb-src entries differ from the expected"
cp "$apt/got" "$apt/sources.list.d/kqa-deb-src.sources"
kqa_has_source_index "$apt" || fail "the entries written are not found as a deb-src entry"
printf 'deb-src http://deb.debian.org/debian bookworm main\n' >"$apt/sources.list.d/own.list"
rm "$apt/sources.list.d/kqa-deb-src.sources"
kqa_has_source_index "$apt" || fail "a one-line deb-src entry is not found"
checks_verdict "the deb-src entries as expected"
