# The epoch the module is built with, taken from a throw-away project that
# includes the build's own epoch file: the last commit's time at every
# configure (a reused build directory follows new commits), in a worktree too,
# SOURCE_DATE_EPOCH over it; in an unpacked archive the commit's time from
# the files, what .gitignore names left out, an edited file's time counted.
# cmake -DEPOCH_FILE=... -DWORK_DIR=... -P check_build_epoch.cmake
find_program(GIT git REQUIRED)
find_program(TAR tar REQUIRED)
find_program(TOUCH touch REQUIRED)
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
function(expect_epoch_in tree what expected)  # expect_epoch_in TREE WHAT EXPECTED [ENV=VALUE]
  run(${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH ${ARGN}
    ${CMAKE_COMMAND} -S ${tree} -B ${tree}/build)
  file(READ ${tree}/build/epoch.txt got)
  if(NOT got STREQUAL expected)
    set(failures "${failures}\n  ${what}: epoch '${got}', not '${expected}'" PARENT_SCOPE)
  endif()
endfunction()
macro(expect_epoch what expected)
  expect_epoch_in(${src} "${what}" ${expected} ${ARGN})
endmacro()

run(${GIT} init -q)
commit_at(1000000000)
expect_epoch("first configure" 1000000000)
commit_at(1100000000)
expect_epoch("configure after a new commit" 1100000000)
expect_epoch("SOURCE_DATE_EPOCH set" 42 SOURCE_DATE_EPOCH=42)

run(${GIT} worktree add -q --detach ${WORK_DIR}/worktree)
expect_epoch_in(${WORK_DIR}/worktree "a worktree (.git a file)" 1100000000)

# An unpacked archive, no .git, inside the project's own checkout.
file(WRITE ${src}/.gitignore "/build/\n__pycache__/\n")
run(${GIT} add .gitignore)
commit_at(1200000000)
set(archive ${WORK_DIR}/archive)
file(MAKE_DIRECTORY ${archive})
run(${GIT} archive -o ${WORK_DIR}/archive.tar HEAD)
run(${TAR} -xf ${WORK_DIR}/archive.tar -C ${archive})
file(WRITE ${archive}/__pycache__/made.pyc "")
expect_epoch_in(${archive} "an archive, with the build's output newer" 1200000000)
run(${TOUCH} -d @1300000000 ${archive}/CMakeLists.txt)
expect_epoch_in(${archive} "an archive with an edited file" 1300000000)

if(failures)
  message(FATAL_ERROR "build epoch:${failures}")
endif()
