# The scripts and the build's own files, run on the build machine: checked once,
# in the native build.
if(KQA_SANITIZE)
  return()  # the same checks as in the native build
endif()
find_program(KQA_BASH bash REQUIRED)
find_program(KQA_FLOCK flock REQUIRED)
add_test(NAME checkout_lock COMMAND ${KQA_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/checkout_lock_test.sh
  ${PROJECT_SOURCE_DIR})
add_test(NAME build_epoch COMMAND ${CMAKE_COMMAND} -DEPOCH_FILE=${PROJECT_SOURCE_DIR}/cmake/build_epoch.cmake
  -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/build_epoch -P ${CMAKE_CURRENT_SOURCE_DIR}/check_build_epoch.cmake)
find_program(KQA_SHELLCHECK shellcheck REQUIRED)
add_test(NAME shellcheck COMMAND ${KQA_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/shellcheck_test.sh ${PROJECT_SOURCE_DIR}
  ${KQA_SHELLCHECK})
add_test(NAME source_entries COMMAND ${KQA_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/source_entries_test.sh ${PROJECT_SOURCE_DIR})
