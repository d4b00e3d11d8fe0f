# The scripts run on the build machine: checked once, in the native build.
find_program(KQA_BASH bash REQUIRED)
find_program(KQA_FLOCK flock REQUIRED)
add_test(NAME checkout_lock COMMAND ${KQA_BASH} ${CMAKE_CURRENT_SOURCE_DIR}/checkout_lock_test.sh
  ${PROJECT_SOURCE_DIR})
