# The epoch the module is built with, taken from a throw-away project that
# includes the build's own epoch file: the last commit's time at every
# configure (a reused build directory follows new commits), SOURCE_DATE_EPOCH
# over it, and the build's time where no commit is found, never 0.
# cmake -DEPOCH_FILE=... -DWORK_DIR=... -P check_build_epoch.cmake
find_program(GIT git REQUIRED)
set(failures "")
file(REMOVE_RECURSE ${WORK_DIR})
set(src ${WORK_DIR}/src)
set(bin ${WORK_DIR}/build)
file(MAKE_DIRECTORY ${src})
file(WRITE ${src}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(epoch_probe NONE)\n"
  "include(\"${EPOCH_FILE}\")\nfile(WRITE \${CMAKE_BINARY_DIR}/epoch.txt \"\${KQA_BUILD_EPOCH}\")\n")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${src} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "'${ARGN}' failed: ${out}")
  endif()
endfunction()
function(commit_at seconds)
  file(APPEND ${src}/CMakeLists.txt "# ${seconds}\n")
  run(${GIT} add CMakeLists.txt)
  run(${CMAKE_COMMAND} -E env GIT_AUTHOR_DATE=@${seconds} GIT_COMMITTER_DATE=@${seconds}
    ${GIT} -c user.name=probe -c user.email=probe@example.invalid commit -q -m ${seconds})
endfunction()
function(expect_epoch what expected)  # expect_epoch WHAT EXPECTED [ENV=VALUE]
  run(${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${ARGN}
    ${CMAKE_COMMAND} -S ${src} -B ${bin})
  file(READ ${bin}/epoch.txt got)
  if(NOT got STREQUAL expected)
    set(failures "${failures}\n  ${what}: epoch '${got}', not '${expected}'" PARENT_SCOPE)
  endif()
endfunction()

run(${GIT} init -q)
commit_at(1000000000)
expect_epoch("first configure" 1000000000)
commit_at(1100000000)
expect_epoch("configure after a new commit" 1100000000)
expect_epoch("SOURCE_DATE_EPOCH set" 42 SOURCE_DATE_EPOCH=42)

# No repository above the tree either: an unpacked archive.
file(REMOVE_RECURSE ${src}/.git)
string(TIMESTAMP before "%s" UTC)
run(${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH GIT_CEILING_DIRECTORIES=${WORK_DIR}
  ${CMAKE_COMMAND} -S ${src} -B ${bin})
file(READ ${bin}/epoch.txt got)
string(TIMESTAMP after "%s" UTC)
if(NOT got MATCHES "^[0-9]+$" OR got LESS before OR got GREATER after)
  set(failures "${failures}\n  no commit: epoch '${got}', not the build's time (${before} to ${after})")
endif()

if(failures)
  message(FATAL_ERROR "build epoch:${failures}")
endif()
