# The build date and time that the module carries, worked out at every
# configure, so that two builds of one tree give the same module:
# KQA_SOURCE_DATE_EPOCH where it is given, else what scripts/source_epoch
# finds (SOURCE_DATE_EPOCH, the last commit, or in a tree without one the
# newest file's time), which the scripts use too. The texts go into a
# generated header, so that a new time rebuilds what shows it.
set(KQA_SOURCE_DATE_EPOCH "" CACHE STRING
  "Build date and time of the module, in seconds since 1970 (empty: SOURCE_DATE_EPOCH, else the last commit's)")
if(NOT KQA_SOURCE_DATE_EPOCH STREQUAL "")
  set(KQA_BUILD_EPOCH ${KQA_SOURCE_DATE_EPOCH})
  set(epoch_origin "KQA_SOURCE_DATE_EPOCH")
else()
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/source_epoch ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE epoch_line OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE epoch_error RESULT_VARIABLE epoch_result)
  if(NOT epoch_result EQUAL 0 OR NOT epoch_line MATCHES "^([0-9]+)\t(.*)$")
    message(FATAL_ERROR "no build date: ${epoch_error}")
  endif()
  set(KQA_BUILD_EPOCH ${CMAKE_MATCH_1})
  set(epoch_origin "${CMAKE_MATCH_2}")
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
message(STATUS "Build date ${KQA_BUILD_DATE} ${KQA_BUILD_TIME} UTC, from ${epoch_origin}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_time.h.in ${CMAKE_BINARY_DIR}/generated/build_time.h @ONLY)

# Gives a target the header "build_time.h".
function(kqa_use_build_time target)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
