/*
 * Builds a path beside the running program from the program's own path, and reads a module's
 * version numbers from its version resource.
 */
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "batch/platform_io/module_files.h"

bool PathBesideProgram(const char* file, char* out, int size) {
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  // A result of MAX_PATH means that the path was cut short.
  if (n == 0 || n >= MAX_PATH) return false;
  char* slash = strrchr(self, '\\');
  if (!slash) return false;
  slash[1] = '\0';
  return snprintf(out, size, "%s%s", self, file) < size;
}

bool ModuleVersion(const char* path, char* fileVersion, char* productVersion, int size) {
  DWORD ignored = 0;
  const DWORD n = GetFileVersionInfoSizeA(path, &ignored);
  // The record must fit the fixed buffer below; a larger one counts as none.
  if (n == 0 || n > 65536) return false;
  static char data[65536];
  if (!GetFileVersionInfoA(path, 0, n, data)) return false;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(data, "\\", reinterpret_cast<void**>(&info), &length) || !info) return false;
  // Each 32-bit half holds two numbers of 16 bits: 0x00020005 gives "2.5".
  snprintf(fileVersion, size, "%lu.%lu.%lu.%lu", info->dwFileVersionMS >> 16,
           info->dwFileVersionMS & 0xFFFF, info->dwFileVersionLS >> 16, info->dwFileVersionLS & 0xFFFF);
  snprintf(productVersion, size, "%lu.%lu.%lu.%lu", info->dwProductVersionMS >> 16,
           info->dwProductVersionMS & 0xFFFF, info->dwProductVersionLS >> 16,
           info->dwProductVersionLS & 0xFFFF);
  return true;
}
