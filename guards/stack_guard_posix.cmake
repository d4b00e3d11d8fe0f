add_library(stack_guard INTERFACE)  # the C library's
