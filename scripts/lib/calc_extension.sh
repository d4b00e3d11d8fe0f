# shellcheck shell=bash
# Sourced by scripts/package after scripts/lib/release.sh: the LibreOffice Calc
# extension of a release.

# kqa_build_calc_extension DIR EPOCH LOG: the extension built in DIR (the
# native build, Release, without the tests), dated EPOCH; prints its path.
kqa_build_calc_extension() {
  local dir=$1 epoch=$2 log=$3 version
  kqa_build_tree "$dir" "$log" --preset native -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DKQA_TESTS=OFF -DKQA_CALC_EXTENSION=ON -DKQA_SOURCE_DATE_EPOCH="$epoch" -- calc_extension ||
    return 1
  version=$(kqa_project_version "$dir")
  [ -f "$dir/calc_extension/KQATessarolind-$version.oxt" ] || return 1
  echo "$dir/calc_extension/KQATessarolind-$version.oxt"
}
