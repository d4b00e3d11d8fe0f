// The registration table: for each worksheet function the ten texts that the
// host's registration takes after the module name, as counted texts.
#pragma once

#include "hostframe/xlcall.h"
#include "platform/winapi.h"

struct FunctionRow {
  char* texts[kRegisterColumns];  // placeholder byte, characters, NUL
};

extern FunctionRow FunctionTable[];
extern const int kFunctionRowCount;

// 0 when the two counted texts have the same count and the same bytes but for
// the case of ASCII letters, else 1. Reads only the counts and the characters.
int CountedTextDiffers(const unsigned char* a, const unsigned char* b);

// The first row whose procedure text equals name, or null.
FunctionRow* FindFunctionRow(const unsigned char* name);

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
