# shellcheck shell=bash disable=SC2034  # KQA_WIN32_BENCH_ARGS, for scripts/bench
# Sourced by scripts/bench. Debian packages GSL,
# Google Benchmark and double-conversion for the host only, so the Win32
# benchmark builds them from Debian's source packages with the project's mingw
# toolchain; Boost's solvers and {fmt} are headers and come from the host's
# packages as they are.
# shellcheck source=scripts/lib/build.sh
. "$(dirname "${BASH_SOURCE[0]}")/build.sh"
# shellcheck source=scripts/lib/source_packages.sh
. "$(dirname "${BASH_SOURCE[0]}")/source_packages.sh"

# kqa_win32_bench_deps ROOT TOOLCHAIN: static GSL, Google Benchmark and double-conversion for i686 mingw in
# ROOT/prefix, and ROOT/boost-include/boost pointing at the host's Boost.
kqa_win32_bench_deps() {
  local root=$1 toolchain=$2 prefix=$1/prefix
  if [ ! -f "$prefix/lib/libgsl.a" ]; then
    kqa_unpack_source gsl "$root/src" || return 1
    # The documentation is not in Debian's source; the library needs none of it.
    # Autotools cannot read cmake/platform_win32.cmake: its arithmetic flags
    # again, so that the solvers measured compute as the module does.
    (cd "$root/src/gsl" &&
      ./configure --host=i686-w64-mingw32 CC=i686-w64-mingw32-gcc-posix \
        CFLAGS="-O2 -msse2 -mfpmath=sse" --disable-shared --prefix="$prefix" &&
      subdirs=$(sed -n 's/^SUBDIRS = //p' Makefile | sed 's/ doc$//') &&
      make -j "$KQA_JOBS" SUBDIRS="$subdirs" && make install SUBDIRS="$subdirs") || return 1
  fi
  if [ ! -f "$prefix/lib/libbenchmark.a" ]; then
    kqa_unpack_source benchmark "$root/src" || return 1
    # Debian's patches leave the version to the caller.
    cmake -S "$root/src/benchmark" -B "$root/build/benchmark" --toolchain "$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DGIT_VERSION=0.0.0 -DBUILD_SHARED_LIBS=OFF \
      -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
      -DBENCHMARK_ENABLE_WERROR=OFF -DCMAKE_INSTALL_PREFIX="$prefix" &&
      cmake --build "$root/build/benchmark" -j "$KQA_JOBS" &&
      cmake --install "$root/build/benchmark" || return 1
  fi
  if [ ! -f "$prefix/lib/libdouble-conversion.a" ]; then
    kqa_unpack_source double-conversion "$root/src" || return 1
    # The arithmetic flags again, as for GSL: the reader measured must round as it would in the batch.
    cmake -S "$root/src/double-conversion" -B "$root/build/double-conversion" --toolchain "$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS="-msse2 -mfpmath=sse" -DCMAKE_INSTALL_PREFIX="$prefix" &&
      cmake --build "$root/build/double-conversion" -j "$KQA_JOBS" &&
      cmake --install "$root/build/double-conversion" || return 1
  fi
  mkdir -p "$root/boost-include" && ln -sfn /usr/include/boost "$root/boost-include/boost"
}

# The cache entries that point the Win32 bench build at them, in KQA_WIN32_BENCH_ARGS.
kqa_win32_bench_cmake_args() {
  local prefix=$1/prefix
  KQA_WIN32_BENCH_ARGS=("-Dbenchmark_DIR=$prefix/lib/cmake/benchmark" "-DGSL_INCLUDE_DIR=$prefix/include"
    "-Ddouble-conversion_DIR=$prefix/lib/cmake/double-conversion"
    "-DGSL_LIBRARY=$prefix/lib/libgsl.a" "-DGSL_CBLAS_LIBRARY=$prefix/lib/libgslcblas.a"
    "-DBoost_INCLUDE_DIR=$1/boost-include" -DBoost_NO_BOOST_CMAKE=ON)
}
