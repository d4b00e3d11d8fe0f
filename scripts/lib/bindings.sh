# shellcheck shell=bash
# Sourced by scripts/package, scripts/bench and the bindings' tests: the Python
# wheel and the R source package, each compiled from the one model/ of this
# checkout, copied with what it includes into a stage in the build tree.

# Debian's own Python, whose numpy and pandas the wheel is built against.
KQA_BINDINGS_PYTHON=/usr/bin/python3

# kqa_stage_bindings ROOT STAGE: what the bindings compile, in STAGE as in ROOT.
kqa_stage_bindings() {
  local root=$1 stage=$2
  rm -rf "$stage" && mkdir -p "$stage" || return 1
  (cd "$root" && cp --parents CMakeLists.txt bindings/shared/* \
      bindings/python/setup.py bindings/python/kqa_tessarolind/__init__.py \
      bindings/python/kqa_tessarolind/_linexp.cpp \
      model/*.h model/*.cpp guards/*.h guards/arithmetic_guard_x86_64.cpp \
      platform/calling_convention.h "$stage/") &&
    cp -r "$root/bindings/r" "$stage/bindings/" &&
    # The modes go into the packages: the same whatever the umask.
    chmod -R u=rwX,go=rX "$stage"
}

# kqa_build_wheel STAGE DIST: the wheel from a stage, into DIST; prints its
# path. The caller's SOURCE_DATE_EPOCH dates its entries; CFLAGS and the
# others are the caller's, as a user's would be.
kqa_build_wheel() {
  local stage=$1 dist=$2 wheels=$1/wheelhouse wheel
  rm -rf "$wheels" &&
    (umask 022 && cd "$stage/bindings/python" &&
      "$KQA_BINDINGS_PYTHON" -m pip wheel -v --isolated --no-deps --no-build-isolation --no-index \
        --no-cache-dir -w "$wheels" . >&2) || return 1
  wheel=$(echo "$wheels"/kqa_tessarolind-*.whl) && [ -f "$wheel" ] &&
    mkdir -p "$dist" && mv "$wheel" "$dist/" && echo "$dist/${wheel##*/}"
}

# kqa_build_r_package STAGE DIST VERSION EPOCH: the R source package
# DIST/KQATessarolind_VERSION.tar.gz from a stage, its copies of the sources
# in src/ and its entries dated EPOCH in a fixed order; prints its path.
kqa_build_r_package() {
  local stage=$1 dist=$2 version=$3 epoch=$4 package=$1/r/KQATessarolind flags
  local tarball=$dist/KQATessarolind_$version.tar.gz
  flags=$(grep -v '^#' "$stage/bindings/shared/model_flags" | tr '\n' ' ') || return 1
  rm -rf "$stage/r" && mkdir -p "$stage/r" && cp -r "$stage/bindings/r/KQATessarolind" "$stage/r/" &&
    (cd "$stage" && cp --parents bindings/shared/*.h model/*.h model/*.cpp guards/*.h \
      guards/arithmetic_guard_x86_64.cpp platform/calling_convention.h "$package/src/") &&
    sed -i "s/@VERSION@/$version/" "$package/DESCRIPTION" &&
    sed -i "s/@MODEL_FLAGS@/${flags% }/" "$package/src/Makevars" &&
    rm -f "$tarball" &&
    tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --mode=u+rw,go=rX \
      -C "$stage/r" -cf - KQATessarolind | gzip -9 -n >"$tarball.part" &&
    mv "$tarball.part" "$tarball" && echo "$tarball"
}

# kqa_build_bindings ROOT BUILD VERSION EPOCH: the wheel and the R source
# package of a release, built in BUILD (into BUILD/dist); prints their paths.
kqa_build_bindings() {
  local root=$1 build=$2 version=$3 epoch=$4 wheel tarball
  rm -rf "$build/dist" && kqa_stage_bindings "$root" "$build/stage" &&
    wheel=$(SOURCE_DATE_EPOCH=$epoch kqa_build_wheel "$build/stage" "$build/dist") &&
    case $wheel in */kqa_tessarolind-"$version"-*.whl) ;; *) echo "the wheel $wheel is not of $version" >&2; false ;; esac &&
    tarball=$(kqa_build_r_package "$build/stage" "$build/dist" "$version" "$epoch") &&
    printf '%s\n%s\n' "$wheel" "$tarball"
}
