# The build date and time that the module carries, worked out at every
# configure: KQA_SOURCE_DATE_EPOCH where it is given, else SOURCE_DATE_EPOCH,
# else the time of the last commit, so that two builds of one commit give the
# same module; in a tree without a commit (an unpacked archive, no git), the
# time of the build, said so in the build output. The texts go into a
# generated header, so that a new time rebuilds what shows it.
set(KQA_SOURCE_DATE_EPOCH "" CACHE STRING
  "Build date and time of the module, in seconds since 1970 (empty: SOURCE_DATE_EPOCH, else the last commit's)")
if(NOT KQA_SOURCE_DATE_EPOCH STREQUAL "")
  set(KQA_BUILD_EPOCH ${KQA_SOURCE_DATE_EPOCH})
elseif(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(KQA_BUILD_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE KQA_BUILD_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0 OR NOT KQA_BUILD_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP KQA_BUILD_EPOCH "%s" UTC)
    message(NOTICE "No commit time (no git, or no repository): the module carries the time of "
                   "this build. Set SOURCE_DATE_EPOCH for a reproducible build.")
  endif()
endif()
if(NOT KQA_BUILD_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the build epoch is not a number of seconds: '${KQA_BUILD_EPOCH}'")
endif()

# The compiler's __DATE__ and __TIME__ forms, in UTC: "Dec  5 2026", "03:04:26".
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${KQA_BUILD_EPOCH})
string(TIMESTAMP month "%b" UTC)
string(TIMESTAMP day "%d" UTC)
string(TIMESTAMP year "%Y" UTC)
string(TIMESTAMP KQA_BUILD_TIME "%H:%M:%S" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
string(REGEX REPLACE "^0" " " day "${day}")
set(KQA_BUILD_DATE "${month} ${day} ${year}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_time.h.in ${CMAKE_BINARY_DIR}/generated/build_time.h @ONLY)

# Gives a target the header "build_time.h".
function(kqa_use_build_time target)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
