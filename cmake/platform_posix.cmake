# Linux: the stand-ins for the Windows functions, tests run directly.
add_subdirectory(${PROJECT_SOURCE_DIR}/winapi_posix ${CMAKE_BINARY_DIR}/winapi_posix)
add_library(kqa_windows_api INTERFACE)
target_link_libraries(kqa_windows_api INTERFACE winapi_posix)

macro(kqa_add_gtest)
  find_package(GTest REQUIRED)
endmacro()

set(KQA_TEST_RUNNER "")
set(KQA_TEST_ENVIRONMENT "")
set(KQA_TEST_MODULE_FILE "$<TARGET_FILE:KQATessarolind>")
