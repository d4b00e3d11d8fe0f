# The platform, decided here once: win32, the real module cross-built with
# mingw-w64 and tested under Wine, or posix, the native build with the
# stand-ins of winapi_posix for the Windows functions. Elsewhere a
# CMakeLists.txt that builds differently per platform does so in one
# if(KQA_PLATFORM ...) block, and uses what platform_${KQA_PLATFORM}.cmake
# defines:
#   the compile options every target of the platform needs
#   kqa_windows_api       the Windows functions the module uses (a target)
#   kqa_add_gtest()       makes GTest::gtest_main available
#   KQA_TEST_RUNNER       what starts a test program or script's program
#   KQA_TEST_ENVIRONMENT  the environment the tests run in
#   KQA_TEST_MODULE_FILE  the module as a test program names it to the loader
if(WIN32)
  set(KQA_PLATFORM win32)
  if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    message(FATAL_ERROR "win32 is the 32-bit Windows module; this compiler builds for "
                        "${CMAKE_SIZEOF_VOID_P}-byte pointers (use cmake/toolchain-mingw-i686.cmake)")
  endif()
else()
  set(KQA_PLATFORM posix)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/platform_${KQA_PLATFORM}.cmake)
