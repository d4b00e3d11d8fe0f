kqa_add_gtest()

# One test program is one ctest test: Wine starts once per program, not per case.
function(kqa_add_test_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KQA_TEST_ENVIRONMENT}")
endfunction()
