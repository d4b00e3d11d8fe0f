# The Windows module as it ships: its image, and two builds agreeing byte for byte.
find_program(KQA_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
find_program(KQA_NM NAMES i686-w64-mingw32-nm REQUIRED)
add_test(NAME module_image COMMAND ${CMAKE_COMMAND}
  -DOBJDUMP=${KQA_OBJDUMP} -DNM=${KQA_NM} -DMODULE=$<TARGET_FILE:KQATessarolind>
  -DDEBUG_FILE=$<TARGET_FILE:KQATessarolind>.debug -DVERSION=${PROJECT_VERSION}
  -P ${CMAKE_CURRENT_SOURCE_DIR}/check_module_image.cmake)
add_test(NAME module_reproducible COMMAND ${CMAKE_COMMAND}
  -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${CMAKE_BINARY_DIR}/reproduce
  -DTOOLCHAIN=${CMAKE_TOOLCHAIN_FILE} -DBUILD_TYPE=${CMAKE_BUILD_TYPE} -DEPOCH=${KQA_BUILD_EPOCH}
  -DMODULE=$<TARGET_FILE:KQATessarolind>
  -P ${CMAKE_CURRENT_SOURCE_DIR}/check_reproducible.cmake)
