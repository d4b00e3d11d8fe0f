# Builds the module a second time, in a tree of its own with the same epoch,
# and compares the two byte for byte.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}
  -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "second configure failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target KQATessarolind
  OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "second build failed")
endif()
file(SHA256 ${MODULE} first)
file(SHA256 ${BUILD_DIR}/bin/KQATessarolind.xll second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two builds differ: ${first} / ${second}")
endif()
message(STATUS "two builds agree: ${first}")
