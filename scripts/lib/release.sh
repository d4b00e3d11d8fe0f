# shellcheck shell=bash
# Sourced by scripts/package, scripts/curve_picture and scripts/test: the
# module and the batch program built for a release, the module's results under
# Wine, and the workbook library.
# shellcheck source=scripts/lib/build.sh
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
# shellcheck source=scripts/lib/source_packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/source_packages.sh"

# kqa_build_release_module DIR EPOCH LOG: the module and the batch program in
# DIR, their build date and time from EPOCH, and the Wine environment.
kqa_build_release_module() {
  local dir=$1 epoch=$2 log=$3
  kqa_build_tree "$dir" "$log" --preset win32 -B "$dir" -DKQA_SOURCE_DATE_EPOCH="$epoch" -DKQA_TESTS=OFF \
    -- KQATessarolind kqa_batch || return 1
  kqa_wine_env
}

# kqa_module_results DIR IN OUT: the module's T50 for the kappa,tempt rows of IN,
# as the batch program in DIR writes them (kappa,tempt,t50), under Wine.
kqa_module_results() {
  local dir=$1 in=$2 out=$3
  kqa_wine_env || return 1
  if ! wine "$dir/bin/kqa_batch.exe" --csv "$in" >"$out.part" 2>"$out.log"; then
    cat "$out.log" >&2
    echo "the batch program failed on $in" >&2
    return 1
  fi
  mv "$out.part" "$out"
}

# The workbook library: built from Debian's source package, once a checkout
# for each pin of it and form of our patches. Debian's binary package writes
# numbers with 16 significant digits, which loses bits; its own shortest
# round-trip formatting (USE_DTOA_LIBRARY) keeps every bit. One patch makes a
# chart cache its formula cells' values, which the library leaves 0; the other
# lets CMake 3.31 find zlib. The same pin and patches on every Debian release,
# so that each writes the same workbook. Only the installed library is kept.
kqa_xlsxwriter_dir=$kqa_root/build/third_party/xlsxwriter
kqa_xlsxwriter_patches=("$kqa_root/release/xlsxwriter_chart_cache.patch"
  "$kqa_root/release/xlsxwriter_find_zlib.patch")

kqa_xlsxwriter_stamp() {  # what the library is built from: the pin and the patches
  local patch
  kqa_pinned_source libxlsxwriter || return 1
  echo "libxlsxwriter $kqa_source_version $kqa_source_sha256"
  for patch in "${kqa_xlsxwriter_patches[@]}"; do
    echo "patch $(sha256sum <"$patch")"
  done
}

kqa_xlsxwriter_built() {  # true when the library of the current pin and patch is installed
  [ -f "$kqa_xlsxwriter_dir/prefix/lib/libxlsxwriter.a" ] &&
    [ "$(cat "$kqa_xlsxwriter_dir/prefix/built_from" 2>/dev/null)" = "$(kqa_xlsxwriter_stamp)" ]
}

# kqa_build_xlsxwriter: the static library in $kqa_xlsxwriter_dir/prefix.
kqa_build_xlsxwriter() {
  local dir=$kqa_xlsxwriter_dir
  mkdir -p "$dir" || return 1
  (  # one build at a time; a second run waits and finds it made
    flock 8 || exit 1
    kqa_xlsxwriter_built && exit 0
    rm -rf "$dir/src" "$dir/build" "$dir/prefix" &&
      kqa_unpack_source libxlsxwriter "$dir/src" &&
      cat "${kqa_xlsxwriter_patches[@]}" | patch -d "$dir/src/libxlsxwriter" -p1 --quiet &&
      cmake -S "$dir/src/libxlsxwriter" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DUSE_DTOA_LIBRARY=ON -DCMAKE_INSTALL_PREFIX="$dir/prefix" &&
      cmake --build "$dir/build" -j "$KQA_JOBS" && cmake --install "$dir/build" &&
      kqa_xlsxwriter_stamp >"$dir/prefix/built_from" &&
      rm -rf "$dir/src" "$dir/build"  # 76 MB that only a rebuild, which unpacks anew, would read
  ) 8>"$dir/.lock"
}

# The project's version, as the module's build has it.
kqa_project_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}
