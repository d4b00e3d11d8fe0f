/*
 * Holds the host's registration table, one row of ten writable texts, and finds a row by its
 * procedure name whatever the case of its ASCII letters. DllMain puts the counts into the texts'
 * first bytes when the DLL is loaded; the search compares counted texts, so it relies on that
 * having happened.
 */
#include "addin/function_table.h"

#include "hostframe/counted_text.h"

namespace {

// Writable: the first byte of each text takes its count.
char linexp_procedure[] = " LinExpT50";
char linexp_type_text[] = " BBB";  // a number from two numbers, all by value
char linexp_function_text[] = " LinExpT50";
char linexp_argument_text[] = " kappa,t(empt)";
char linexp_macro_type[] = " 1";  // a worksheet function
char linexp_category[] = " KQA Tessarolind";
char linexp_shortcut[] = " ";
char linexp_help_topic[] = " ";
char linexp_function_help[] = " Returns T(50%) for LinExp model given kappa and t(empt)";
char linexp_argument_help[] = " (1+kappa*t50/tempt)*exp(-t50/tempt)=0.5";

// Shifts 'A' to 'Z' by 32 and leaves other bytes alone, so no locale has a say.
unsigned char FoldAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

void WriteTableCounts() {
  for (int row = 0; row < kFunctionRowCount; ++row) {
    for (char* text : FunctionTable[row].texts) WriteCountByte(text);
  }
}

}  // namespace

FunctionRow FunctionTable[] = {
    {{linexp_procedure, linexp_type_text, linexp_function_text, linexp_argument_text,
      linexp_macro_type, linexp_category, linexp_shortcut, linexp_help_topic,
      linexp_function_help, linexp_argument_help}},
};

// Taken here because the header declares the array without a length.
const int kFunctionRowCount = sizeof FunctionTable / sizeof FunctionTable[0];

// Once the counts are known to be equal, a[0] bounds the reads of both texts.
int CountedTextDiffers(const unsigned char* a, const unsigned char* b) {
  if (a[0] != b[0]) return 1;
  for (int i = 1; i <= a[0]; ++i)
    if (FoldAsciiLetter(a[i]) != FoldAsciiLetter(b[i])) return 1;
  return 0;
}

FunctionRow* FindFunctionRow(const unsigned char* name) {
  for (int row = 0; row < kFunctionRowCount; ++row) {
    const unsigned char* procedure =
        reinterpret_cast<const unsigned char*>(FunctionTable[row].texts[kColumnProcedure]);
    if (CountedTextDiffers(procedure, name) == 0) return &FunctionTable[row];
  }
  return nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) WriteTableCounts();
  return TRUE;
}
