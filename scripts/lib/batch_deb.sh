# shellcheck shell=bash
# Sourced by scripts/package after scripts/lib/release.sh: the Linux batch
# program of a release, as a Debian package. The program lies in its private
# library folder beside the module and the host, which it loads from beside
# itself; /usr/bin/kqa-batch is a link to it.
# shellcheck source=scripts/lib/build.sh
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"

kqa_deb_private=usr/lib/kqa-batch
# Hardened as Debian builds its own packages (dpkg-buildflags' defaults).
kqa_deb_hardening="-D_FORTIFY_SOURCE=2"
kqa_deb_linking="-Wl,-z,relro -Wl,-z,now"

# kqa_batch_man_page VERSION DATE: kqa-batch(1) in roff, from the usage text
# on standard input, which it holds line for line, so that the two never differ.
kqa_batch_man_page() {
  local version=$1 date=$2
  printf '.TH KQA-BATCH 1 "%s" "kqa-batch %s" "User Commands"\n' "$date" "$version"
  printf '.SH NAME\nkqa-batch \\- half-times T50 of the LinExp model for CSV tables and pairs\n'
  printf '.SH DESCRIPTION\n'
  printf '\\fBkqa-batch\\fR runs the KQATessarolind add-in in a substitute spreadsheet host and\n'
  printf 'computes its function LinExpT50 for a table saved as CSV or for pairs of numbers.\n'
  printf 'It names itself kqa_batch in its usage and messages. Its usage, as\n'
  printf '\\fBkqa-batch \\-\\-help\\fR prints it:\n'
  printf '.PP\n.nf\n'
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\\&&/"
  printf '.fi\n.SH SEE ALSO\n'
  printf 'The manual, with examples: /usr/share/doc/kqa-batch/batch.md.gz.\n'
}

# kqa_build_batch_deb DIR EPOCH VERSION DEB LOG: the native build in
# DIR/native (Release, without the tests), its package staged in DIR/deb and
# written to DEB, every file dated EPOCH.
kqa_build_batch_deb() {
  local dir=$1 epoch=$2 version=$3 deb=$4 log=$5 work pkg bin file depends size
  kqa_build_tree "$dir/native" "$log" --preset native -B "$dir/native" -DCMAKE_BUILD_TYPE=Release \
    -DKQA_TESTS=OFF -DKQA_CALC_EXTENSION=OFF -DKQA_SOURCE_DATE_EPOCH="$epoch" \
    "-DCMAKE_CXX_FLAGS=$kqa_deb_hardening" "-DCMAKE_C_FLAGS=$kqa_deb_hardening" \
    "-DCMAKE_EXE_LINKER_FLAGS=$kqa_deb_linking" "-DCMAKE_SHARED_LINKER_FLAGS=$kqa_deb_linking" -- kqa_batch ||
    return 1
  bin=$dir/native/bin
  work=$dir/deb
  pkg=$work/debian/kqa-batch
  rm -rf "$work" &&
    mkdir -p "$pkg/DEBIAN" "$pkg/usr/bin" "$pkg/$kqa_deb_private" "$pkg/usr/share/man/man1" \
      "$pkg/usr/share/doc/kqa-batch" || return 1
  # Stripped as Debian's own packages are.
  strip --remove-section=.comment --remove-section=.note -o "$pkg/$kqa_deb_private/kqa_batch" \
    "$bin/kqa_batch" || return 1
  for file in KQATessarolind.so libXLCall32.so libwinapi_posix.so; do
    strip --remove-section=.comment --remove-section=.note --strip-unneeded \
      -o "$pkg/$kqa_deb_private/$file" "$bin/$file" || return 1
  done
  ln -s "../lib/kqa-batch/kqa_batch" "$pkg/usr/bin/kqa-batch" || return 1
  "$pkg/$kqa_deb_private/kqa_batch" --help |
    kqa_batch_man_page "$version" "$(date -u -d "@$epoch" +%Y-%m-%d)" |
    gzip -9n >"$pkg/usr/share/man/man1/kqa-batch.1.gz" || return 1
  cp "$kqa_root/release/batch/deb/copyright" "$pkg/usr/share/doc/kqa-batch/" &&
    gzip -9n <"$kqa_root/docs/batch.md" >"$pkg/usr/share/doc/kqa-batch/batch.md.gz" &&
    sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$(LC_ALL=C date -u -R -d "@$epoch")/" \
      "$kqa_root/release/batch/deb/changelog" | gzip -9n >"$pkg/usr/share/doc/kqa-batch/changelog.gz" ||
    return 1
  # The libraries' packages, as Debian's own tool finds them; the package's
  # own libraries it knows from their place under debian/.
  printf 'Source: kqa-batch\n\nPackage: kqa-batch\nArchitecture: amd64\n' >"$work/debian/control" || return 1
  depends=$(cd "$work" && dpkg-shlibdeps -O -e"debian/kqa-batch/$kqa_deb_private/kqa_batch" \
              -e"debian/kqa-batch/$kqa_deb_private/KQATessarolind.so" 2>>"$log") || return 1
  depends=${depends#shlibs:Depends=}
  [ -n "$depends" ] || return 1
  find "$pkg" -type d -exec chmod 0755 {} + &&
    find "$pkg" -type f -exec chmod 0644 {} + &&
    chmod 0755 "$pkg/$kqa_deb_private/kqa_batch" || return 1
  # As dpkg counts it: a KiB or part of one for each file, one for each other entry.
  size=$(cd "$pkg" && find . -path ./DEBIAN -prune -o ! -path . -printf '%y %s\n' |
           awk '{ n += $1 == "f" ? int(($2 + 1023) / 1024) : 1 } END { print n }') || return 1
  sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
    "$kqa_root/release/batch/deb/control" >"$pkg/DEBIAN/control" || return 1
  (cd "$pkg" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum >DEBIAN/md5sums) &&
    chmod 0644 "$pkg/DEBIAN/md5sums" &&
    find "$pkg" -exec touch -h -d "@$epoch" {} + || return 1
  rm -f "$deb.part" &&
    SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb.part" >>"$log" &&
    mv "$deb.part" "$deb"
}
