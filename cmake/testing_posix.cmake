# Linux: tests run directly.
macro(kqa_add_gtest)
  find_package(GTest REQUIRED)
endmacro()

set(KQA_TEST_RUNNER "")
set(KQA_TEST_ENVIRONMENT "")
# A library as a test program names it to the loader: by its whole path.
set(KQA_TEST_FILE_OF TARGET_FILE)
set(KQA_TEST_MODULE_FILE "$<${KQA_TEST_FILE_OF}:KQATessarolind>")
