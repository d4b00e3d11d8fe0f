# shellcheck shell=bash disable=SC2154  # kqa_root, from scripts/lib.sh
# Sourced by scripts/package after scripts/lib.sh: the LibreOffice Calc
# extension of a release.

# kqa_make_calc_extension DIR EPOCH LOG OXT: the extension built in DIR (the
# native build, Release, without the tests), dated EPOCH, written to OXT.
# A failure leaves no OXT, not an older one under the name.
kqa_make_calc_extension() {
  local dir=$1 epoch=$2 log=$3 oxt=$4
  rm -f "$oxt" || return 1
  kqa_build_tree "$dir" "$log" --preset native -B "$dir" -DCMAKE_BUILD_TYPE=Release \
    -DKQA_TESTS=OFF -DKQA_CALC_EXTENSION=ON -DKQA_SOURCE_DATE_EPOCH="$epoch" -- calc_extension ||
    return 1
  # The build names it as OXT is named: KQATessarolind-VERSION.oxt.
  cp "$dir/calc_extension/$(basename "$oxt")" "$oxt.part" && mv "$oxt.part" "$oxt"
}
