/*
 * Builds the path of a file next to the running program from the target of /proc/self/exe.
 */
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "batch/platform_io/module_files.h"

bool PathBesideProgram(const char* file, char* out, int size) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  // readlink adds no terminator; the byte kept back above holds it.
  self[n] = '\0';
  char* slash = strrchr(self, '/');
  if (!slash) return false;
  slash[1] = '\0';
  return snprintf(out, size, "%s%s", self, file) < size;
}

void LoadSystemLibrariesOnly() {}  // dlopen searches no current folder

bool ModuleVersion(const char*, char*, char*, int) { return false; }  // ELF has none
