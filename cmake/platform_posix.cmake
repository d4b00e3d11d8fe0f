# Linux: the stand-ins for the Windows functions.
add_subdirectory(${PROJECT_SOURCE_DIR}/winapi_posix ${CMAKE_BINARY_DIR}/winapi_posix)
add_library(kqa_windows_api INTERFACE)
target_link_libraries(kqa_windows_api INTERFACE winapi_posix)

add_library(kqa_version_records INTERFACE)  # ELF has no version record
