# shellcheck shell=bash disable=SC2034  # KQA_PINNED_SOURCES, read by the tests too
# Debian's source packages that the scripts build libraries from, pinned: a
# package's .dsc is fetched from Debian's archive by its pool path and held to
# the SHA-256 below; dpkg-source holds the files the .dsc lists to their
# checksums there as it unpacks them. Nothing asks apt which version it
# serves, so no deb-src entry is needed.
# shellcheck source=scripts/lib/say.sh
. "$(dirname "${BASH_SOURCE[0]}")/say.sh"

# The pinned source packages, one a line: name, version, SHA-256 of its .dsc.
# All are in Debian's main. docs/release.md says how to pin one.
KQA_PINNED_SOURCES=(
  "libxlsxwriter 1.1.4-2 8e53fa5625ec415e16f62411036de83eed6ec93a3499c4e159d5b119dbbc81ba"
  "gsl 2.7.1+dfsg-5+deb12u1 77bf2b75142d2b19bd0b837dc7a42189704b9451e6f6c8ddeab3d1227a76ed0a"
  "benchmark 1.7.1-1 14113b4e003a69ed226525bdcb283c57082497dd1d581af72d84f50f1c1e59d5"
  "double-conversion 3.2.1-1 b1f8bf054b5c99b57a6b5320d49ffdc749ecc3c61cbbc1efc8daa0341bb6a884"
)

# Debian's archive, or its snapshot archive, which keeps every version Debian
# has served: http://snapshot.debian.org/archive/debian/YYYYMMDDTHHMMSSZ.
# Plain HTTP, as apt fetches: the pinned checksums vouch for the files, and a
# proxy that re-signs HTTPS with a CA of its own (as some networks do) gets
# no say.
KQA_DEBIAN_ARCHIVE=${KQA_DEBIAN_ARCHIVE:-http://deb.debian.org/debian}

# Where a pin is changed, as the messages name it.
kqa_source_table=$(realpath --relative-to="$kqa_root" "${BASH_SOURCE[0]}")

# kqa_pinned_source NAME: sets kqa_source_version and kqa_source_sha256.
kqa_pinned_source() {
  local line name version sha
  for line in "${KQA_PINNED_SOURCES[@]}"; do
    read -r name version sha <<<"$line"
    [ "$name" = "$1" ] || continue
    kqa_source_version=$version kqa_source_sha256=$sha
    return 0
  done
  kqa_say "no source package $1 is pinned in $kqa_source_table"
  return 1
}

# kqa_dsc_path NAME VERSION: the .dsc's path in the archive; its pool
# directory is the name's first letter, or first four for a lib package, and
# its file name leaves out the version's epoch.
kqa_dsc_path() {
  local name=$1 version=${2#*:} prefix=${1:0:1}
  case $name in lib?*) prefix=${name:0:4} ;; esac
  echo "pool/main/$prefix/$name/${name}_$version.dsc"
}

# kqa_fetch URL FILE: 0 when fetched, 2 when the archive has no such file
# (HTTP 404 or 410), 1 for any other failure, said.
kqa_fetch() {
  local url=$1 file=$2 code
  rm -f "$file.part"
  if ! code=$(curl -sSL --retry 2 -o "$file.part" -w '%{http_code}' "$url"); then
    rm -f "$file.part"
    kqa_say "cannot fetch $url (curl's reason above)"
    return 1
  fi
  case $code in
    200 | 000) mv "$file.part" "$file" ;;  # 000: a scheme without HTTP codes, such as file:
    404 | 410) rm -f "$file.part"; return 2 ;;
    *) rm -f "$file.part"
       kqa_say "cannot fetch $url: the server answered HTTP $code"
       return 1 ;;
  esac
}

# Unpacks the pinned source package NAME into DIR/NAME, once: a tree of the
# pinned version stays, one of another pin is replaced. kqa_unpack_source NAME DIR
kqa_unpack_source() {
  local name=$1 dir=$2 version sha path url download dsc got file status
  kqa_pinned_source "$name" || return 1
  version=$kqa_source_version sha=$kqa_source_sha256
  [ -d "$dir/$name" ] && [ "$(cat "$dir/$name.pinned" 2>/dev/null)" = "$name $version $sha" ] && return 0
  path=$(kqa_dsc_path "$name" "$version")
  url=$KQA_DEBIAN_ARCHIVE/$path
  download=$dir/download/$name
  dsc=$download/${path##*/}
  rm -rf "${dir:?}/$name" "$dir/$name.pinned" "$download" && mkdir -p "$download" || return 1
  kqa_fetch "$url" "$dsc"
  status=$?
  if [ "$status" = 2 ]; then
    kqa_say "the archive serves no $name $version, the version pinned in $kqa_source_table (not found: $url):"
    kqa_say "  Debian has replaced it, or this archive never had it. Pin the version Debian serves now"
    kqa_say "  (docs/release.md says how), or take the pinned one from the snapshot archive:"
    kqa_say "  KQA_DEBIAN_ARCHIVE=http://snapshot.debian.org/archive/debian/DATE, DATE a time when"
    kqa_say "  Debian served it, as YYYYMMDDTHHMMSSZ"
  fi
  [ "$status" = 0 ] || return 1
  got=$(sha256sum <"$dsc") && got=${got%% *} || return 1
  if [ "$got" != "$sha" ]; then
    kqa_say "$url has SHA-256 $got, not $sha, pinned for $name $version in $kqa_source_table:"
    kqa_say "  not the file pinned; nothing is unpacked"
    rm -rf "$download"
    return 1
  fi
  # The files the .dsc lists beside it; dpkg-source checks them.
  while read -r file; do
    kqa_fetch "${url%/*}/$file" "$download/$file"
    status=$?
    [ "$status" = 2 ] && kqa_say "the archive has $name $version's .dsc but not its $file (not found: ${url%/*}/$file)"
    [ "$status" = 0 ] || return 1
  done < <(awk '/^Checksums-Sha256:/ { listed = 1; next } listed && /^ / { print $3; next } { listed = 0 }' "$dsc")
  # No keyring needed: the .dsc's pinned checksum stands for its signature.
  if ! dpkg-source --require-strong-checksums --no-copy -x "$dsc" "$dir/$name"; then
    kqa_say "dpkg-source could not unpack $name $version (a file that differs from its .dsc is named above)"
    rm -rf "${dir:?}/$name"
    return 1
  fi
  rm -rf "$download" && rmdir --ignore-fail-on-non-empty "$dir/download" &&
    echo "$name $version $sha" >"$dir/$name.pinned"
}
