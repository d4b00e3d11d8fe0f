# Flags for the code that goes into the add-in module: no exceptions, no RTTI,
# and the stack guard on functions with fixed-size buffers. Whatever links such
# code links the guard's support too (statically, on Windows: libssp).
function(kqa_module_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fstack-protector-strong)
  target_link_options(${target} INTERFACE -fstack-protector-strong)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
