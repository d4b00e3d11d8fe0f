# The tests' support, for tests/ only: GoogleTest and the platform's way of
# running a test program (testing_${KQA_PLATFORM}.cmake defines):
#   kqa_add_gtest()       makes GTest::gtest_main available
#   KQA_TEST_RUNNER       what starts a test program or script's program
#   KQA_TEST_ENVIRONMENT  the environment the tests run in
#   KQA_TEST_FILE_OF      the generator expression that names a library to the
#                         loader of a test program: $<${KQA_TEST_FILE_OF}:target>
#   KQA_TEST_MODULE_FILE  the module so named
include(${CMAKE_CURRENT_LIST_DIR}/testing_${KQA_PLATFORM}.cmake)
kqa_add_gtest()

# One test program is one ctest test: Wine starts once per program, not per case.
function(kqa_add_test_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KQA_TEST_ENVIRONMENT}")
endfunction()

# A test whose tool the machine lacks fails with REASON, and the tree still
# configures: scripts/demo builds in it with none of the tests' tools.
function(kqa_add_missing_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"$1\" >&2; exit 1" sh "${reason}")
endfunction()
