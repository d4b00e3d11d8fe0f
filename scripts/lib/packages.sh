# shellcheck shell=bash disable=SC2034  # the lists, for scripts/lib/system.sh
# What each script needs of Debian: the package lists, one list per need, and
# which of them are missing.

# The Debian packages, one list per need; add a package to the line of the
# need it serves.
KQA_BUILD_PACKAGES=(cmake make g++ git libgtest-dev googletest g++-mingw-w64-i686 wine wine32:i386 libfast-float-dev libfmt-dev)
# clang's sanitizer runtime follows the default clang.
KQA_FUZZ_PACKAGES=(clang libclang-rt-dev)
# LibreOffice's Python bridge drives Calc in the tests of the workbook and the extension.
# R, pandas, Gnumeric, Miller, SQLite's shell, csvkit, Octave and numpy read
# back the batch's answers to the tables they wrote; locales has the sources
# of the German locale Gnumeric runs in. lintian judges the batch program's
# Debian package; debootstrap makes the fresh roots it is installed in.
KQA_TEST_PACKAGES=(valgrind shellcheck python3 libreoffice-calc-nogui python3-uno
  r-base-core python3-pandas gnumeric miller locales sqlite3 csvkit octave python3-numpy
  lintian debootstrap)
# zlib for the workbook library, zip, signing; LibreOffice's SDK for the
# Calc extension.
KQA_RELEASE_PACKAGES=(zlib1g-dev zip osslsigncode openssl libreoffice-dev)
# The Python wheel and the R package, built against Debian's Python, numpy
# and R; the tests install them as a user does, and run them with pandas and
# dask.
KQA_BINDINGS_PACKAGES=(python3-dev python3-numpy python3-setuptools python3-wheel python3-pip
  python3-venv python3-pandas python3-dask python3-distributed r-base-dev)
KQA_BENCH_PACKAGES=(libbenchmark-dev libgsl-dev libboost-dev time libdouble-conversion-dev)
KQA_CURVE_PACKAGES=(gnuplot-nox fonts-dejavu-core)
# Fetching and unpacking the pinned source packages (scripts/lib/source_packages.sh).
KQA_SOURCE_TOOLS=(curl dpkg-dev)
# CI's fresh Debian root (.ci/fresh_debian).
KQA_CI_PACKAGES=(debootstrap)

# What each script needs.
declare -A KQA_SCRIPT_NEEDS=(
  [demo]="build"
  [test]="build fuzz test release source bindings"
  [package]="build release source bindings"
  [curve_picture]="build release curve"
  [bench]="build bench source bindings"
  [fuzz]="fuzz"
  [setup]="build fuzz test release bench curve source bindings"
  [ci]="ci"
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
      source) printf '%s\n' "${KQA_SOURCE_TOOLS[@]}" ;;
      bindings) printf '%s\n' "${KQA_BINDINGS_PACKAGES[@]}" ;;
      ci) printf '%s\n' "${KQA_CI_PACKAGES[@]}" ;;
    esac
  done | awk '!seen[$0]++'
}

kqa_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
