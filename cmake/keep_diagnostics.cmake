# Every compile through cmake/keep_diagnostics, which keeps the compiler's
# messages beside each object for scripts/test's check that none warns. A
# launcher of the user's own (ccache) still runs, after it.
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/keep_diagnostics
      ${CMAKE_${lang}_COMPILER_LAUNCHER})
endforeach()
