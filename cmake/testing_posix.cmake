# Linux: tests run directly.
macro(kqa_add_gtest)
  find_package(GTest REQUIRED)
endmacro()

set(KQA_TEST_RUNNER "")
set(KQA_TEST_ENVIRONMENT "")
set(KQA_TEST_MODULE_FILE "$<TARGET_FILE:KQATessarolind>")
