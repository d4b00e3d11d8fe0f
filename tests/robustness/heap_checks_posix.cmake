# glibc's allocator counted, and valgrind: the native build only.
if(KQA_SANITIZE)
  return()  # the sanitizers bring their own allocator; this counts glibc's
endif()
kqa_add_test_program(no_heap_tests no_heap_test.cpp)
target_link_libraries(no_heap_tests PRIVATE XLCall32)
add_dependencies(no_heap_tests KQATessarolind)
target_compile_definitions(no_heap_tests PRIVATE KQA_MODULE_FILE="${KQA_TEST_MODULE_FILE}")

find_program(KQA_VALGRIND valgrind REQUIRED)
add_test(NAME memcheck_addin_life COMMAND ${KQA_VALGRIND} --quiet --error-exitcode=99
  --leak-check=full --errors-for-leak-kinds=definite,indirect $<TARGET_FILE:addin_life_tests>)
