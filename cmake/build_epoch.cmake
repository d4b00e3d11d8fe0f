# The build date and time that the module carries: SOURCE_DATE_EPOCH where it
# is set, else the time of the last commit, so that two builds of one commit
# give the same module; in a tree without a commit (an unpacked archive, no
# git), the time of the build, said so in the build output.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(default_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE default_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR NOT default_epoch MATCHES "^[0-9]+$")
    string(TIMESTAMP default_epoch "%s" UTC)
    if(NOT DEFINED CACHE{KQA_SOURCE_DATE_EPOCH})
      message(NOTICE "No commit time (no git, or no repository): the module carries the time of "
                     "this build. Set SOURCE_DATE_EPOCH for a reproducible build.")
    endif()
  endif()
endif()
set(KQA_SOURCE_DATE_EPOCH ${default_epoch} CACHE STRING "Build date and time of the module, in seconds since 1970")

# Compiles a target's sources with that epoch in the compiler's environment.
function(kqa_use_build_epoch target)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${KQA_SOURCE_DATE_EPOCH}")
endfunction()
