/*
 * Builds paths beside the running program, limits where libraries loaded by name come from, and
 * turns a module's version record into text. Names are UTF-8 outside and wide inside.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "batch/platform_io/module_files.h"
#include "common/wide_text.h"

// In UTF-8 from the wide name: a folder named in any script is found again.
bool PathBesideProgram(const char* file, char* out, int size) {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
  // A result equal to the buffer's length means the name was cut short.
  if (n == 0 || n >= sizeof self / sizeof self[0]) return false;
  wchar_t* slash = wcsrchr(self, L'\\');
  if (!slash) return false;
  slash[1] = L'\0';
  // A UTF-16 unit takes at most three UTF-8 bytes, hence three times the wide buffer's count.
  char folder[MAX_PATH * 12];
  if (WideCharToMultiByte(CP_UTF8, 0, self, -1, folder, sizeof folder, nullptr, nullptr) <= 0) return false;
  return snprintf(out, size, "%s%s", folder, file) < size;
}

void LoadSystemLibrariesOnly() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

bool ModuleVersion(const char* path, char* fileVersion, char* productVersion, int size) {
  const std::wstring wide = WideFromUtf8(path);
  DWORD ignored = 0;
  const DWORD n = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
  if (n == 0 || n > 65536) return false;
  static char data[65536];
  if (!GetFileVersionInfoW(wide.c_str(), 0, n, data)) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data, L"\\", reinterpret_cast<void**>(&info), &length) || !info) return false;
  snprintf(fileVersion, size, "%lu.%lu.%lu.%lu", info->dwFileVersionMS >> 16,
           info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16, info->dwFileVersionLS & 0xFFFF);
  snprintf(productVersion, size, "%lu.%lu.%lu.%lu", info->dwProductVersionMS >> 16,
           info->dwProductVersionMS & 0xFFFF, info->dwProductVersionLS >> 16,
           info->dwProductVersionLS & 0xFFFF);
  return true;
}
