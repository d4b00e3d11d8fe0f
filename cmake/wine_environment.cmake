# The environment of every Wine run of the module, as the scripts read it too:
# kqa_wine_environment(VARIABLE ROOT) sets VARIABLE to its NAME=VALUE list.
function(kqa_wine_environment variable root)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine_environment lines REGEX "^[^#]")
  set(KQA_ROOT ${root})
  string(CONFIGURE "${lines}" lines @ONLY)
  set(${variable} "${lines}" PARENT_SCOPE)
endfunction()
