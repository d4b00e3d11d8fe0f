# The build date and time that the module carries, taken afresh at every
# configure: SOURCE_DATE_EPOCH where it is set, else the time of the last
# commit, so that two builds of one commit give the same module, in a reused
# build directory as in a fresh one; in a tree without a commit (an unpacked
# archive, no git), the time of the build, said so in the build output.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KQA_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE KQA_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR NOT KQA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP KQA_SOURCE_DATE_EPOCH "%s" UTC)
    message(NOTICE "No commit time (no git, or no repository): the module carries the time of "
                   "this build. Set SOURCE_DATE_EPOCH for a reproducible build.")
  endif()
endif()
if(NOT KQA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${KQA_SOURCE_DATE_EPOCH}', not seconds since 1970")
endif()
# Earlier configures kept the first value in the cache, where it outlived new commits.
unset(KQA_SOURCE_DATE_EPOCH CACHE)

# Compiles a target's sources with that epoch in the compiler's environment;
# the definition makes its objects rebuild when the epoch changes.
function(kqa_use_build_epoch target)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
    "${CMAKE_COMMAND};-E;env;SOURCE_DATE_EPOCH=${KQA_SOURCE_DATE_EPOCH}")
  target_compile_definitions(${target} PRIVATE KQA_BUILD_EPOCH=${KQA_SOURCE_DATE_EPOCH})
endfunction()
