// The module's stack guard support, linked into this program as into the
// module: the guard value is set at start-up, and an overrun buffer in a
// guarded function ends the process at once with STATUS_STACK_BUFFER_OVERRUN.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

extern "C" uintptr_t __stack_chk_guard;

namespace {

const uintptr_t kPlaceholderGuard = 0x2B992DDFu;  // the value before set-up
const char kOverrunArgument[] = "--overrun";

// Guarded (this file is built with -fstack-protector-strong): copies more than fits.
__attribute__((noinline)) void CopyIntoSmallBuffer(const char* text) {
  char buffer[16];
  strcpy(buffer, text);
  printf("%s\n", buffer);
}

TEST(StackGuard, IsSetAtStartUp) {
  EXPECT_NE(__stack_chk_guard, kPlaceholderGuard);
  EXPECT_NE(__stack_chk_guard, 0u);
}

TEST(StackGuard, AnOverrunEndsTheProcessAtOnce) {
  char self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  char command[2 * MAX_PATH];
  snprintf(command, sizeof command, "\"%s\" %s", self, kOverrunArgument);
  STARTUPINFOA start = {};
  start.cb = sizeof start;
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &child));
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0xC0000409u);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && strcmp(argv[1], kOverrunArgument) == 0) {
    CopyIntoSmallBuffer("far more than sixteen characters, enough to reach the guard and past it");
    return 0;  // not reached when the guard works
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
