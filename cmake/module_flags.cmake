# Flags for the code that goes into the add-in module: no exceptions, no RTTI,
# and the stack guard on functions with fixed-size buffers. Such code links
# the guard's support with it (platform/CMakeLists.txt: the module's own on
# Windows, the C library's elsewhere), never the toolchain's libssp.
function(kqa_module_code target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fstack-protector-strong>)
  target_link_libraries(${target} PUBLIC stack_guard)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
