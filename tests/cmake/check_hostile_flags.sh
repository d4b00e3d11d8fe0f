#!/usr/bin/env bash
# A tree configured with a user's hostile CFLAGS and CXXFLAGS still builds the
# model that the tests pin bit for bit: the project's own options come after
# the user's and undo fast math and contraction.
#   check_hostile_flags.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1 work=$2
hostile="-O3 -ffast-math -march=native"
rm -rf "$work" && mkdir -p "$work" || exit 1
if ! CFLAGS=$hostile CXXFLAGS=$hostile cmake -S "$source_dir" -B "$work" -DKQA_CALC_EXTENSION=OFF \
       >"$work/build.log" 2>&1 ||
   ! cmake --build "$work" --target model_tests -j 4 >>"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log"
  echo "FAIL: the model's tests do not build with CXXFLAGS=$hostile"
  exit 1
fi
grep -q -- "-ffast-math" "$work/CMakeCache.txt" ||
  { echo "FAIL: the hostile flags did not reach the tree"; exit 1; }
"$work/bin/model_tests" --gtest_brief=1 || { echo "FAIL: CXXFLAGS=$hostile changes the model's bits"; exit 1; }
rm -rf "$work"
echo "the model keeps its bits with CXXFLAGS=$hostile"
