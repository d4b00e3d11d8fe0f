# 32-bit Windows: tests under Wine.

# GoogleTest from Debian's sources, built for the cross target.
macro(kqa_add_gtest)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Without debug information, which each test program would carry in full
  # (the Windows builds' is not compressed): 4 MB a program.
  target_compile_options(gtest PRIVATE -g0)
  target_compile_options(gtest_main PRIVATE -g0)
endmacro()

set(KQA_TEST_RUNNER ${CMAKE_CROSSCOMPILING_EMULATOR})
include(${CMAKE_CURRENT_LIST_DIR}/wine_environment.cmake)
kqa_wine_environment(KQA_TEST_ENVIRONMENT ${PROJECT_SOURCE_DIR})
# A library as a test program names it to the loader: by its name alone,
# found beside the test program.
set(KQA_TEST_FILE_OF TARGET_FILE_NAME)
set(KQA_TEST_MODULE_FILE "$<${KQA_TEST_FILE_OF}:KQATessarolind>")
