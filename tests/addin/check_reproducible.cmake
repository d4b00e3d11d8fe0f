# Builds the module a second time, in a tree of its own with the same epoch
# and with compiler flags of a user's (USER_FLAGS, in place of the defaults
# of CMAKE_C_FLAGS and CMAKE_CXX_FLAGS), and compares the two byte for byte:
# flags that change no code must change no byte, whatever they replace.
file(REMOVE_RECURSE ${BUILD_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BUILD_DIR}
  -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DKQA_TESTS=OFF
  "-DCMAKE_C_FLAGS=${USER_FLAGS}" "-DCMAKE_CXX_FLAGS=${USER_FLAGS}"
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
  message(FATAL_ERROR "the build with the flags '${USER_FLAGS}' differs: ${first} / ${second}")
endif()
message(STATUS "two builds agree, the second with the flags '${USER_FLAGS}': ${first}")
