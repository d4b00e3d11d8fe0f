# 32-bit Windows: the system's own functions.

# Every target's, whatever CMAKE_<LANG>_FLAGS say: SSE2 doubles (why:
# platform/sse2_arithmetic.h, which checks for them), and the host may call
# with a stack aligned to 4 bytes only.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-msse2;-mfpmath=sse;-mincoming-stack-boundary=2>")

# No time stamp in any image (the header's and the export table's): the
# batch program's zip ships the host and the program too.
add_link_options(-Wl,--no-insert-timestamp)
add_library(kqa_windows_api INTERFACE)
target_link_libraries(kqa_windows_api INTERFACE shlwapi user32)

add_library(kqa_version_records INTERFACE)
target_link_libraries(kqa_version_records INTERFACE version)

# GNU's link rules on Windows link a target through an archive of its objects
# and leave that archive behind, a second copy of them: removed once linked.
foreach(lang C CXX)
  foreach(rule CREATE_SHARED_MODULE CREATE_SHARED_LIBRARY LINK_EXECUTABLE)
    if(CMAKE_${lang}_${rule} MATCHES "objects\\.a")
      list(APPEND CMAKE_${lang}_${rule} "<CMAKE_COMMAND> -E rm -f <OBJECT_DIR>/objects.a")
    endif()
  endforeach()
endforeach()
