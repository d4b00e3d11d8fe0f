# The stack guard's support of the Windows module, at work in a program of its own.
add_executable(stack_guard_tests stack_guard_test.cpp)
target_link_libraries(stack_guard_tests PRIVATE platform GTest::gtest)
target_compile_options(stack_guard_tests PRIVATE -fstack-protector-strong -fno-builtin-strcpy)
add_test(NAME stack_guard_tests COMMAND stack_guard_tests)
set_tests_properties(stack_guard_tests PROPERTIES ENVIRONMENT "${KQA_TEST_ENVIRONMENT}")
