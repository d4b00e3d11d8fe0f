# The module's own, in place of libssp (its set-up would load DLLs under the
# loader lock). Built without the guard it supports.
add_library(stack_guard STATIC stack_guard_win32.cpp)
target_compile_options(stack_guard PRIVATE -fno-exceptions -fno-rtti)
