#!/usr/bin/env bash
# The bindings' tests' start: the wheel and the R source package made as
# scripts/package makes them, each installed as the manual says, once with a
# plain environment and once with a hostile one (fast math and -march=native
# in CFLAGS, CXXFLAGS, LDFLAGS and ~/.R/Makevars), and the native batch's
# results over the pairs: build_bindings.sh ROOT OUT VERSION KQA_BATCH
set -uo pipefail
root=$1 out=$2 version=$3 batch=$4
# shellcheck source=scripts/lib/bindings.sh
. "$root/scripts/lib/bindings.sh"
die() { echo "build_bindings.sh: $*" >&2; [ -n "${log:-}" ] && tail -n 40 "$log" >&2; exit 1; }
export SOURCE_DATE_EPOCH=1700000000
hostile="-O3 -ffast-math -march=native -funroll-loops"
rm -rf "$out" && mkdir -p "$out/logs" || exit 1
command -v R >/dev/null && "$KQA_BINDINGS_PYTHON" -c 'import numpy, pandas, dask, distributed, ensurepip' 2>/dev/null ||
  die "these tests need R and Debian's Python with numpy, pandas, dask, distributed and venv (apt-get install r-base-dev python3-pandas python3-dask python3-distributed python3-venv python3-dev), which scripts/test installs"

# The plain environment is a user's who set nothing.
plain=(env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS -u R_MAKEVARS_USER)
mean=(env "CFLAGS=$hostile" "CXXFLAGS=$hostile" "LDFLAGS=-Ofast -ffast-math")
cat >"$out/hostile.Makevars" <<MAKEVARS
CFLAGS = $hostile
CXXFLAGS = $hostile
CXX17FLAGS = $hostile
CXX17 = g++ -ffast-math
LDFLAGS = -Ofast -ffast-math
MAKEVARS

for kind in plain hostile; do
  log=$out/logs/$kind.log
  if [ $kind = plain ]; then with=("${plain[@]}"); else with=("${mean[@]}" "R_MAKEVARS_USER=$out/hostile.Makevars"); fi
  kqa_stage_bindings "$root" "$out/stage-$kind" >>"$log" 2>&1 || die "staging failed"
  wheel=$("${with[@]}" bash -c '. "$1/scripts/lib/bindings.sh" && kqa_build_wheel "$2" "$3"' _ \
    "$root" "$out/stage-$kind" "$out/dist-$kind" 2>>"$log") || die "$kind: the wheel failed"
  [ "$(basename "$wheel")" = "kqa_tessarolind-$version-$("$KQA_BINDINGS_PYTHON" -c 'import sys; print("cp%d%d-cp%d%d" % (sys.version_info[:2] * 2))')-linux_x86_64.whl" ] ||
    die "$kind: the wheel's name $(basename "$wheel") has not the version $version and this Python's tags"
  # As the manual says.
  "${with[@]}" "$KQA_BINDINGS_PYTHON" -m venv --system-site-packages "$out/venv-$kind" >>"$log" 2>&1 &&
    "${with[@]}" "$out/venv-$kind/bin/pip" install --no-index "$wheel" >>"$log" 2>&1 ||
    die "$kind: installing the wheel failed"
  tarball=$(kqa_build_r_package "$out/stage-$kind" "$out/dist-$kind" "$version" "$SOURCE_DATE_EPOCH" 2>>"$log") ||
    die "$kind: the R source package failed"
  [ "$(basename "$tarball")" = "KQATessarolind_$version.tar.gz" ] || die "$kind: the R package is $tarball"
  mkdir -p "$out/rlib-$kind" &&
    "${with[@]}" R CMD INSTALL -l "$out/rlib-$kind" "$tarball" >>"$log" 2>&1 || die "$kind: R CMD INSTALL failed"
done
# The hostile flags reached both compilers, before the bindings' own.
for source in _linexp.cpp linexp_t50.cpp; do
  grep -- "$source -o" "$out/logs/hostile.log" | grep -q -- "-O3 -ffast-math -march=native.*-fno-fast-math" ||
    die "the hostile compile line of $source has not the hostile flags before the model's"
done
log=$out/logs/native.log
"$KQA_BINDINGS_PYTHON" "$root/tests/bindings/native_results.py" "$batch" "$root/tests/bindings/pairs.csv" \
  "$out/native.f64" >>"$log" 2>&1 || die "the native results failed"
echo "the wheel and the R package built and installed, plain and hostile; $(($(stat -c %s "$out/native.f64") / 24)) native results"
