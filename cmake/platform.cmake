# The platform, decided here once: win32, the real module cross-built with
# mingw-w64 and tested under Wine, or posix, the native build with the
# stand-ins of winapi_posix for the Windows functions. A room that builds
# differently per platform picks its file by name (foo_${KQA_PLATFORM}.cpp,
# or foo_${KQA_PLATFORM}.cmake), and uses what platform_${KQA_PLATFORM}.cmake
# defines:
#   the compile options every target of the platform needs
#   kqa_windows_api       the Windows functions the module uses (a target)
#   kqa_version_records   what reads a module's version record (a target)
#   what its link rules leave behind, where that is more than the targets
# The tests' part of the platform is in testing_${KQA_PLATFORM}.cmake.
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
