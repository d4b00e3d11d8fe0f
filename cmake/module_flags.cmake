# Flags for the code that goes into the add-in module: no exceptions, no RTTI,
# and the stack guard on functions with fixed-size buffers. A target built so
# links the guard's support, stack_guard (guards/), where it is defined.
function(kqa_module_code target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fstack-protector-strong>)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
