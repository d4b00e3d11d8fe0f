# shellcheck shell=bash disable=SC2034  # the lists, for scripts/lib/system.sh
# What each script needs of Debian: the package lists, one list per need, and
# apt's answers about them (what is missing, a source package unpacked).

# The Debian packages, one list per need; add a package to the line of the
# need it serves.
KQA_BUILD_PACKAGES=(cmake make g++ git libgtest-dev googletest g++-mingw-w64-i686 wine wine32:i386 libfast-float-dev libfmt-dev)
# clang's sanitizer runtime follows the default clang.
KQA_FUZZ_PACKAGES=(clang libclang-rt-dev)
# LibreOffice's Python bridge drives Calc in the tests of the workbook and the extension.
# R, pandas, Gnumeric and Miller read back the batch's answers to the tables
# they wrote; locales has the sources of the German locale Gnumeric runs in.
KQA_TEST_PACKAGES=(valgrind shellcheck python3 libreoffice-calc-nogui python3-uno
  r-base-core python3-pandas gnumeric miller locales)
# Debian's source tools and zlib for the workbook library, zip, signing;
# LibreOffice's SDK for the Calc extension.
KQA_RELEASE_PACKAGES=(dpkg-dev zlib1g-dev zip osslsigncode openssl libreoffice-dev)
KQA_BENCH_PACKAGES=(libbenchmark-dev libgsl-dev libboost-dev dpkg-dev time libdouble-conversion-dev)
KQA_CURVE_PACKAGES=(gnuplot-nox fonts-dejavu-core)

# What each script needs; "source" is a deb-src entry, for apt-get source.
declare -A KQA_SCRIPT_NEEDS=(
  [demo]="build"
  [test]="build fuzz test release source"
  [package]="build release source"
  [curve_picture]="build release curve"
  [bench]="build bench source"
  [fuzz]="fuzz"
  [setup]="build fuzz test release bench curve source"
)

kqa_need_packages() {  # kqa_need_packages NEED...: the packages, one a line
  local need
  for need in "$@"; do
    case $need in
      build) printf '%s\n' "${KQA_BUILD_PACKAGES[@]}" ;;
      fuzz) printf '%s\n' cmake make git "${KQA_FUZZ_PACKAGES[@]}" ;;
      test) printf '%s\n' "${KQA_TEST_PACKAGES[@]}" ;;
      release) printf '%s\n' "${KQA_RELEASE_PACKAGES[@]}" ;;
      bench) printf '%s\n' "${KQA_BENCH_PACKAGES[@]}" ;;
      curve) printf '%s\n' "${KQA_CURVE_PACKAGES[@]}" ;;
    esac
  done | awk '!seen[$0]++'
}

kqa_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# Unpacks the source package $1 into $2/$1 (once). apt-get source works:
# kqa_prepare_system (scripts/lib/system.sh) sets up a deb-src entry first.
kqa_unpack_source() {
  local package=$1 dir=$2
  [ -d "$dir/$package" ] && return 0
  mkdir -p "$dir/download" &&
    (cd "$dir/download" && apt-get source --download-only "$package") &&
    dpkg-source -x --no-check "$dir"/download/"$package"_*.dsc "$dir/$package"
}
