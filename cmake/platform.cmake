# The platform, decided here once: win32, the real module cross-built with
# mingw-w64 and tested under Wine, or posix, the native build with the
# stand-ins of winapi_posix for the Windows functions. Elsewhere the build
# picks files by this name (host_platform_${KQA_PLATFORM}.cpp,
# module_image_${KQA_PLATFORM}.cmake, ...) and uses what
# platform_${KQA_PLATFORM}.cmake defines:
#   kqa_windows_api       the Windows functions the module uses (a target)
#   kqa_add_gtest()       makes GTest::gtest_main available
#   KQA_TEST_RUNNER       what starts a test program or script's program
#   KQA_TEST_ENVIRONMENT  the environment the tests run in
#   KQA_TEST_MODULE_FILE  the module as a test program names it to the loader
if(WIN32)
  set(KQA_PLATFORM win32)
else()
  set(KQA_PLATFORM posix)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/platform_${KQA_PLATFORM}.cmake)
