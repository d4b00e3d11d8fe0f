// What a program that loads a module asks of the files: where a file beside
// the running program lies, and a module's version record.
#pragma once

// The path of FILE in the directory of the running program; false when it
// cannot be told or does not fit in SIZE bytes.
// In UTF-8 on every platform.
bool PathBesideProgram(const char* file, char* out, int size);
// From here on a library loaded by name (one the system loads late, such as
// a module's own imports) comes from the system's folder, never from the
// current folder or the PATH; the module and the host are loaded by path.
void LoadSystemLibrariesOnly();
// The file and product version of the module at PATH, as "a.b.c.d"; false
// when it has no version record.
bool ModuleVersion(const char* path, char* fileVersion, char* productVersion, int size);
